/*
 * Searches and copies a list through Count and Get alone, whichever way a control holds its items.
 */
#include "runtime/Strings.h"

int TStrings::IndexOf(std::string_view item) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (SameText(Get(i).view(), item)) return i;
    return -1;
}

std::vector<std::string> TStrings::GetAll() const {
    std::vector<std::string> all;
    int n = Count();
    all.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) all.push_back(Get(i).str());
    return all;
}

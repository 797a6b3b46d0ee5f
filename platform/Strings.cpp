#include "platform/Strings.h"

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

std::string WithBreaks(std::string_view text, std::string_view separator) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = BreakAt(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        out.append(text.substr(start, i - start));
        out.append(separator);
        i += length;
        start = i;
    }
    out.append(text.substr(start));
    return out;
}

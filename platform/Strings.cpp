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

std::vector<std::string_view> SplitAtBreaks(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n') continue;
        pieces.push_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

/*
 * Looks up and copies out the items of a string list through Count and Get, and replaces the line
 * breaks of a text with a given separator.
 */
#include "platform/Strings.h"

#include <cstring>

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
    // From break to break, each found by the library's search for one byte.
    const char* p = text.data();
    const char* end = p + text.size();
    auto next = [end](const char* from, char c) {
        const void* at = from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
        return at ? static_cast<const char*>(at) : end;
    };
    const char* cr = next(p, '\r');
    const char* lf = next(p, '\n');
    while (p < end) {
        // A break is searched for again only once p has passed it; a kind that is absent stays at
        // end and costs no further scan.
        if (cr < p) cr = next(p, '\r');
        if (lf < p) lf = next(p, '\n');
        const char* at = cr < lf ? cr : lf;
        out.append(p, static_cast<std::size_t>(at - p));
        if (at == end) return out;
        out.append(separator);
        // CR directly before LF is one break of two bytes: with separator "|", "a\r\nb\rc" gives
        // "a|b|c".
        p = at + (at == cr && at + 1 == lf ? 2 : 1);
    }
    return out;
}

#pragma once
// The line-file format read the slow, obvious way, for the tests and the fuzz targets to check the
// program's reading against: the text ends at the first NUL or Ctrl-Z; CR LF, LF and a lone CR
// each end a line; a line keeps its first 255 bytes; a break at the very end adds no item.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> ReadLinesSlowly(std::string_view bytes) {
    std::vector<std::string> items;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\0' || c == '\x1A') break;
        if (c == '\r' || c == '\n') {
            items.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        open = true;
        if (line.size() < 255) line.push_back(c);
    }
    if (open) items.push_back(line);
    return items;
}

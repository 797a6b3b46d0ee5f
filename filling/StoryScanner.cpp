#include "filling/StoryScanner.h"

#include <algorithm>

TCopyStop CopyToStar(std::string_view line, unsigned charPos, ShortString& outLine) {
    if (charPos == 0 || charPos > line.size()) return {false, charPos};
    // Up to the star in one piece: the output line keeps its first 255 characters either way.
    std::string_view rest = line.substr(charPos - 1);
    std::size_t star = rest.find('*');
    std::size_t copied = star == std::string_view::npos ? rest.size() : star;
    outLine += rest.substr(0, copied);
    return {star != std::string_view::npos, static_cast<unsigned>(charPos + copied)};
}

TStarWord ReadStarWordAt(std::string_view line, unsigned charPos) {
    // The text after the opening star, of which a star-word keeps its first 255 characters.
    std::string_view rest = line.substr(std::min<std::size_t>(charPos, line.size()));
    std::size_t star = rest.find('*');
    if (star == std::string_view::npos) {
        std::string_view text = rest.substr(0, ShortString::MaxLength);
        return {NormaliseWord(text), static_cast<unsigned>(std::max<std::size_t>(line.size(), charPos) + 1),
                true};
    }
    std::string_view text = rest.substr(0, std::min(star, ShortString::MaxLength));
    return {NormaliseWord(text), static_cast<unsigned>(charPos + star + 2), false};
}

ShortString NormaliseWord(std::string_view text) {
    // Trimmed and lowered, then raised: every letter ends in upper case, so the lowering is left out.
    return UpperLetters(TrimBlanks(text));
}

void AppendFilledWord(ShortString& outLine, std::string_view word) {
    // Each part is cut where the line is full, as the whole would be.
    outLine += ' ';
    outLine += NormaliseWord(word).view();
    outLine += ' ';
}

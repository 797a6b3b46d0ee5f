#include "filling/StoryScanner.h"

TCopyStop CopyToStar(std::string_view line, unsigned charPos, ShortString& outLine) {
    while (charPos <= line.size()) {
        char c = line[charPos - 1];
        if (c == '*') return {true, charPos};
        outLine.push_back(c);
        ++charPos;
    }
    return {false, charPos};
}

TStarWord ReadStarWordAt(std::string_view line, unsigned charPos) {
    ShortString text;
    for (;;) {
        ++charPos;
        if (charPos > line.size()) return {NormaliseWord(text.view()), charPos, true};
        char c = line[charPos - 1];
        if (c == '*') return {NormaliseWord(text.view()), charPos + 1, false};
        text.push_back(c);
    }
}

ShortString NormaliseWord(std::string_view text) {
    return UpperLetters(TrimLower(text).view());
}

void AppendFilledWord(ShortString& outLine, std::string_view word) {
    // Each part is cut where the line is full, as the whole would be.
    outLine += ' ';
    outLine += NormaliseWord(word).view();
    outLine += ' ';
}

#pragma once
// Reading a story line: the text between star-words is copied to the output line, a star-word is
// read up to its closing star or the line's end. Positions count from 1, like the filler's CharPos;
// a position past the line's length means the line is used up.

#include "runtime/ShortString.h"

#include <string_view>

// What stopped a copy: the line is used up, or a star opens a star-word at the returned position.
struct TCopyStop {
    bool AtStar;
    unsigned CharPos;
};
// Copies the line from charPos into outLine (which keeps its first 255 characters) up to the
// next star or the line's end.
TCopyStop CopyToStar(std::string_view line, unsigned charPos, ShortString& outLine);

struct TStarWord {
    ShortString Text; // trimmed, in upper case; possibly empty
    unsigned CharPos; // just past the closing star; unused when the line end closed it
    bool ClosedByLineEnd;
};
// Reads the star-word whose opening star stands at charPos.
TStarWord ReadStarWordAt(std::string_view line, unsigned charPos);

// A star-word or a picked word as it is looked up and written: trimmed, A-Z in upper case.
ShortString NormaliseWord(std::string_view text);
// The output line with a filled word: a blank, the word normalised, a blank.
void AppendFilledWord(ShortString& outLine, std::string_view word);

#pragma once
// The hint under an asked star-word: what the usual word types mean, in words a child knows, and
// a few words from the type's own word file. The hints are the program's own text; the word files
// are only read.

#include <string>
#include <string_view>
#include <vector>

// The one-line meaning of a usual word type ("a person, place or thing" for noun), looked up
// without regard to case or the blanks around it; empty for a type the program does not know.
std::string_view TypeMeaning(std::string_view starWord);

// The first `most` words of a word file that are not blank, trimmed, in the file's order, no
// word twice (compared without regard to case). A file that cannot be read gives none, and
// nothing is shown or raised: a hint never stops a play.
std::vector<std::string> ExampleWords(const std::string& fileName, int most);

// The hint line: the meaning ("Your own word type." where the program knows none for a type of
// the type list), then "For example: a, b, c." where the type's word file gave examples; a type
// not in the type list says that an empty answer gives UNKNOWN.
std::string HintLine(std::string_view starWord, bool inTypeList, const std::vector<std::string>& examples);

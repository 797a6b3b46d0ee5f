#pragma once
// The lines of a text, the one home of the line-file rules: a line ends at CR LF (one break), at
// a lone LF or at a CR no LF follows; the text ends at its first NUL or Ctrl-Z; an item is the
// first 255 characters of its line; a break at the very end starts no line. Counts use the
// processor's vector instructions where it has them (AVX2, AVX-512 with GFNI); the plain way
// beside them is the same rules byte by byte, and what a processor without them runs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a text breaks into lines: its line ends (a LF, or a CR not followed by LF), counted.
struct TLineCount {
    std::size_t Ends = 0;
    // Some line may be blank: a line end is followed by a byte up to the blank (a blank, a break,
    // a tab, ...), or the text starts with one. Never false for a text with a blank line.
    bool MayHaveBlanks = false;
    // The first NUL or Ctrl-Z, where the counting stopped; npos when there is none.
    std::size_t Stop = std::string_view::npos;

    friend bool operator==(const TLineCount&, const TLineCount&) = default;
};

// Mark k holds the number of line ends before the place (k + 1) * kMarkStep, so that a line is
// found from the nearest mark, not from the start.
inline constexpr std::size_t kMarkStep = 2048;
using TLineMarks = std::vector<std::uint32_t>;

// The bytes of the break at i (2 for CR LF, 1 for a lone LF or CR), 0 when text[i] is none.
inline std::size_t BreakAt(std::string_view text, std::size_t i) {
    char c = text[i];
    if (c == '\n') return 1;
    if (c != '\r') return 0;
    return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

// The line ends within [from, to) of the text, up to its first NUL or Ctrl-Z; a CR at the text's
// very end is a line end. `marks`, when given, gets the marks of a count from 0.
TLineCount CountLineEnds(std::string_view text, std::size_t from, std::size_t to,
                         TLineMarks* marks = nullptr);
// The lines of a whole text (up to its end, NUL or Ctrl-Z) from its count: the line ends, and
// one more for a last line with no break.
std::size_t LinesOf(std::string_view text, const TLineCount& ends);
// Where line `line` (from 0) starts: just after the line end before it; the text's size when the
// text has fewer lines. `marks` are those of a count of the same text.
std::size_t LineStart(std::string_view text, std::size_t line, const TLineMarks& marks = {});
// The item of the line that starts at `start`: up to its break, at most 255 characters.
std::string_view ItemAt(std::string_view text, std::size_t start);
// Where the line after the one at `start` starts: past the rest of the line and its break.
std::size_t NextLineStart(std::string_view text, std::size_t start);
// Drops the characters of each line beyond its first 255, in place; breaks and line ends stay
// where they were among the rest. The size of what is left.
std::size_t CutLongLines(char* text, std::size_t size);

// The pieces of a text between its breaks. A text that ends with a break ends with an empty
// piece; an empty text is one empty piece.
std::vector<std::string_view> SplitAtBreaks(std::string_view text);
// The text with every break in it made the separator: its pieces joined, without making them.
std::string WithBreaks(std::string_view text, std::string_view separator = "\r\n");

// The ways a count can go: byte by byte, or 32 or 64 bytes at a time with the processor's vector
// instructions (64 with AVX-512 and GFNI). A run takes one way, read once at its first count: the
// one QUAZZLE_COUNT_WAY names (plain, avx2, avx512), else the widest the processor has; a way the
// processor lacks, or a name of none, ends the run with status 2 and why on standard error.
enum class TCountWay { Plain, Avx2, Avx512 };
// The ways this processor has, the plain way first.
std::vector<TCountWay> CountWaysHere();
// A way's name in QUAZZLE_COUNT_WAY, and the way a name names.
const char* CountWayName(TCountWay way);
std::optional<TCountWay> CountWayCalled(std::string_view name);
// For tests that compare the ways in one run: the way counts take from now on, one of those the
// processor has.
void UseCountWay(TCountWay way);
TCountWay CountWayInUse();

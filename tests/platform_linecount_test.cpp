// The line count and the places of the lines, each vector way the processor has against the
// plain way: on the edge texts they give the same count, marks and places, and the places give
// the items the format reads. A processor without the vector instructions runs the plain way
// alone.

#include "platform/LineCount.h"
#include "platform/ShortString.h"
#include "tests/LineFormat.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What one way makes of a text: the count with its marks, where each line starts (found from
// the marks and from the start), and the items there.
struct Reading {
    TLineCount count;
    TLineMarks marks;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> startsWithoutMarks;
    std::vector<std::string> items;
};

// The edge texts, and more: every byte value before and after breaks, a NUL or Ctrl-Z at each
// place of a 64-byte step, and a CR or a LF followed by a NUL, a Ctrl-Z, a LF, a CR, a blank or
// nothing on and around the edges of the steps and the 2 KiB stretches.
std::vector<std::string> EdgeTexts() {
    std::vector<std::string> texts = LineEdgeTexts();
    std::string everyByte;
    for (int b = 1; b < 256; ++b) {
        if (b == 0x1A) continue;
        char c = static_cast<char>(b);
        everyByte += std::string("x\r") + c + "\n" + c + "\r\n" + c + c + "\r";
    }
    for (std::size_t shift : {0u, 1u, 5u, 31u, 63u}) texts.push_back(std::string(shift, 'a') + everyByte);
    for (std::size_t shift = 0; shift < 64; ++shift)
        for (const char* stop : {"\0", "\x1A"})
            texts.push_back(std::string(shift, 'a') + std::string(stop, 1) + "x\r\n");
    for (std::size_t at :
         {0u, 1u, 31u, 32u, 62u, 63u, 64u, 65u, 127u, 128u, 2046u, 2047u, 2048u, 2049u, 4095u}) {
        std::string word(at, 'a');
        for (std::string_view after : {std::string_view("\0z\n", 3), std::string_view("\x1Az\n"),
                                       std::string_view(), std::string_view("\n"), std::string_view("\r"),
                                       std::string_view("\r\n"), std::string_view(" \r\n")}) {
            for (const char* lead : {"\r", "\n"}) {
                texts.push_back(word + lead + std::string(after));
                texts.push_back(word + lead + std::string(after) + "tail\r\n" + word);
            }
        }
    }
    return texts;
}

Reading Read(std::string_view text, TCountWay way) {
    UsingCountWay counting(way);
    Reading r;
    r.count = CountLineEnds(text, 0, text.size(), &r.marks);
    std::string_view kept = text.substr(0, std::min(r.count.Stop, text.size()));
    std::size_t lines = LinesOf(kept, r.count);
    for (std::size_t line = 0; line < lines; ++line) {
        std::size_t start = LineStart(kept, line, r.marks);
        r.starts.push_back(start);
        r.startsWithoutMarks.push_back(LineStart(kept, line));
        r.items.emplace_back(ItemAt(kept, start));
    }
    return r;
}

TEST(LineCount, EveryVectorWayReadsAsThePlainWayAndAllAsTheFormat) {
    const std::vector<TCountWay> ways = CountWaysHere();
    for (const std::string& text : EdgeTexts()) {
        Reading plain = Read(text, TCountWay::Plain);
        std::vector<std::string> expected = ReadLinesSlowly(text);
        EXPECT_EQ(plain.items, expected) << Printable(text);
        EXPECT_EQ(plain.starts, plain.startsWithoutMarks) << Printable(text);
        EXPECT_EQ(plain.count.Stop, text.find_first_of(std::string_view("\0\x1A", 2))) << Printable(text);
        bool blank = false;
        for (const auto& item : expected) blank = blank || !HasNonBlank(item);
        EXPECT_TRUE(plain.count.MayHaveBlanks || !blank) << Printable(text);
        for (TCountWay way : ways) {
            if (way == TCountWay::Plain) continue;
            Reading fast = Read(text, way);
            std::string where = Printable(text) + ", " + CountWayName(way);
            EXPECT_EQ(fast.count.Ends, plain.count.Ends) << where;
            EXPECT_EQ(fast.count.MayHaveBlanks, plain.count.MayHaveBlanks) << where;
            EXPECT_EQ(fast.count.Stop, plain.count.Stop) << where;
            EXPECT_EQ(fast.marks, plain.marks) << where;
            EXPECT_EQ(fast.starts, plain.starts) << where;
            EXPECT_EQ(fast.startsWithoutMarks, plain.startsWithoutMarks) << where;
        }
    }
    if (ways.size() == 1) GTEST_SKIP() << "no vector instructions here: the plain way alone was checked";
}

// A file read in more than one piece is counted piece by piece, the last byte of a piece waiting
// for the next (it may be the CR of a CR LF): the pieces add up to the whole.
TEST(LineCount, ACountInPiecesAddsUpToTheWhole) {
    for (TCountWay way : CountWaysHere()) {
        UsingCountWay counting(way);
        for (const std::string& text : EdgeTexts()) {
            TLineCount whole = CountLineEnds(text, 0, text.size());
            for (std::size_t cut : {std::size_t{1}, text.size() / 3, text.size() / 2, text.size() - 1}) {
                if (cut == 0 || cut >= text.size()) continue;
                std::string_view first(text.data(), cut);
                TLineCount a = CountLineEnds(first, 0, cut - 1);
                TLineCount sum = a;
                if (a.Stop == std::string_view::npos) {
                    TLineCount b = CountLineEnds(text, cut - 1, text.size());
                    sum.Ends += b.Ends;
                    sum.MayHaveBlanks = sum.MayHaveBlanks || b.MayHaveBlanks;
                    sum.Stop = b.Stop;
                }
                std::string where =
                    Printable(text) + " cut at " + std::to_string(cut) + ", " + CountWayName(way);
                EXPECT_EQ(sum.Ends, whole.Ends) << where;
                EXPECT_EQ(sum.MayHaveBlanks, whole.MayHaveBlanks) << where;
                EXPECT_EQ(sum.Stop, whole.Stop) << where;
            }
        }
    }
}

TEST(LineCount, CuttingLongLinesKeepsEveryItemAndLineEnd) {
    for (const std::string& text : LineEdgeTexts()) {
        std::string_view kept(text.data(),
                              std::min(text.find_first_of(std::string_view("\0\x1A", 2)), text.size()));
        std::string cut(kept);
        cut.resize(CutLongLines(cut.data(), cut.size()));
        EXPECT_EQ(ReadLinesSlowly(cut), ReadLinesSlowly(kept)) << Printable(text);
        EXPECT_EQ(CountLineEnds(cut, 0, cut.size()).Ends, CountLineEnds(kept, 0, kept.size()).Ends)
            << Printable(text);
    }
    std::string longLines =
        std::string(600, 'a') + "\r" + std::string(256, 'b') + "\r\n" + std::string(300, 'c');
    longLines.resize(CutLongLines(longLines.data(), longLines.size()));
    EXPECT_EQ(longLines,
              std::string(255, 'a') + "\r" + std::string(255, 'b') + "\r\n" + std::string(255, 'c'));
}

struct SplitCase : NamedCase {
    std::string text;
    std::vector<std::string> pieces;
};

class SplitAtBreaksTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitAtBreaksTest, GivesThePiecesBetweenTheBreaks) {
    std::vector<std::string_view> pieces = SplitAtBreaks(GetParam().text);
    EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(Texts, SplitAtBreaksTest,
                         ::testing::Values(SplitCase{"Empty", "", {""}}, SplitCase{"NoBreak", "abc", {"abc"}},
                                           SplitCase{"EveryBreak", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                                           SplitCase{"BreakAtTheEnd", "a\r\n", {"a", ""}},
                                           SplitCase{"LfThenCrIsTwo", "a\n\rb", {"a", "", "b"}},
                                           SplitCase{"OnlyBreaks", "\r\n\r\r\n", {"", "", "", ""}},
                                           SplitCase{"LongPiecesStayWhole",
                                                     std::string(300, 'x') + "\ry",
                                                     {std::string(300, 'x'), "y"}}),
                         CaseName());

} // namespace

// The line count and the places of the lines, each vector way the processor has against the
// plain way: on the edge texts they give the same count, marks and places, and the places give
// the items the format reads. A processor without the vector instructions runs the plain way
// alone. No way reads a byte past the text, and a run takes the way it is told to or none.

#include "runtime/CodePage.h"
#include "runtime/LineCount.h"
#include "runtime/ShortString.h"
#include "tests/LineFormat.h"
#include "tests/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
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

// Each text put at the very end of a page whose next page may not be read: a way that reads a
// byte past the text's end ends the test with a fault.
TEST(LineCount, NoWayReadsPastTheEndOfTheText) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    char* guard = static_cast<char*>(pages) + page;
    ASSERT_EQ(::mprotect(guard, page, PROT_NONE), 0);
    std::vector<std::string> texts = EdgeTexts();
    texts.push_back(std::string(page - 1, 'a') + "\r");
    texts.push_back(std::string(page / 2, 'a') + std::string(page / 2 - 1, '\n') + "\r");
    for (TCountWay way : CountWaysHere()) {
        for (const std::string& text : texts) {
            if (text.size() > page) continue;
            char* start = guard - text.size();
            std::memcpy(start, text.data(), text.size());
            std::string_view atEnd(start, text.size());
            std::string where = Printable(text) + ", " + CountWayName(way);
            Reading r = Read(atEnd, way);
            EXPECT_EQ(r.items, ReadLinesSlowly(text)) << where;
            UsingCountWay counting(way);
            // The rest of a text counted in pieces, from its middle on.
            EXPECT_EQ(CountLineEnds(atEnd, text.size() / 2, text.size()),
                      CountLineEnds(text, text.size() / 2, text.size()))
                << where;
            std::vector<std::size_t> starts;
            std::string_view kept = atEnd.substr(0, std::min(r.count.Stop, text.size()));
            for (std::size_t i = 0; i < kept.size(); i = NextLineStart(kept, i)) starts.push_back(i);
            EXPECT_EQ(starts, r.starts) << where;
            EXPECT_EQ(SplitAtBreaks(atEnd).size(), SplitAtBreaks(text).size()) << where;
            EXPECT_EQ(WithBreaks(atEnd, "\n"), WithBreaks(text, "\n")) << where;
            EXPECT_EQ(AnsiToQt(atEnd), AnsiToQt(text)) << where;
            std::string cut = text;
            cut.resize(CutLongLines(cut.data(), cut.size()));
            EXPECT_EQ(std::string_view(start, CutLongLines(start, text.size())), cut) << where;
        }
    }
    ::munmap(pages, 2 * page);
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

namespace {

// A play run by the program with QUAZZLE_COUNT_WAY set so: the way is taken, or the run refused.
struct RunWayCase : NamedCase {
    const char* named;
    // For a way this processor lacks, the refusal is expected whatever is written here.
    std::optional<TCountWay> way;
    const char* refusal; // nullptr for a run that plays
};

class CountWayOfRunTest : public ::testing::TestWithParam<RunWayCase> {};

TEST_P(CountWayOfRunTest, IsTakenOrRefusedPlainly) {
    TempDir dir;
    dir.Write("wordtype.w", "noun\r\n");
    dir.Write("wordlist.0", "cat\r\n");
    dir.Write("A.DAT", "The *noun*.\r\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUAZZLE_COUNT_WAY", GetParam().named);
    if (!env.contains("ASAN_OPTIONS")) env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(dir.Path()));
    process.start(QStringLiteral(QUAZZLE_PROGRAM), {"--play", "A"});
    ASSERT_TRUE(process.waitForFinished(30000));
    const std::string out = process.readAllStandardOutput().toStdString();
    const std::string err = process.readAllStandardError().toStdString();

    const std::vector<TCountWay> here = CountWaysHere();
    const char* refusal = GetParam().refusal;
    if (GetParam().way && std::find(here.begin(), here.end(), *GetParam().way) == here.end())
        refusal = "this processor cannot count that way";
    if (refusal) {
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_EQ(err, std::string("quazzle: QUAZZLE_COUNT_WAY=") + GetParam().named + ": " + refusal + "\n");
        EXPECT_EQ(out, "");
    } else {
        EXPECT_EQ(process.exitCode(), 0) << err;
        // The word drawn is in the story printed.
        EXPECT_NE(out.find("CAT"), std::string::npos) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, CountWayOfRunTest,
                         ::testing::Values(RunWayCase{"Unset", "", std::nullopt, nullptr},
                                           RunWayCase{"Plain", "plain", TCountWay::Plain, nullptr},
                                           RunWayCase{"Avx2", "avx2", TCountWay::Avx2, nullptr},
                                           RunWayCase{"Avx512", "avx512", TCountWay::Avx512, nullptr},
                                           RunWayCase{"NoSuchWay", "sse2", std::nullopt,
                                                      "no such way (plain, avx2 or avx512)"},
                                           RunWayCase{"NamesAreLowerCase", "AVX2", std::nullopt,
                                                      "no such way (plain, avx2 or avx512)"}),
                         CaseName());

} // namespace

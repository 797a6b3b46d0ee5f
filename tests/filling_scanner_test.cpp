// The story scanner on plain lines: what is copied, where a star-word starts and ends.

#include "filling/StoryScanner.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// The line and where the copy starts, the output line before and after, and where it stopped.
struct CopyCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    std::string line;
    // Positions count from 1, so 1 is the first character and the line's length plus 1 lies just
    // past its end.
    unsigned from;
    std::string outBefore = {};
    bool atStar = false;
    // The star's own position when one is found, else the line's length plus 1: "went home." has
    // 10 characters and gives 11.
    unsigned stop;
    std::string outAfter;
};

class CopyToStarTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyToStarTest, CopiesUpToTheNextStarOrTheLineEnd) {
    const CopyCase& c = GetParam();
    // Starting from outBefore shows that the copy is added to what the output holds and does not
    // replace it. In FromTheMiddle, " c" from positions 6 and 7 goes after "a  B ", and the stop
    // is 8.
    ShortString out(c.outBefore);
    TCopyStop stop = CopyToStar(c.line, c.from, out);
    EXPECT_EQ(stop.AtStar, c.atStar);
    EXPECT_EQ(stop.CharPos, c.stop);
    EXPECT_EQ(out.str(), c.outAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CopyToStarTest,
    ::testing::Values(
        CopyCase{.name = "NoStar", .line = "went home.", .from = 1, .stop = 11, .outAfter = "went home."},
        CopyCase{.name = "EmptyLine", .line = "", .from = 1, .outBefore = "x", .stop = 1, .outAfter = "x"},
        CopyCase{.name = "StopsOnTheStar",
                 .line = "Sam *noun*",
                 .from = 1,
                 .atStar = true,
                 .stop = 5,
                 .outAfter = "Sam "},
        CopyCase{.name = "FromTheMiddle",
                 .line = "a *b* c",
                 .from = 6,
                 .outBefore = "a  B ",
                 .stop = 8,
                 .outAfter = "a  B  c"},
        CopyCase{.name = "StarRightThere",
                 .line = "*x*",
                 .from = 1,
                 .outBefore = "ab",
                 .atStar = true,
                 .stop = 1,
                 .outAfter = "ab"},
        CopyCase{.name = "PositionPastTheEnd", .line = "abc", .from = 4, .stop = 4, .outAfter = ""},
        CopyCase{.name = "BlanksKept", .line = "  a  ", .from = 1, .stop = 6, .outAfter = "  a  "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyToStarTest, AFullOutputLineDropsWhatDoesNotFit) {
    // One place is left of the 255: x takes it, y and z are dropped, and the scan still has to
    // reach the star at 4.
    ShortString out(std::string(254, 'o'));
    TCopyStop stop = CopyToStar("xyz*", 1, out);
    EXPECT_TRUE(stop.AtStar);
    EXPECT_EQ(stop.CharPos, 4u);
    EXPECT_EQ(out.str(), std::string(254, 'o') + "x");
}

// The line and its star's position, the star-word read, and where the reading goes on.
struct StarCase {
    const char* name;
    std::string line;
    // Position of the opening star, counted from 1; the word itself begins one further on.
    unsigned star;
    std::string text;
    // The position just after the closing star: in "*adj**noun*" the word opened at 6 closes at
    // 11, so this is 12.
    unsigned next = 0; // unused when the line end closed the star-word
    bool byLineEnd = false;
};

class ReadStarWordAtTest : public ::testing::TestWithParam<StarCase> {};

TEST_P(ReadStarWordAtTest, ReadsUpToTheClosingStarOrTheLineEnd) {
    const StarCase& c = GetParam();
    TStarWord word = ReadStarWordAt(c.line, c.star);
    EXPECT_EQ(word.Text.str(), c.text);
    EXPECT_EQ(word.ClosedByLineEnd, c.byLineEnd);
    if (!c.byLineEnd) {
        EXPECT_EQ(word.CharPos, c.next);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadStarWordAtTest,
    ::testing::Values(
        StarCase{.name = "Closed", .line = "a *noun*.", .star = 3, .text = "NOUN", .next = 9},
        StarCase{.name = "TrimmedAndUpper", .line = "* Noun *", .star = 1, .text = "NOUN", .next = 9},
        StarCase{
            .name = "InnerBlanksKept", .line = "*ice  cream*", .star = 1, .text = "ICE  CREAM", .next = 13},
        StarCase{.name = "Empty", .line = "**", .star = 1, .text = "", .next = 3},
        StarCase{.name = "SecondOfTwoInARow", .line = "*adj**noun*", .star = 6, .text = "NOUN", .next = 12},
        StarCase{.name = "LineEndCloses", .line = "The *noun", .star = 5, .text = "NOUN", .byLineEnd = true},
        StarCase{.name = "LastCharacterStar", .line = "end*", .star = 4, .text = "", .byLineEnd = true},
        StarCase{.name = "OnlyAZFolded", .line = "*caf\xc9*", .star = 1, .text = "CAF\xc9", .next = 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadStarWordAtTest, ALongStarWordKeepsItsFirst255Characters) {
    // The closing star is at 302, so reading must go on at 303 even though the text stopped
    // growing at 255 characters.
    std::string line = "*" + std::string(300, 'a') + "*";
    TStarWord word = ReadStarWordAt(line, 1);
    EXPECT_EQ(word.Text.str(), std::string(255, 'A'));
    EXPECT_EQ(word.CharPos, 303u);
}

// A star-word is cut to its first 255 characters before it is trimmed: blanks that fill them
// leave it empty, whatever follows.
TEST(ReadStarWordAtTest, TheCutComesBeforeTheTrim) {
    struct Case {
        std::string afterStar;
        std::string text;
        bool byLineEnd;
    };
    // 250 blanks leave room for five more characters, so "nounxyz" is cut to "nounx" and then
    // trimmed and folded to NOUNX. Trimming first would give NOUNXYZ.
    const std::string blanks250(250, ' ');
    for (const Case& c :
         {Case{std::string(300, ' ') + "noun*", "", false}, Case{std::string(300, ' ') + "noun", "", true},
          Case{blanks250 + "nounxyz*", "NOUNX", false}, Case{blanks250 + "nounxyz", "NOUNX", true}}) {
        // The text after the closing star would show up a scan that ran on to the line end.
        std::string line = "a *" + c.afterStar + " end";
        if (c.byLineEnd) line = "a *" + c.afterStar;
        TStarWord word = ReadStarWordAt(line, 3);
        EXPECT_EQ(word.Text.str(), c.text) << c.afterStar.size();
        EXPECT_EQ(word.ClosedByLineEnd, c.byLineEnd);
        // afterStar includes the closing star, which therefore sits at 3 plus its size. With 300
        // blanks and "noun*" that is 308, and reading goes on at 309.
        EXPECT_EQ(word.CharPos, c.byLineEnd ? line.size() + 1 : 3 + c.afterStar.size() + 1);
    }
}

// The scanner against the plainest reading, a character at a time, on random lines of letters,
// blanks and stars, long ones included (runs past 255 characters, the output line full).
TEST(ScannerTest, ReadsAsACharacterAtATime) {
    // Walks on to the star or the line end even when the output is full; a start past the end
    // returns the same position.
    auto copySlowly = [](std::string_view line, unsigned pos, ShortString& out) {
        for (; pos <= line.size(); ++pos) {
            if (line[pos - 1] == '*') return TCopyStop{true, pos};
            out.push_back(line[pos - 1]);
        }
        return TCopyStop{false, pos};
    };
    // Takes the opening star's position and steps past it before looking. The end is tested before
    // the character is read, and trimming waits until the whole word is collected, so the cut
    // comes first here too.
    auto readSlowly = [](std::string_view line, unsigned pos) {
        ShortString text;
        for (;;) {
            ++pos;
            if (pos > line.size()) return TStarWord{UpperLetters(TrimLower(text.view()).view()), pos, true};
            if (line[pos - 1] == '*')
                return TStarWord{UpperLetters(TrimLower(text.view()).view()), pos + 1, false};
            text.push_back(line[pos - 1]);
        }
    };
    // A fixed seed repeats the same lines on each run, so a failure can be reproduced.
    std::mt19937 random(2024);
    const char alphabet[] = {'a', 'B', ' ', ' ', '*', '\xe9'};
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        // One round in ten may reach 699 characters; the rest stay below 40.
        std::size_t length = random() % (round % 10 == 0 ? 700 : 40);
        for (std::size_t i = 0; i < length; ++i) line.push_back(alphabet[random() % 6]);
        // A long run of one character somewhere, often just after a star.
        if (random() % 3 == 0) {
            // An empty line has no valid remainder, so the run goes in at 0.
            std::size_t at = line.empty() ? 0 : random() % line.size();
            std::string run = (random() % 2 ? "*" : "") + std::string(random() % 300, alphabet[random() % 6]);
            line.insert(at, run);
        }
        // Up to 259 characters, so some rounds begin with the output at or near its limit.
        ShortString out(std::string(random() % 260, 'o'));
        ShortString slowOut = out;
        unsigned pos = 1;
        // Copying and star-word reading take turns, as in filling a story. Each star-word moves
        // pos on by at least two, so the loop ends.
        while (pos <= line.size()) {
            TCopyStop stop = CopyToStar(line, pos, out);
            TCopyStop slow = copySlowly(line, pos, slowOut);
            ASSERT_EQ(stop.AtStar, slow.AtStar);
            ASSERT_EQ(stop.CharPos, slow.CharPos);
            ASSERT_EQ(out.str(), slowOut.str());
            if (!stop.AtStar) break;
            TStarWord word = ReadStarWordAt(line, stop.CharPos);
            TStarWord slowWord = readSlowly(line, stop.CharPos);
            ASSERT_EQ(word.Text.str(), slowWord.Text.str()) << line;
            ASSERT_EQ(word.ClosedByLineEnd, slowWord.ClosedByLineEnd);
            ASSERT_EQ(word.CharPos, slowWord.CharPos);
            if (word.ClosedByLineEnd) break;
            // The checks above have shown both readings agree on this position, so they stay in
            // step.
            pos = word.CharPos;
        }
    }
}

// The added blank comes on top of the one already ending the line, hence two before DOG. With 254
// characters present, only the leading blank fits.
TEST(AppendFilledWordTest, ABlankOnEachSideOfTheNormalisedWord) {
    ShortString out("Sam bought a ");
    AppendFilledWord(out, "  dog ");
    EXPECT_EQ(out.str(), "Sam bought a  DOG ");
    ShortString full(std::string(254, 'o'));
    AppendFilledWord(full, "dog");
    EXPECT_EQ(full.str(), std::string(254, 'o') + " ");
}

} // namespace

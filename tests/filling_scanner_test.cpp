// The story scanner on plain lines: what is copied, where a star-word starts and ends.

#include "filling/StoryScanner.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct CopyCase {
    const char* name;
    std::string line;
    unsigned from;
    std::string outBefore;
    bool atStar;
    unsigned stop;
    std::string outAfter;
};

class CopyToStarTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyToStarTest, CopiesUpToTheNextStarOrTheLineEnd) {
    const CopyCase& c = GetParam();
    ShortString out(c.outBefore);
    TCopyStop stop = CopyToStar(c.line, c.from, out);
    EXPECT_EQ(stop.AtStar, c.atStar);
    EXPECT_EQ(stop.CharPos, c.stop);
    EXPECT_EQ(out.str(), c.outAfter);
}

INSTANTIATE_TEST_SUITE_P(Lines, CopyToStarTest,
                         ::testing::Values(CopyCase{"NoStar", "went home.", 1, "", false, 11, "went home."},
                                           CopyCase{"EmptyLine", "", 1, "x", false, 1, "x"},
                                           CopyCase{"StopsOnTheStar", "Sam *noun*", 1, "", true, 5, "Sam "},
                                           CopyCase{"FromTheMiddle", "a *b* c", 6, "a  B ", false, 8,
                                                    "a  B  c"},
                                           CopyCase{"StarRightThere", "*x*", 1, "ab", true, 1, "ab"},
                                           CopyCase{"PositionPastTheEnd", "abc", 4, "", false, 4, ""},
                                           CopyCase{"BlanksKept", "  a  ", 1, "", false, 6, "  a  "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyToStarTest, AFullOutputLineDropsWhatDoesNotFit) {
    ShortString out(std::string(254, 'o'));
    TCopyStop stop = CopyToStar("xyz*", 1, out);
    EXPECT_TRUE(stop.AtStar);
    EXPECT_EQ(stop.CharPos, 4u);
    EXPECT_EQ(out.str(), std::string(254, 'o') + "x");
}

struct StarCase {
    const char* name;
    std::string line;
    unsigned star;
    std::string text;
    unsigned next;
    bool byLineEnd;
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

INSTANTIATE_TEST_SUITE_P(Lines, ReadStarWordAtTest,
                         ::testing::Values(StarCase{"Closed", "a *noun*.", 3, "NOUN", 9, false},
                                           StarCase{"TrimmedAndUpper", "* Noun *", 1, "NOUN", 9, false},
                                           StarCase{"InnerBlanksKept", "*ice  cream*", 1, "ICE  CREAM", 13,
                                                    false},
                                           StarCase{"Empty", "**", 1, "", 3, false},
                                           StarCase{"SecondOfTwoInARow", "*adj**noun*", 6, "NOUN", 12, false},
                                           StarCase{"LineEndCloses", "The *noun", 5, "NOUN", 0, true},
                                           StarCase{"LastCharacterStar", "end*", 4, "", 0, true},
                                           StarCase{"OnlyAZFolded", "*caf\xc9*", 1, "CAF\xc9", 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadStarWordAtTest, ALongStarWordKeepsItsFirst255Characters) {
    std::string line = "*" + std::string(300, 'a') + "*";
    TStarWord word = ReadStarWordAt(line, 1);
    EXPECT_EQ(word.Text.str(), std::string(255, 'A'));
    EXPECT_EQ(word.CharPos, 303u);
}

TEST(AppendFilledWordTest, ABlankOnEachSideOfTheNormalisedWord) {
    ShortString out("Sam bought a ");
    AppendFilledWord(out, "  dog ");
    EXPECT_EQ(out.str(), "Sam bought a  DOG ");
    ShortString full(std::string(254, 'o'));
    AppendFilledWord(full, "dog");
    EXPECT_EQ(full.str(), std::string(254, 'o') + " ");
}

} // namespace

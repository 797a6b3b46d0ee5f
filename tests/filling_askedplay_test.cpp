// Around the questions of an asked play, apart from the window: the count of star-words by the
// fill's rules, the players' turns, the hints and the terminal's prompt.

#include "filling/AskedPlay.h"
#include "filling/Hints.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Hands the lines over one by one through a callback, each as a ShortString, so only its first 255
// characters count. The index is not checked here and must stay below the number of lines given.
int Count(const Lines& lines) {
    return CountStarWords(static_cast<int>(lines.size()), [&lines](int index) {
        return ShortString(lines[static_cast<std::size_t>(index)]);
    });
}

// Two stars make one question even with nothing between them, and the end of a line closes an open
// star as a second star would. The end of the story differs: a star still open there counts only
// if a star-word came before it. So "A *noun* and *verb" gives 2, but "A *noun" alone gives 0.
struct CountRow {
    Lines Story;
    int StarWords;
};
using CountCase = Named<CountRow>;
class CountTable : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountTable, CountsTheQuestionsThePlayAsks) {
    EXPECT_EQ(Count(GetParam().Story), GetParam().StarWords);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(AskedPlay, CountTable, ::testing::Values(
    CountCase{"NoStory", {{}, 0}},
    CountCase{"NoStarWord", {{"No stars.", "None here."}, 0}},
    // Refused as "Problem with saved game": nothing is asked.
    CountCase{"TheFirstStarWordCutOpenByTheEnd", {{"No stars.", "A *noun"}, 0}},
    CountCase{"AnOpenStarAtTheEnd", {{"A *noun* and *verb"}, 2}},
    CountCase{"AnEmptyStarWord", {{"a ** b *noun*"}, 2}},
    CountCase{"ATypeTwiceInARow", {{"*verb**verb*"}, 2}},
    CountCase{"ALineEndClosesAStarWord", {{"The *noun", "went *verb*."}, 2}},
    CountCase{"AStarLastOnALine", {{"x *", "y *noun*", ""}, 2}},
    CountCase{"StarWordsOnManyLines", {{"*a* *b*", "", "*c*", "d *e* f"}, 4}}),
    CaseName());
// clang-format on

struct PlayersRow {
    std::string Names;
    // The names as split at the commas, with outer blanks trimmed and empty names dropped. Blanks
    // inside a name stay, as in "Cy Young".
    Lines Players;
    Lines Turns; // questions 1 to 4
};
using PlayersCase = Named<PlayersRow>;
class PlayersTable : public ::testing::TestWithParam<PlayersCase> {};

TEST_P(PlayersTable, TakeTheQuestionsInTurn) {
    std::vector<std::string> players = SplitPlayers(GetParam().Names);
    EXPECT_EQ(players, GetParam().Players);
    Lines turns;
    // Questions are numbered from 1, so with three players question 4 comes back to the first.
    // With no players each turn is an empty name, not a fault.
    for (int number = 1; number <= 4; ++number) turns.push_back(PlayerFor(players, number));
    EXPECT_EQ(turns, GetParam().Turns);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(AskedPlay, PlayersTable, ::testing::Values(
    PlayersCase{"None", {"", {}, {"", "", "", ""}}},
    PlayersCase{"OnlyCommasAndBlanks", {" , ,", {}, {"", "", "", ""}}},
    PlayersCase{"One", {"Ann", {"Ann"}, {"Ann", "Ann", "Ann", "Ann"}}},
    PlayersCase{"ThreeTrimmed", {" Ann ,Bob,, Cy Young ", {"Ann", "Bob", "Cy Young"}, {"Ann", "Bob", "Cy Young", "Ann"}}}),
    CaseName());
// clang-format on

struct HintRow {
    // Case and outer blanks do not matter: " Plural Noun " gets the meaning of the usual type.
    std::string StarWord;
    // When false, the hint ends with the note that an empty answer gives UNKNOWN.
    bool InTypeList;
    // Joined with commas after "For example:"; when there are none, that whole sentence is left
    // out.
    Lines Examples;
    std::string Hint;
};
using HintCase = Named<HintRow>;
class HintTable : public ::testing::TestWithParam<HintCase> {};

// The line is put together in a fixed order: the meaning, the examples, then the note on the word
// list. A usual type keeps its meaning even when it is not in the list. Another type gets "Your
// own word type." if it is in the list, and otherwise only the note.
TEST_P(HintTable, SaysWhatTheTypeWants) {
    EXPECT_EQ(HintLine(GetParam().StarWord, GetParam().InTypeList, GetParam().Examples), GetParam().Hint);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(AskedPlay, HintTable, ::testing::Values(
    HintCase{"AUsualType", {"NOUN", true, {"dog", "park", "cake"},
        "A person, place or thing. For example: dog, park, cake."}},
    HintCase{"AUsualTypeUnderAnotherName", {" Plural Noun ", true, {"cats"},
        "More than one person, place or thing, like cats or boxes. For example: cats."}},
    HintCase{"AUsualTypeWithNoWords", {"ADVERB", true, {},
        "A word that tells how something is done, often ending in -ly."}},
    HintCase{"ATypeOfTheUsers", {"FRUIT", true, {"apple", "pear"}, "Your own word type. For example: apple, pear."}},
    HintCase{"ATypeOfTheUsersWithNoWords", {"FRUIT", true, {}, "Your own word type."}},
    HintCase{"AUsualTypeNotInTheList", {"COLOUR", false, {},
        "A colour, like red or green. Not in your word list: an empty answer gives UNKNOWN."}},
    HintCase{"AnUnknownTypeNotInTheList", {"ZORK", false, {}, "Not in your word list: an empty answer gives UNKNOWN."}},
    HintCase{"AnEmptyStarWord", {"", false, {}, "Not in your word list: an empty answer gives UNKNOWN."}}),
    CaseName());
// clang-format on

// Every usual type the issue of a party names has a meaning.
TEST(AskedPlay, TheUsualTypesHaveMeanings) {
    for (const char* type :
         {"noun", "plural noun", "verb", "verb ending in -ing", "past tense verb", "adjective", "adverb",
          "name", "place", "number", "colour", "color", "animal", "food", "body part", "exclamation"})
        EXPECT_FALSE(TypeMeaning(type).empty()) << type;
    // A type without a meaning must give an empty string and no general text, since HintLine has
    // its own wording for such types.
    EXPECT_TRUE(TypeMeaning("fruit").empty());
}

struct ExamplesRow {
    std::string File; // nullopt-free: "<none>" for no file, "<folder>" for a folder in its place
    // At most three, in file order. A repeat is found whatever its case and the first spelling
    // stays, so "dog" then "DOG" gives only "dog".
    Lines Examples;
};
using ExamplesCase = Named<ExamplesRow>;
class ExamplesTable : public ::testing::TestWithParam<ExamplesCase> {};

// The row with a NUL passes its length, 15, because a plain literal would end at the NUL and never
// put "park" in the file. In the last row 4090 blanks and a line break put "longword" at bytes
// 4093 to 4100, where the read stops partway through it; a word not seen whole is not offered as
// an example.
TEST_P(ExamplesTable, AreTheFirstWordsOfTheFile) {
    TempDir dir;
    if (GetParam().File == "<folder>")
        dir.MakeDir("wordlist.0");
    else if (GetParam().File != "<none>")
        dir.Write("wordlist.0", GetParam().File);
    EXPECT_EQ(ExampleWords("wordlist.0", 3), GetParam().Examples);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(AskedPlay, ExamplesTable, ::testing::Values(
    ExamplesCase{"ThreeOfMany", {"dog\r\ncat\r\npark\r\ncake\r\n", {"dog", "cat", "park"}}},
    ExamplesCase{"BlanksAndRepeatsLeftOut", {"  \r\n dog \r\nDOG\r\n\r\ncat", {"dog", "cat"}}},
    ExamplesCase{"TheTextEndsAtANul", {std::string("dog\r\ncat\0park\r\n", 15), {"dog", "cat"}}},
    ExamplesCase{"NoFile", {"<none>", {}}},
    ExamplesCase{"AFolderInItsPlace", {"<folder>", {}}},
    ExamplesCase{"AWordCutByTheReadIsNone", {std::string(4090, ' ') + "\r\nlongword", {}}}),
    CaseName());
// clang-format on

struct PromptRow {
    // Either may be empty. The comma belongs to the player and goes when there is none; with no
    // star-word either, the prompt starts at the bracket.
    std::string Player, StarWord;
    // Number counts from 1 up to and including Count, so the last question of 19 reads "19 of 19".
    int Number, Count;
    // The meaning is given without a full stop, since the prompt adds a colon and a blank for the
    // answer to follow. An empty meaning takes the \x97 byte before it away too, leaving "Bob,
    // FRUIT (1 of 2): ".
    std::string Meaning, Prompt;
};
using PromptCase = Named<PromptRow>;
class PromptTable : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptTable, PutsTurnTypeProgressAndMeaning) {
    const PromptRow& row = GetParam();
    EXPECT_EQ(TerminalPrompt(row.Player, row.StarWord, row.Number, row.Count, row.Meaning), row.Prompt);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(AskedPlay, PromptTable, ::testing::Values(
    PromptCase{"Whole", {"Ann", "NOUN", 3, 19, "a person, place or thing", "Ann, NOUN (3 of 19) \x97 a person, place or thing: "}},
    PromptCase{"NoPlayer", {"", "NOUN", 19, 19, "a person, place or thing", "NOUN (19 of 19) \x97 a person, place or thing: "}},
    PromptCase{"NoMeaning", {"Bob", "FRUIT", 1, 2, "", "Bob, FRUIT (1 of 2): "}},
    PromptCase{"AnEmptyStarWord", {"", "", 1, 1, "", "(1 of 1): "}}),
    CaseName());
// clang-format on

} // namespace

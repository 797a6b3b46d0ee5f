// One walk of a story, driven as a play drives it: the lines it writes, the star-words it reads,
// and that the count of an asked play's questions is the number of star-words the play fills.

#include "filling/AskedPlay.h"
#include "filling/StoryWalk.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string kX250(250, 'x');
const std::string kX300(300, 'x');

// What a play of the story makes: each star-word filled with its own text in angle brackets, so
// the output shows what was read ("<>" for an empty star-word).
struct TPlayed {
    int Questions = 0;          // star-words filled; 0 when the first scan finds the story done (refused)
    Lines Filled;               // every line handed on
    bool CutOpen = false;       // the story's end came inside a star-word
    std::map<int, int> Fetches; // how often each line was asked for
};

// Plays as the main window does: a scan, then a fill step per star-word, the one the story's end
// cut open closed by its word. freshEachStep walks as the window's entry points do, with a new
// walk over the same place for every scan.
TPlayed Play(const Lines& story, bool freshEachStep) {
    TPlayed played;
    TWalkState state;
    // A line as the memo gives it: its first 255 characters.
    auto lineAt = [&](int index) {
        ++played.Fetches[index];
        return ShortString(story.at(static_cast<std::size_t>(index)));
    };
    auto lineOut = [&](std::string_view line) { played.Filled.emplace_back(line); };
    auto newWalk = [&] {
        return TFunctionWalk(state.Place(), {static_cast<int>(story.size()), lineAt, lineOut});
    };
    TFunctionWalk walk = newWalk();
    std::optional<ShortString> starWord = walk.Step();
    played.CutOpen = state.OpenStarAtEnd;
    if (state.StoryDone) return played;
    played.Questions = 1;
    for (;;) {
        std::string word = "<" + starWord->str() + ">";
        if (state.OpenStarAtEnd) {
            played.CutOpen = true;
            walk.CloseOpenStar(word);
            break;
        }
        walk.Fill(word);
        if (freshEachStep) {
            TFunctionWalk next = newWalk();
            starWord = next.Step();
        } else {
            starWord = walk.Step();
        }
        if (!starWord) break;
        ++played.Questions;
    }
    EXPECT_TRUE(state.StoryDone);
    EXPECT_FALSE(state.OpenStarAtEnd);
    return played;
}

struct WalkRow {
    Lines Story;
    int Questions;
    Lines Filled;
    bool CutOpen = false;
};
using WalkCase = Named<WalkRow>;
class WalkTable : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkTable, FillsWhatTheCountAsksFor) {
    const WalkRow& row = GetParam();
    TPlayed played = Play(row.Story, false);
    EXPECT_EQ(played.Questions, row.Questions);
    EXPECT_EQ(played.Filled, row.Filled);
    EXPECT_EQ(played.CutOpen, row.CutOpen);
    EXPECT_EQ(CountStarWords(
                  static_cast<int>(row.Story.size()),
                  [&row](int index) { return ShortString(row.Story.at(static_cast<std::size_t>(index))); }),
              row.Questions);
    // A line is asked for once however many star-words it holds, and only below the count.
    for (auto [index, fetches] : played.Fetches) {
        EXPECT_EQ(fetches, 1) << index;
        EXPECT_LT(index, static_cast<int>(row.Story.size()));
    }
    // A walk resumed from the place alone, as every scan of the window is, goes the same way.
    TPlayed resumed = Play(row.Story, true);
    EXPECT_EQ(resumed.Questions, played.Questions);
    EXPECT_EQ(resumed.Filled, played.Filled);
    EXPECT_EQ(resumed.CutOpen, played.CutOpen);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Walk, WalkTable, ::testing::Values(
    // Refused: what the first scan handed on is all there is.
    WalkCase{"NoStory", {.Story = {}, .Questions = 0, .Filled = {""}}},
    WalkCase{"NoStarWords", {.Story = {"No stars.", "", "None here."}, .Questions = 0,
        .Filled = {"No stars.", "", "None here."}}},
    WalkCase{"TheOnlyStarWordCutOpenByTheEnd", {.Story = {"No stars.", "A *noun"}, .Questions = 0,
        .Filled = {"No stars."}, .CutOpen = true}},
    WalkCase{"ALoneStarAtTheEnd", {.Story = {"*"}, .Questions = 0, .Filled = {}, .CutOpen = true}},
    WalkCase{"AStarPastTheFirst255Characters", {.Story = {kX300 + "*noun*"}, .Questions = 0,
        .Filled = {std::string(255, 'x')}}},

    WalkCase{"Closed", {.Story = {"Sam *noun* ran."}, .Questions = 1, .Filled = {"Sam  <NOUN>  ran."}}},
    WalkCase{"TheLineEndCloses", {.Story = {"The *noun", "went home."}, .Questions = 1,
        .Filled = {"The  <NOUN> went home."}}},
    WalkCase{"CutOpenByTheEnd", {.Story = {"*a* and * verb"}, .Questions = 2, .Filled = {" <A>  and  <VERB> "},
        .CutOpen = true}},
    WalkCase{"CutOpenOnItsOwnLine", {.Story = {"*a*", "The end: *b"}, .Questions = 2,
        .Filled = {" <A> ", "The end:  <B> "}, .CutOpen = true}},
    WalkCase{"Empty", {.Story = {"a ** b"}, .Questions = 1, .Filled = {"a  <>  b"}}},
    WalkCase{"TwoInARow", {.Story = {"*adj**noun*"}, .Questions = 2, .Filled = {" <ADJ>  <NOUN> "}}},
    WalkCase{"StarsAtLineStartsAndEnds", {.Story = {"*x* starts", "ends *y*", "*", "tail *"}, .Questions = 4,
        .Filled = {" <X>  starts", "ends  <Y> ", " <> tail  <> "}, .CutOpen = true}},
    WalkCase{"ManyLines", {.Story = {"*a* *b*", "", "*c*", "d *e* f", "end"}, .Questions = 4,
        .Filled = {" <A>   <B> ", "", " <C> ", "d  <E>  f", "end"}}},
    // The line is read as its first 255 characters; the output line keeps its first 255.
    WalkCase{"ALongLineAfterAStarWord", {.Story = {"*a*" + kX300, "*b*"}, .Questions = 2,
        .Filled = {(" <A> " + kX300).substr(0, 255), " <B> "}}},
    WalkCase{"AStarWordCutByTheLinesEnd", {.Story = {"*a*" + kX250 + "*bc*"}, .Questions = 2,
        .Filled = {" <A> " + kX250}, .CutOpen = true}}),
    CaseName());
// clang-format on

} // namespace

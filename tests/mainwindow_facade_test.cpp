// The play as the printed play drives it: its commands, its questions and answers, and what the
// result screen holds, all without a hand on a control of a window.

#include "tests/PdfText.h"
#include "tests/TestSupport.h"

#include "ui/PlayFacade.h"
#include "ui/Program.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Two star-words; noun and verb with one word each.
const char* const kStory = "The *noun* likes to *verb*.";

struct FacadeRow {
    bool Ask = false;
    std::string Players = {};
    const char* Story = nullptr; // played from the list of stories; nullptr: "&Random Story"
    Strings Answers = {};
    bool Listed = true;           // what PlayStoryNamed says
    Strings Prompts = {};         // the questions asked, one an answer
    bool Waits = false;           // still asking once the answers are given
    const char* Filled = nullptr; // the result; nullptr: no result screen
};
using FacadeCase = Named<FacadeRow>;

class FacadeTest : public ProgramTest {
protected:
    void TearDown() override {
        AskForWords = false;
        ProgramTest::TearDown();
    }
    // noun and verb with one word each, and the story under this name.
    void WriteFolder(const std::string& story) const {
        dir->Write("wordtype.w", "noun\r\nverb\r\n");
        dir->Write("wordlist.0", "dog\r\n");
        dir->Write("wordlist.1", "jump\r\n");
        dir->Write(story + ".DAT", kStory);
    }
};

class FacadeTable : public FacadeTest, public ::testing::WithParamInterface<FacadeCase> {};

TEST_P(FacadeTable, PlaysAsTheWindowPlays) {
    const FacadeRow& row = GetParam();
    WriteFolder("TEST");
    StartProgram(false);
    TPlayFacade play(*app);
    TPlayFacade::SetAsking(row.Ask, row.Players);
    play.ShowMainWindow();
    if (row.Story)
        EXPECT_EQ(play.PlayStoryNamed(row.Story), row.Listed);
    else
        play.PlayRandomStory();
    Strings prompts;
    for (const std::string& answer : row.Answers) {
        ASSERT_TRUE(play.WaitsForAnswer());
        EXPECT_FALSE(play.Finished());
        prompts.push_back(play.QuestionPrompt());
        play.Answer(answer);
    }
    EXPECT_EQ(prompts, row.Prompts);
    EXPECT_EQ(play.WaitsForAnswer(), row.Waits);
    EXPECT_EQ(play.Finished(), row.Filled != nullptr);
    if (row.Filled) {
        EXPECT_EQ(play.FilledStory(), row.Filled);
    }
    EXPECT_FALSE(Form2->Visible());
    EXPECT_TRUE(dialogs->Calls.empty()) << dialogs->Texts().front();
}

const char* const kNounPrompt = "NOUN (1 of 2) \x97 a person, place or thing: ";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Facade, FacadeTable, ::testing::Values(
    FacadeCase{"RandomStoryDrawn", {.Filled = "The  DOG  likes to  JUMP .\r\n"}},
    FacadeCase{"NamedStoryDrawn", {.Story = "TEST", .Filled = "The  DOG  likes to  JUMP .\r\n"}},
    FacadeCase{"NoStoryOfThatName", {.Story = "OTHER", .Listed = false}},
    FacadeCase{"AskedInTurn", {.Ask = true, .Players = "Ann,Bob", .Answers = {"cat", ""},
        .Prompts = {std::string("Ann, ") + kNounPrompt, "Bob, VERB (2 of 2) \x97 a doing word, something you can do: "},
        .Filled = "The  CAT  likes to  JUMP .\r\n"}},
    FacadeCase{"AskedNamedStory", {.Ask = true, .Story = "TEST", .Answers = {"", "sing"},
        .Prompts = {kNounPrompt, "VERB (2 of 2) \x97 a doing word, something you can do: "},
        .Filled = "The  DOG  likes to  SING .\r\n"}},
    FacadeCase{"AskedAndLeftHalfWay", {.Ask = true, .Answers = {"cat"}, .Prompts = {kNounPrompt}, .Waits = true}}),
    CaseName());
// clang-format on

TEST_F(FacadeTest, AnEmptyFolderSaysThereIsNoStory) {
    StartProgram(false);
    TPlayFacade play(*app);
    play.ShowMainWindow();
    EXPECT_TRUE(play.PlayStoryNamed("TEST"));
    EXPECT_FALSE(play.Finished());
    EXPECT_EQ(dialogs->Texts(), Strings{"No stories currently"});
}

// The PDF of the result is the filled story under the story's own title.
TEST_F(FacadeTest, ThePdfIsTheFilledStoryUnderItsTitle) {
    WriteFolder("PICNIC");
    StartProgram(false);
    TPlayFacade play(*app);
    play.ShowMainWindow();
    EXPECT_TRUE(play.PlayStoryNamed("PICNIC"));
    ASSERT_TRUE(play.Finished());
    EXPECT_EQ(Form1->Label1->Caption(), StoryTitle());
    EXPECT_EQ(StoryTitle(), "Quazzle PICNIC");
    std::string pdf = play.FilledStoryPdf();
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    dir->Write("story.pdf", pdf);
    EXPECT_EQ(Words(PdfText(dir->Path() + "/story.pdf")), "Quazzle PICNIC The DOG likes to JUMP .");
}

} // namespace

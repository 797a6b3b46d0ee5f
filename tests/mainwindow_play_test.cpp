// The main window's story play: a story played from its start to the result screen, and
// "&Random Story".

#include "tests/TestSupport.h"

#include "controls/Application.h"
#include "runtime/RunTime.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Runs the program's own forms through their controls: a test writes its files into dir, calls
// StartProgram, plays a story, then reads back Form1's controls, CurrentStory and the boxes
// recorded in dialogs.
class PlayTest : public ProgramTest {
protected:
    // The number in wordlist.0 is the zero-based place of the type in wordtype.w, so "dog" is the
    // only word for *noun*. With one candidate the filled text is predictable.
    void NounIsDog() {
        dir->Write("wordtype.w", "noun\r\n");
        dir->Write("wordlist.0", "dog\r\n");
    }

    // The story text comes from Memo1, not from disk: fileName need not exist in dir and only
    // supplies the name used for CurrentStory and the title.
    void Play(const std::string& story, const char* fileName = "TEST.DAT") {
        Form1->Memo1->SetText(story);
        Form1->PlayStory(fileName);
    }

    // "&Random Story" as the user clicks it: an error ends it in the error box.
    void RandomStory() {
        Application->Dispatch([] { Form1->Playgame1->Click(); });
    }

    // The controls "&Random Story" hides.
    static std::vector<TControl*> Cleared() {
        TForm1* f = Form1;
        return {f->ListBox1, f->Label4, f->Edit2,     f->Label3, f->Button6, f->Button7,  f->Button8,
                f->Button3,  f->Label5, f->ComboBox1, f->Memo1,  f->Button1, f->helpmemo, f->Button4};
    }

    // None of these is in Cleared(), so they need their own check. They must be hidden both after
    // a finished play and after a refused one.
    static void ExpectFillerHidden() {
        EXPECT_FALSE(Form1->Button2->Visible());
        EXPECT_FALSE(Form1->Label2->Visible());
        EXPECT_FALSE(Form1->Edit1->Visible());
        EXPECT_FALSE(Form1->Memo2->Visible());
    }
};

TEST_F(PlayTest, EndsOnTheResultScreen) {
    NounIsDog();
    StartProgram();
    // Starts from the opposite state, so the ReadOnly check below shows that the play itself
    // locked the memo.
    Form1->Memo1->SetReadOnly(false);
    Play("I like my *noun*", "SAMPLEA.DAT");

    EXPECT_EQ(CurrentStory, "SAMPLEA");
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle SAMPLEA");
    EXPECT_TRUE(Form1->Memo1->Visible());
    EXPECT_TRUE(Form1->Memo1->ReadOnly());
    // The stars go with the word, which comes back in upper case with a space on each side. "my
    // *noun*" therefore gives two spaces before DOG and one after it.
    EXPECT_EQ(TextLines(Form1->Memo1->Text()), std::vector<std::string>{"I like my  DOG "});
    ExpectFillerHidden();
    EXPECT_TRUE(dialogs->Calls.empty());
}

struct RefusedCase : NamedCase {
    std::string Story;
};

class RefusedPlay : public PlayTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPlay, ShowsProblemAndNoResult) {
    NounIsDog();
    StartProgram();
    // Shown only so the refusal has to hide them again.
    Form1->Button2->Show();
    Form1->Label2->Show();
    Form1->Edit1->Show();
    Form1->Memo1->Show();
    // Counted after the start, so that only draws made by the play itself can change the number: a
    // refused story must use up none.
    auto draws = rtl::RandomDraws();
    Play(GetParam().Story);

    EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{"Problem with saved game"});
    EXPECT_FALSE(Form1->Memo1->Visible());
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
    ExpectFillerHidden();
    EXPECT_EQ(rtl::RandomDraws(), draws);
}

// No story here holds a complete star-word: the first three have no star at all, and the last two
// open one that is never closed.
INSTANTIATE_TEST_SUITE_P(Play, RefusedPlay,
                         ::testing::Values(RefusedCase{"Empty", ""}, RefusedCase{"OneEmptyLine", "\r\n"},
                                           RefusedCase{"NoStar", "A fine tale.\r\nThe end."},
                                           RefusedCase{"OneLineUnclosed", "Only a *noun"},
                                           RefusedCase{"FirstStarUnclosedOnLastLine",
                                                       "A fine tale.\r\nThe *noun"}),
                         CaseName());

// The delivered word list covers every star-word of the delivered stories.
TEST_F(PlayTest, SamplesFillWithTheStarterWords) {
    namespace fs = std::filesystem;
    const fs::path samples = fs::path(__FILE__).parent_path().parent_path() / "samples";
    ASSERT_TRUE(fs::exists(samples / "wordtype.w"));
    // The copy comes before StartProgram because the chooser's list is expected to name the
    // samples once the program is up.
    for (const auto& entry : fs::directory_iterator(samples))
        fs::copy_file(entry.path(), fs::path(dir->Path()) / entry.path().filename());
    StartProgram();

    for (const char* name : {"SAMPLEA", "SAMPLEB", "SAMPLEC"}) {
        ASSERT_GE(Form2->ListBox1->Items().IndexOf(name), 0) << name;
        dialogs->Clear();
        Play(dir->Read(std::string(name) + ".DAT"), (std::string(name) + ".DAT").c_str());
        EXPECT_TRUE(dialogs->Calls.empty()) << name;
        EXPECT_EQ(Form1->Label1->Caption().str(), "Quazzle " + std::string(name));
        std::string filled = Form1->Memo1->Text();
        // A leftover star would mean an unfilled star-word, and UNKNOWN is what a star-word
        // becomes when no word is found for it.
        EXPECT_EQ(filled.find('*'), std::string::npos) << name;
        EXPECT_EQ(filled.find("UNKNOWN"), std::string::npos) << name;
    }
}

TEST_F(PlayTest, RandomStoryWithoutStories) {
    StartProgram();
    RandomStory();
    EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{"No stories currently"});
    EXPECT_FALSE(Form1->Memo1->Visible());
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
}

TEST_F(PlayTest, RandomStoryWithoutStoriesFromTheResultScreen) {
    NounIsDog();
    StartProgram();
    // ZOO.DAT is never written to dir, so the story list stays empty while the title and Memo1
    // still hold a result for the next command to clear.
    Play("My *noun*", "ZOO.DAT");
    ASSERT_TRUE(Form1->Memo1->Visible());
    RandomStory();
    EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{"No stories currently"});
    EXPECT_FALSE(Form1->Memo1->Visible());
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
}

TEST_F(PlayTest, RandomStoryClearsTheScreen) {
    StartProgram();
    // Everything is shown first, so that a control found hidden afterwards was hidden by the
    // command. With no story to play, nothing brings Memo1 back.
    for (TControl* control : Cleared()) control->Show();
    Form1->Label1->SetCaption("Quazzle OLD");
    RandomStory();
    for (TControl* control : Cleared()) EXPECT_FALSE(control->Visible());
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
}

TEST_F(PlayTest, RandomStoryPlaysTheOnlyStoryWithoutADraw) {
    // No type list: every star-word is UNKNOWN and draws nothing either.
    dir->Write("ONLY.DAT", "Just *one*.");
    StartProgram();
    auto draws = rtl::RandomDraws();
    // From the second round on, Memo1 already holds the filled text, so the same result again
    // means the story was loaded afresh.
    for (int i = 0; i < 5; ++i) {
        RandomStory();
        EXPECT_EQ(Form1->Label1->Caption(), "Quazzle ONLY");
        EXPECT_EQ(TextLines(Form1->Memo1->Text()), std::vector<std::string>{"Just  UNKNOWN ."});
    }
    EXPECT_EQ(rtl::RandomDraws(), draws);
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(PlayTest, RandomStoryChoosesEveryStoryAlike) {
    // Each story needs a star-word or its play would be refused. Without a type list that word
    // draws nothing, which leaves one draw per play, the choice of story.
    for (const char* name : {"ANT", "BEE", "CAT"}) dir->Write(std::string(name) + ".DAT", "*x*");
    StartProgram();
    ASSERT_EQ(Form2->ListBox1->Items().Count(), 3);
    std::map<std::string, int> played;
    auto draws = rtl::RandomDraws();
    for (int i = 0; i < 300; ++i) {
        RandomStory();
        ++played[Form1->Label1->Caption().str()];
        ASSERT_TRUE(Form1->Memo1->Visible());
    }
    EXPECT_EQ(rtl::RandomDraws() - draws, 300u);
    ASSERT_EQ(played.size(), 3u);
    // 300 plays over 3 stories average 100 each. The standard deviation is about 8, so the allowed
    // 70 to 130 leaves room for chance but not for a clear bias.
    for (const char* title : {"Quazzle ANT", "Quazzle BEE", "Quazzle CAT"})
        EXPECT_NEAR(played[title], 100, 30) << title;
}

struct UnloadableCase : NamedCase {
    bool Remove; // else the file grows past what a story may hold
    std::string Error;
};

class UnloadableStory : public PlayTest, public ::testing::WithParamInterface<UnloadableCase> {};

TEST_P(UnloadableStory, LeavesTheBareScreen) {
    dir->Write("LOST.DAT", "A *noun* story.");
    StartProgram();
    // The story must be listed before its file is spoiled, so that the command picks it and fails
    // only on loading.
    ASSERT_EQ(Form2->ListBox1->Items().Count(), 1);
    if (GetParam().Remove) {
        ASSERT_EQ(rtl::EraseFile(dir->Path() + "/LOST.DAT"), rtl::TErased::Yes);
    } else {
        // Makes 3 + 32756 = 32759 characters. The leading star-word keeps the story playable in
        // form, so only its size can stop it.
        dir->Write("LOST.DAT", "*x*" + std::string(32756, 'a'));
    }
    // A marker no story here is named after: it must survive, since a failed load may not change
    // the current story.
    CurrentStory = "BEFORE";
    RandomStory();

    EXPECT_EQ(dialogs->Errors(), std::vector<std::string>{GetParam().Error});
    EXPECT_EQ(CurrentStory, "BEFORE");
    EXPECT_FALSE(Form1->Memo1->Visible());
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
}

INSTANTIATE_TEST_SUITE_P(Play, UnloadableStory,
                         ::testing::Values(UnloadableCase{"Gone", true, "Cannot open file LOST.DAT."},
                                           UnloadableCase{"TooLarge", false, "Text greater than 32K."}),
                         CaseName());

} // namespace

// Asking for the words: every play shows each star-word in turn with an empty entry, the word typed
// there (or, left empty, one drawn) fills it on "&Next", and the story shows only once it is
// filled, on the result screen of any play. A menu command in the middle ends the asked play.

#include "tests/TestSupport.h"

#include "platform/RunTime.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Controls = std::vector<std::string>;

const Controls kAsking = {"Label1", "Label2", "Button2", "Edit1"};
const Controls kResult = {"Label1", "Memo1"};

// Three star-words on two lines.
const char* const kStory = "The *noun* likes to *verb*.\r\nAt the *place* it stays.";

// One answer: what is typed into the entry, and whether Enter (else a click) sends it.
struct Answer {
    QString typed;
    bool enter = true;
};

// The name a screen reader reads for a control.
std::string ReadName(TControl* control) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control->Widget());
    return iface ? iface->text(QAccessible::Name).toStdString() : std::string();
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        if (entry.is_regular_file()) bytes << in.rdbuf();
        all[entry.path().filename().string()] = entry.is_regular_file() ? bytes.str() : "<folder>";
    }
    return all;
}

class AskTest : public ProgramTest {
protected:
    // noun, verb and place with one word each; the story TEST is the only one.
    void Start(const std::string& story = kStory) {
        dir->Write("wordtype.w", "noun\r\nverb\r\nplace\r\n");
        dir->Write("wordlist.0", "dog\r\n");
        dir->Write("wordlist.1", "jump\r\n");
        dir->Write("wordlist.2", "park\r\n");
        dir->Write("TEST.DAT", story);
        StartProgram();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
        Form1->Window()->activateWindow();
        AskForWords = true;
    }

    static void Choose(TMenuItem* item) { item->Action()->trigger(); }

    // The entry as the player finds it: empty, with the keyboard's focus, for this star-word.
    static void ExpectAskedFor(const std::string& starWord) {
        EXPECT_EQ(ShownControls(), kAsking);
        EXPECT_EQ(Form1->Label2->Caption().str(), starWord);
        EXPECT_EQ(Form1->Edit1->Text().str(), "");
        EXPECT_EQ(QApplication::focusWidget(), Form1->Edit1->Widget());
        EXPECT_EQ(ReadName(Form1->Edit1), starWord.empty() ? "Word" : "Word for " + starWord);
        EXPECT_EQ(ReadName(Form1->Button2), "Next");
        EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
    }

    // Types the answer where the focus is and sends it with Enter or a click on "&Next".
    static void Give(const Answer& answer) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        TypeText(focus, answer.typed);
        if (answer.enter)
            QTest::keyClick(focus, Qt::Key_Return);
        else
            QTest::mouseClick(Form1->Button2->Button(), Qt::LeftButton);
    }

    // What the result screen shows, to hold against another play's.
    struct Screen {
        Controls shown;
        std::string title, story, collected, storyName;
        bool readOnly;
        bool operator==(const Screen&) const = default;
    };
    static Screen ResultScreen() {
        return {ShownControls(),      Form1->Label1->Caption().str(), Form1->Memo1->Text(),
                Form1->Memo2->Text(), ReadName(Form1->Memo1),         Form1->Memo1->ReadOnly()};
    }
};

struct AskRow {
    std::string Story;
    std::vector<std::string> StarWords; // as asked, in order
    std::vector<Answer> Answers;
    Lines Filled;
    unsigned Draws; // answers left to the draw from a word file
};
using AskCase = Named<AskRow>;

class AskTable : public AskTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(AskTable, EachStarWordIsAskedAndFilledWithTheAnswer) {
    const AskRow& row = GetParam();
    ASSERT_EQ(row.StarWords.size(), row.Answers.size());
    Start(row.Story);
    auto before = Snapshot(dir->Path());
    auto draws = rtl::RandomDraws();
    Choose(Form1->Playgame1);
    for (std::size_t i = 0; i < row.Answers.size(); ++i) {
        SCOPED_TRACE("star-word " + std::to_string(i + 1));
        ExpectAskedFor(row.StarWords[i]);
        EXPECT_FALSE(Form1->Memo1->Visible()) << "the story shows before it is filled";
        Give(row.Answers[i]);
    }
    EXPECT_EQ(ShownControls(), kResult);
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle TEST");
    EXPECT_TRUE(Form1->Memo1->ReadOnly());
    EXPECT_EQ(TextLines(Form1->Memo1->Text()), row.Filled);
    EXPECT_EQ(rtl::RandomDraws() - draws, row.Draws);
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_EQ(Snapshot(dir->Path()), before) << "an asked play writes nothing";
}

const std::string kLong(300, 'q');

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ask, AskTable, ::testing::Values(
    AskCase{"TypedWordsInAnyCase", {kStory, {"NOUN", "VERB", "PLACE"},
        {{"Zebra"}, {"dAnCe", false}, {"Big Park"}},
        {"The  ZEBRA  likes to  DANCE .", "At the  BIG PARK  it stays."}, 0}},
    AskCase{"BlanksAroundAreTrimmed", {kStory, {"NOUN", "VERB", "PLACE"},
        {{"  cat "}, {"   run", false}, {"home   "}},
        {"The  CAT  likes to  RUN .", "At the  HOME  it stays."}, 0}},
    AskCase{"EmptyOrBlankEntriesDrawFromTheWordFiles", {kStory, {"NOUN", "VERB", "PLACE"},
        {{""}, {"   ", false}, {""}},
        {"The  DOG  likes to  JUMP .", "At the  PARK  it stays."}, 3}},
    AskCase{"TypedAndDrawnMixed", {kStory, {"NOUN", "VERB", "PLACE"},
        {{" "}, {"fly"}, {"", false}},
        {"The  DOG  likes to  FLY .", "At the  PARK  it stays."}, 2}},
    // The entry's first 255 characters, trimmed; the output line full at 255, the rest of its text
    // and the next word are dropped.
    AskCase{"A300CharacterWordFillsTheLine", {kStory, {"NOUN", "VERB", "PLACE"},
        {{"  " + QString::fromStdString(kLong)}, {"dance"}, {"x"}},
        {"The  " + std::string(250, 'Q'), "At the  X  it stays."}, 0}},
    AskCase{"A300CharacterWordLast", {kStory, {"NOUN", "VERB", "PLACE"},
        {{"a"}, {"b"}, {QString::fromStdString(kLong) + " "}},
        {"The  A  likes to  B .", "At the  " + std::string(247, 'Q')}, 0}},
    AskCase{"ATypeNotInTheListIsAskedToo", {"A *Colour* sky, a *colour*.", {"COLOUR", "COLOUR"},
        {{"teal"}, {""}},
        {"A  TEAL  sky, a  UNKNOWN ."}, 0}},
    AskCase{"AnEmptyStarWord", {"a ** b *noun*", {"", "NOUN"},
        {{"x"}, {"y"}},
        {"a  X  b  Y "}, 0}},
    // The story ends inside its last star-word: that one is asked for too.
    AskCase{"TheLastStarWordUnclosed", {"A *noun* and *verb", {"NOUN", "VERB"},
        {{"cat"}, {"Sing"}},
        {"A  CAT  and  SING "}, 0}},
    AskCase{"TheLastStarWordUnclosedDrawn", {"*noun*\r\nThe end: *verb", {"NOUN", "VERB"},
        {{"cat"}, {""}},
        {" CAT ", "The end:  JUMP "}, 1}},
    // Refused as typed: only what Windows-1252 holds reaches the entry, and so the story.
    AskCase{"CharactersTheCodePageLacksAreRefused", {"*noun*", {"NOUN"},
        {{QString::fromUtf8("caf\u00E9\u4E2D\xF0\x9F\x98\x80\u20AC")}},
        {" CAF\xE9\x80 "}, 0}}),
    CaseName());
// clang-format on

// The result screen of an asked play is the result screen of a play that drew the same words.
TEST_F(AskTest, TheResultScreenIsANormalPlays) {
    Start();
    Choose(Form1->Playgame1);
    for (const char* word : {"Zebra", "dance", "Big Park"}) Give({word});
    Screen asked = ResultScreen();

    dir->Write("wordlist.0", "Zebra\r\n");
    dir->Write("wordlist.1", "dance\r\n");
    dir->Write("wordlist.2", "Big Park\r\n");
    AskForWords = false;
    Choose(Form1->Help1);
    Choose(Form1->Playgame1);
    Screen drawn = ResultScreen();
    EXPECT_EQ(asked, drawn);
    EXPECT_EQ(drawn.shown, kResult);
    EXPECT_EQ(TextLines(drawn.story),
              (Lines{"The  ZEBRA  likes to  DANCE .", "At the  BIG PARK  it stays."}));
}

// Enter and "&Next" on the screen only while a play asks: on the result screen neither is there.
TEST_F(AskTest, EnterOnTheResultScreenClicksNothing) {
    Start("One *noun*.");
    Choose(Form1->Playgame1);
    Give({"cat"});
    ASSERT_EQ(ShownControls(), kResult);
    std::string filled = Form1->Memo1->Text();
    QTest::keyClick(Form1->Window(), Qt::Key_Return);
    EXPECT_EQ(Form1->Memo1->Text(), filled);
    EXPECT_EQ(ShownControls(), kResult);
}

struct MidwayRow {
    TMenuItem* TForm1::*Command;
    bool Abandons;
};
using MidwayCase = Named<MidwayRow>;

class MidwayTable : public AskTest, public ::testing::WithParamInterface<MidwayCase> {};

// A menu command after the first answer: the asked play ends and its three controls go (but for
// "&Purchase", which changes no control); the next play asks from its first star-word, and
// nothing of the one left shows in its story.
TEST_P(MidwayTable, AMenuCommandEndsTheAskedPlay) {
    const MidwayRow& row = GetParam();
    Start();
    Choose(Form1->Playgame1);
    Give({"zebra"});
    ExpectAskedFor("VERB");
    // Half an answer, which the next play must not find.
    TypeText(Form1->Edit1->LineEdit(), QStringLiteral("half"));
    Choose(Form1->*row.Command);
    if (!row.Abandons) {
        EXPECT_EQ(ShownControls(), kAsking);
        EXPECT_EQ(Form1->Label2->Caption(), "VERB");
        EXPECT_EQ(Form1->Edit1->Text(), "half");
        for (const char* word : {"", "home"}) Give({word});
        EXPECT_EQ(TextLines(Form1->Memo1->Text()),
                  (Lines{"The  ZEBRA  likes to  HALF .", "At the  HOME  it stays."}));
        return;
    }
    if (&(Form1->*row.Command) == &Form1->Playgame1) {
        // "&Random Story" is itself the next play.
        ExpectAskedFor("NOUN");
    } else {
        for (const char* name : {"Label2", "Edit1", "Button2"})
            EXPECT_FALSE(ControlNamed(*Form1, name)->Visible()) << name;
        if (Form2->Visible()) {
            Form2->Close();
            Form1->Window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
        }
        Choose(Form1->Playgame1);
        ExpectAskedFor("NOUN");
    }
    EXPECT_TRUE(TextLines(Form1->Memo2->Text()).empty());
    for (const char* word : {"cat", "run", "home"}) Give({word});
    EXPECT_EQ(ShownControls(), kResult);
    EXPECT_EQ(TextLines(Form1->Memo1->Text()),
              (Lines{"The  CAT  likes to  RUN .", "At the  HOME  it stays."}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ask, MidwayTable, ::testing::Values(
    MidwayCase{"Help", {&TForm1::Help1, true}},
    MidwayCase{"New", {&TForm1::Open1, true}},
    MidwayCase{"Open", {&TForm1::Open2, true}},
    MidwayCase{"WordList", {&TForm1::WordList1, true}},
    MidwayCase{"ListOfStories", {&TForm1::ChooseGame1, true}},
    MidwayCase{"RandomStory", {&TForm1::Playgame1, true}},
    MidwayCase{"Purchase", {&TForm1::Purchase1, false}}),
    CaseName());
// clang-format on

// "&Random Story" with the story list emptied meanwhile: the asked play still ends.
TEST_F(AskTest, RandomStoryWithNoStoriesEndsTheAskedPlayToo) {
    Start();
    Choose(Form1->Playgame1);
    Form2->ListBox1->Items().Clear();
    Choose(Form1->Playgame1);
    EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{"No stories currently"});
    EXPECT_EQ(ShownControls(), Controls{"Label1"});
}

// A word file that cannot be read ends the asked play at that star-word, as it ends any play.
TEST_F(AskTest, AFailedDrawEndsTheAskedPlay) {
    Start();
    Choose(Form1->Playgame1);
    // The probe opens the file; the load's open after it fails.
    int opens = 0;
    rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string& name) {
        return call == rtl::TFileCall::Open && name == "wordlist.0" && ++opens == 2 ? EIO : 0;
    });
    Give({""});
    rtl::SetFileFaultSeam({});
    EXPECT_EQ(dialogs->Errors(), std::vector<std::string>{"Cannot open file wordlist.0."});
    EXPECT_EQ(ShownControls(), Controls{"Label1"});
}

// Without asking a play never stops to ask: the controls stay hidden and the story is filled.
TEST_F(AskTest, WithoutAskingNothingIsAsked) {
    Start();
    AskForWords = false;
    Choose(Form1->Playgame1);
    EXPECT_EQ(ShownControls(), kResult);
    EXPECT_EQ(TextLines(Form1->Memo1->Text()),
              (Lines{"The  DOG  likes to  JUMP .", "At the  PARK  it stays."}));
    EXPECT_EQ(Form1->Edit1->LineEdit()->validator(), nullptr);
}

} // namespace

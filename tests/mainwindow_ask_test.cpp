// Asking for the words: every play shows each star-word in turn with an empty entry, the word typed
// there (or, left empty, one drawn) fills it on "&Next", and the story shows only once it is
// filled, on the result screen of any play. A menu command in the middle ends the asked play.

#include "tests/TestSupport.h"

#include "runtime/RunTime.h"
#include "store/StoryStore.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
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

// The question before a menu command ends an asked play.
const char* const kStopThisStory = "Stop this story? The words given so far will be lost.";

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
    // The player says to stop the story: the command goes on.
    dialogs->Answers.push_back(mrYes);
    Choose(Form1->*row.Command);
    EXPECT_EQ(dialogs->Texts(), row.Abandons ? std::vector<std::string>{kStopThisStory}
                                             : std::vector<std::string>{PurchaseMessage});
    dialogs->Clear();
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
    dialogs->Answers.push_back(mrYes);
    Choose(Form1->Playgame1);
    EXPECT_EQ(dialogs->Texts(), (std::vector<std::string>{kStopThisStory, "No stories currently"}));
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

// --- the party game: progress, turns, hints, Back, the question before a menu command, the marks

// What each question shows around the star-word: progress and turn, and the hint.
struct Question {
    std::string starWord, progress, hint;
    bool operator==(const Question&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Question& q) {
    return os << "{" << q.starWord << " | " << q.progress << " | " << q.hint << "}";
}
Question Asked() {
    return {Form1->Label2->Caption().str(), Form1->ProgressLabel->Caption().str(),
            Form1->HintLabel->Caption().str()};
}

const char* const kNounHint = "A person, place or thing. For example: dog.";
const char* const kVerbHint = "A doing word, something you can do. For example: jump.";
const char* const kPlaceHint = "Somewhere you can go. For example: park.";

struct ProgressRow {
    std::string Story;
    std::string Players;
    std::vector<Question> Questions;
};
using ProgressCase = Named<ProgressRow>;
class ProgressTable : public AskTest, public ::testing::WithParamInterface<ProgressCase> {};

// Each question says which star-word it is of how many, whose turn it is, and what the type
// wants; the last says "N of N", and a type twice in a row shows two different questions.
TEST_P(ProgressTable, EachQuestionSaysWhereThePlayIs) {
    const ProgressRow& row = GetParam();
    Start(row.Story);
    Form1->PlayersEdit->SetText(row.Players);
    Choose(Form1->Playgame1);
    std::vector<Question> asked;
    while (Form1->Button2->Visible() && asked.size() < 10) {
        asked.push_back(Asked());
        EXPECT_TRUE(Form1->ProgressLabel->Visible() && Form1->HintLabel->Visible());
        Give({"x"});
    }
    EXPECT_EQ(asked, row.Questions);
    for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_NE(asked[i], asked[i - 1]);
    EXPECT_EQ(ShownControls(), kResult);
    EXPECT_FALSE(Form1->ProgressLabel->Visible() || Form1->HintLabel->Visible() ||
                 Form1->BackButton->Visible());
}

const char* const kNotInList = "Not in your word list: an empty answer gives UNKNOWN.";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ask, ProgressTable, ::testing::Values(
    ProgressCase{"ThreeStarWords", {kStory, "", {
        {"NOUN", "Word 1 of 3", kNounHint}, {"VERB", "Word 2 of 3", kVerbHint}, {"PLACE", "Word 3 of 3", kPlaceHint}}}},
    ProgressCase{"PlayersInTurn", {kStory, " Ann, Bob ", {
        {"NOUN", "Ann, word 1 of 3", kNounHint}, {"VERB", "Bob, word 2 of 3", kVerbHint},
        {"PLACE", "Ann, word 3 of 3", kPlaceHint}}}},
    ProgressCase{"ATypeTwiceInARow", {"*verb* and *verb*", "", {
        {"VERB", "Word 1 of 2", kVerbHint}, {"VERB", "Word 2 of 2", kVerbHint}}}},
    ProgressCase{"AnOpenStarAtTheEnd", {"A *noun* and *verb", "", {
        {"NOUN", "Word 1 of 2", kNounHint}, {"VERB", "Word 2 of 2", kVerbHint}}}},
    ProgressCase{"AnEmptyStarWordAndATypeNotInTheList", {"a ** b *colour*", "Ann", {
        {"", "Ann, word 1 of 2", kNotInList},
        {"COLOUR", "Ann, word 2 of 2", "A colour, like red or green. Not in your word list: an empty answer gives UNKNOWN."}}}}),
    CaseName());
// clang-format on

// The count follows the fill's own rules over the story as the box lays it out: every sample
// story is asked as many times as its last question says.
TEST_F(AskTest, TheLastQuestionOfEverySampleSaysNOfN) {
    for (const char* sample : {"SAMPLEA", "SAMPLEB", "SAMPLEC"}) {
        SCOPED_TRACE(sample);
        std::ifstream in(std::string(QUAZZLE_SOURCE_SAMPLES_DIR) + "/" + sample + ".DAT", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        dir->Write(std::string(sample) + ".DAT", bytes.str());
    }
    Start();
    for (const char* sample : {"SAMPLEA", "SAMPLEB", "SAMPLEC"}) {
        SCOPED_TRACE(sample);
        LoadStory(*Form1->Memo1, sample);
        Form1->PlayStory(ShortString(std::string(sample) + ".DAT"));
        int asked = 0;
        std::string last;
        while (Form1->Button2->Visible() && asked < 100) {
            ++asked;
            last = Form1->ProgressLabel->Caption().str();
            Give({""});
        }
        EXPECT_GT(asked, 5);
        EXPECT_EQ(last, "Word " + std::to_string(asked) + " of " + std::to_string(asked));
    }
}

// A type of the user's own shows words of its file; the word file is only read.
TEST_F(AskTest, TheHintOfAUsersTypeShowsWordsOfItsFile) {
    dir->Write("wordtype.w", "fruit\r\n");
    dir->Write("wordlist.0", "pear\r\n\r\napple\r\nfig\r\nplum\r\n");
    dir->Write("TEST.DAT", "A *fruit*.");
    StartProgram();
    AskForWords = true;
    auto before = Snapshot(dir->Path());
    auto draws = rtl::RandomDraws();
    Choose(Form1->Playgame1);
    EXPECT_EQ(Form1->HintLabel->Caption(), "Your own word type. For example: pear, apple, fig.");
    EXPECT_EQ(rtl::RandomDraws(), draws) << "a hint draws nothing";
    EXPECT_EQ(Snapshot(dir->Path()), before);
}

struct BackRow {
    std::string Story;
    // Each step: an answer typed over the entry and sent, "<enter>" for the entry sent as it
    // stands, or "<back>"; the entry as each question shows it.
    std::vector<std::string> Steps;
    std::vector<std::string> Entries;
    Lines Filled;
    unsigned Draws;
};
using BackCase = Named<BackRow>;
class BackTable : public AskTest, public ::testing::WithParamInterface<BackCase> {};

// "&Back" returns to the question before with its answer in the entry; the answers after it stay
// as the defaults of their questions, and a word drawn before stays for an empty entry. The story
// is the one the answers make: a play that draws exactly those words.
TEST_P(BackTable, BackKeepsTheAnswersAndTheStoryIsTheirs) {
    const BackRow& row = GetParam();
    Start(row.Story);
    auto draws = rtl::RandomDraws();
    Choose(Form1->Playgame1);
    std::vector<std::string> entries;
    for (const std::string& step : row.Steps) {
        ASSERT_TRUE(Form1->Button2->Visible());
        entries.push_back(Form1->Edit1->Text().str());
        EXPECT_EQ(Form1->BackButton->Visible(),
                  Form1->ProgressLabel->Caption().view().find(" 1 of ") == std::string::npos);
        if (step == "<back>") {
            QTest::mouseClick(Form1->BackButton->Button(), Qt::LeftButton);
            continue;
        }
        if (step == "<enter>") {
            Give({""});
            continue;
        }
        Form1->Edit1->LineEdit()->selectAll();
        if (step.empty()) QTest::keyClick(Form1->Edit1->LineEdit(), Qt::Key_Delete);
        Give({QString::fromStdString(step)});
    }
    EXPECT_EQ(entries, row.Entries);
    ASSERT_EQ(ShownControls(), kResult);
    EXPECT_EQ(TextLines(Form1->Memo1->Text()), row.Filled);
    EXPECT_EQ(rtl::RandomDraws() - draws, row.Draws);
    EXPECT_TRUE(dialogs->Calls.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ask, BackTable, ::testing::Values(
    BackCase{"ToTheFirstQuestion", {kStory,
        {"cat", "<back>", "cow", "run", "home"},
        {"", "", "cat", "", ""},
        {"The  COW  likes to  RUN .", "At the  HOME  it stays."}, 0}},
    BackCase{"BackThenForwardWithNewAnswers", {kStory,
        {"cat", "run", "<back>", "<back>", "", "fly", "home"},
        {"", "", "", "run", "cat", "run", ""},
        {"The  DOG  likes to  FLY .", "At the  HOME  it stays."}, 1}},
    // The question gone back over kept its drawn word for an empty entry: no second draw.
    BackCase{"ADrawnWordIsKept", {kStory,
        {"", "run", "<back>", "<back>", "", "<enter>", "home"},
        {"", "", "", "run", "", "run", ""},
        {"The  DOG  likes to  RUN .", "At the  HOME  it stays."}, 1}},
    // The questions before the one gone back to keep their words, a drawn one included.
    BackCase{"TheWordsBeforeStay", {kStory,
        {"", "run", "<back>", "<enter>", "home"},
        {"", "", "", "run", ""},
        {"The  DOG  likes to  RUN .", "At the  HOME  it stays."}, 1}},
    BackCase{"OverTheOpenStarAtTheEnd", {"A *noun* and *verb",
        {"cat", "<back>", "cow", "sing"},
        {"", "", "cat", ""},
        {"A  COW  and  SING "}, 0}}),
    CaseName());
// clang-format on

// Back with an answer typed but not sent keeps it for when the players come forward again.
TEST_F(AskTest, BackKeepsTheEntryOfTheQuestionLeft) {
    Start();
    Choose(Form1->Playgame1);
    Give({"cat"});
    TypeText(Form1->Edit1->LineEdit(), QStringLiteral("half"));
    QTest::mouseClick(Form1->BackButton->Button(), Qt::LeftButton);
    EXPECT_EQ(Asked(), (Question{"NOUN", "Word 1 of 3", kNounHint}));
    EXPECT_EQ(Form1->Edit1->Text(), "cat");
    EXPECT_FALSE(Form1->BackButton->Visible());
    EXPECT_EQ(QApplication::focusWidget(), Form1->Edit1->Widget());
    EXPECT_TRUE(TextLines(Form1->Memo2->Text()).empty());
    QTest::keyClick(Form1->Edit1->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(Form1->Edit1->Text(), "half");
}

struct ConfirmRow {
    TMenuItem* TForm1::*Command;
    TModalResult Answer; // mrNone: no answer is recorded, the box closed without one
    bool Asks, Stops;
};
using ConfirmCase = Named<ConfirmRow>;
class ConfirmTable : public AskTest, public ::testing::WithParamInterface<ConfirmCase> {};

// A menu command in the middle of an asked play first asks whether to stop the story: "&Yes"
// goes on with the command; "&No", Escape or a box closed without a choice keeps the play as
// it was, its entry included. "&Purchase" asks nothing and goes on as ever.
TEST_P(ConfirmTable, AMenuCommandAsksFirst) {
    const ConfirmRow& row = GetParam();
    Start();
    Choose(Form1->Playgame1);
    Give({"zebra"});
    TypeText(Form1->Edit1->LineEdit(), QStringLiteral("half"));
    if (row.Answer != mrNone) dialogs->Answers.push_back(row.Answer);
    Choose(Form1->*row.Command);
    ASSERT_FALSE(dialogs->Calls.empty());
    const TDialogCall& first = dialogs->Calls.front();
    EXPECT_EQ(first.Kind == TDialogKind::Confirm, row.Asks);
    if (row.Asks) {
        EXPECT_EQ(first.Text, kStopThisStory);
        // An Enter meant for the entry keeps the play.
        EXPECT_TRUE(first.NoByDefault);
    }
    EXPECT_EQ(Form1->Button2->Visible(), !row.Stops);
    EXPECT_EQ(Form1->ProgressLabel->Visible(), !row.Stops);
    if (row.Stops) return;
    EXPECT_EQ(Asked(), (Question{"VERB", "Word 2 of 3", kVerbHint}));
    EXPECT_EQ(Form1->Edit1->Text(), "half");
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
    EXPECT_FALSE(Form2->Visible());
    for (const char* word : {"", "home"}) Give({word});
    EXPECT_EQ(TextLines(Form1->Memo1->Text()),
              (Lines{"The  ZEBRA  likes to  HALF .", "At the  HOME  it stays."}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ask, ConfirmTable, ::testing::Values(
    ConfirmCase{"YesStops", {&TForm1::ChooseGame1, mrYes, true, true}},
    ConfirmCase{"YesToHelp", {&TForm1::Help1, mrYes, true, true}},
    ConfirmCase{"NoKeepsThePlay", {&TForm1::ChooseGame1, mrNo, true, false}},
    ConfirmCase{"NoToRandomStory", {&TForm1::Playgame1, mrNo, true, false}},
    ConfirmCase{"NoToExit", {&TForm1::Exit1, mrNo, true, false}},
    ConfirmCase{"EscapeKeepsThePlay", {&TForm1::WordList1, mrNone, true, false}},
    ConfirmCase{"PurchaseAsksNothing", {&TForm1::Purchase1, mrNone, false, false}}),
    CaseName());
// clang-format on

// Before a play and after it a menu command asks nothing.
TEST_F(AskTest, OutsideAnAskedPlayNothingIsAsked) {
    Start("One *noun*.");
    Choose(Form1->Help1);
    Choose(Form1->Playgame1);
    Give({"cat"});
    ASSERT_EQ(ShownControls(), kResult);
    Choose(Form1->Help1);
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_TRUE(Form1->helpmemo->Visible());
}

struct MarksRow {
    std::string Story, Players;
    std::vector<std::string> Answers;
    std::vector<TMarkedRange> Marks;
};
using MarksCase = Named<MarksRow>;
class MarksTable : public AskTest, public ::testing::WithParamInterface<MarksCase> {};

// The result of an asked play marks each word typed and each word drawn, the player named in the
// tooltip; the text, what copy gives and the collected lines are those of a play that drew the
// same words.
TEST_P(MarksTable, TheResultMarksThePlayersWords) {
    const MarksRow& row = GetParam();
    Start(row.Story);
    Form1->PlayersEdit->SetText(row.Players);
    Choose(Form1->Playgame1);
    for (const std::string& answer : row.Answers) Give({QString::fromStdString(answer)});
    ASSERT_EQ(ShownControls(), kResult);
    EXPECT_EQ(Form1->Memo1->MarkedRanges(), row.Marks);
    std::string asked = Form1->Memo1->Text();
    std::string collected = Form1->Memo2->Text();
    Form1->Memo1->Editor()->selectAll();
    Form1->Memo1->Editor()->copy();
    QString copied = QApplication::clipboard()->text();

    // The same words, drawn.
    std::vector<std::string> words;
    for (const TMarkedRange& mark : row.Marks) {
        QTextBlock block = Form1->Memo1->Editor()->document()->findBlockByNumber(mark.Line);
        words.push_back(block.text().mid(mark.Start, mark.Length).toStdString());
    }
    const char* files[] = {"wordlist.0", "wordlist.1", "wordlist.2"};
    for (std::size_t i = 0; i < words.size() && i < 3; ++i) dir->Write(files[i], words[i] + "\r\n");
    AskForWords = false;
    Choose(Form1->Help1);
    Choose(Form1->Playgame1);
    EXPECT_EQ(Form1->Memo1->Text(), asked);
    EXPECT_EQ(Form1->Memo2->Text(), collected);
    EXPECT_TRUE(Form1->Memo1->MarkedRanges().empty());
    Form1->Memo1->Editor()->selectAll();
    Form1->Memo1->Editor()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), copied);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ask, MarksTable, ::testing::Values(
    MarksCase{"TypedAndDrawnInTurn", {kStory, "Ann,Bob", {"Zebra", "", "big park"}, {
        {0, 5, 5, TMarkKind::Typed, "Ann"}, {0, 22, 4, TMarkKind::Drawn, "Drawn for Bob"},
        {1, 8, 8, TMarkKind::Typed, "Ann"}}}},
    MarksCase{"WithoutPlayers", {kStory, "", {"", "run", ""}, {
        {0, 5, 3, TMarkKind::Drawn, "Drawn"}, {0, 20, 3, TMarkKind::Typed, ""},
        {1, 8, 4, TMarkKind::Drawn, "Drawn"}}}},
    MarksCase{"TheOpenStarAtTheEnd", {"A *noun* and *verb", "Ann", {"cat", "sing"}, {
        {0, 3, 3, TMarkKind::Typed, "Ann"}, {0, 13, 4, TMarkKind::Typed, "Ann"}}}}),
    CaseName());
// clang-format on

// A word the full output line cuts is marked as far as it shows; a word that finds the line full
// has nothing to mark.
TEST_F(AskTest, AWordTheLineCutsIsMarkedAsFarAsItShows) {
    Start();
    Choose(Form1->Playgame1);
    for (const char* word : {"a", "b"}) Give({word});
    Give({QString::fromStdString(kLong)});
    ASSERT_EQ(ShownControls(), kResult);
    EXPECT_EQ(Form1->Memo1->MarkedRanges(), (std::vector<TMarkedRange>{{0, 5, 1, TMarkKind::Typed, ""},
                                                                       {0, 18, 1, TMarkKind::Typed, ""},
                                                                       {1, 8, 247, TMarkKind::Typed, ""}}));
}

// The start screen says that the players give the words, and takes their names; only in
// asking mode, and only on the start screen.
TEST_F(AskTest, TheStartScreenSaysThePlayersGiveTheWords) {
    dir->Write("TEST.DAT", kStory);
    AskForWords = true;
    StartProgram();
    EXPECT_TRUE(Form1->StartLineLabel->Visible());
    EXPECT_EQ(Form1->StartLineLabel->Caption(),
              "Players give the words: choose Random Story or a story from the List of Stories");
    EXPECT_TRUE(Form1->PlayersEdit->Visible() && Form1->PlayersLabel->Visible());
    EXPECT_EQ(ReadName(Form1->PlayersEdit), "Players");
    // Enter in the names' box starts nothing.
    Form1->PlayersEdit->LineEdit()->setFocus();
    TypeText(Form1->PlayersEdit->LineEdit(), QStringLiteral("Ann,Bob"));
    QTest::keyClick(Form1->PlayersEdit->LineEdit(), Qt::Key_Return);
    EXPECT_FALSE(Form1->Button2->Visible());
    for (TMenuItem* TForm1::*command : {&TForm1::WordList1, &TForm1::Open1, &TForm1::ChooseGame1}) {
        Choose(Form1->Help1);
        EXPECT_TRUE(Form1->StartLineLabel->Visible());
        if (Form2->Visible()) Form2->Close();
        Choose(Form1->*command);
        EXPECT_FALSE(Form1->StartLineLabel->Visible() || Form1->PlayersLabel->Visible() ||
                     Form1->PlayersEdit->Visible());
        if (Form2->Visible()) Form2->Close();
    }
    Choose(Form1->Playgame1);
    EXPECT_FALSE(Form1->StartLineLabel->Visible());
    EXPECT_EQ(Form1->ProgressLabel->Caption(), "Ann, word 1 of 3");
}

TEST_F(AskTest, WithoutAskingTheStartScreenIsAsEver) {
    dir->Write("TEST.DAT", kStory);
    AskForWords = false;
    StartProgram();
    for (TControl* control :
         std::initializer_list<TControl*>{Form1->ProgressLabel, Form1->HintLabel, Form1->BackButton,
                                          Form1->StartLineLabel, Form1->PlayersLabel, Form1->PlayersEdit})
        EXPECT_FALSE(control->Visible());
}

struct LongTypeRow {
    std::string Type;
    bool Whole; // short enough to be whole in the room
};
using LongTypeCase = Named<LongTypeRow>;
class LongTypeTable : public AskTest, public ::testing::WithParamInterface<LongTypeCase> {};

// A long type keeps to the band's part left of the entry, whole where it can be; the band, the
// entry and the button stay where they are, and a short type next has the band's font again.
TEST_P(LongTypeTable, FitsItsBand) {
    const std::string& type = GetParam().Type;
    Start("A *" + type + "* and *noun*.");
    Choose(Form1->Playgame1);
    QApplication::processEvents();
    ASSERT_EQ(Form1->Label2->Caption().str(), type);
    QLabel* band = Form1->Label2->Label();
    EXPECT_EQ(band->geometry(), QRect(53, 143, 404, 34));
    EXPECT_EQ(Form1->Edit1->Widget()->geometry(), QRect(137, 155, 192, 24));
    EXPECT_EQ(Form1->Button2->Widget()->geometry(), QRect(265, 79, 89, 33));
    // The room the text is laid out in ends left of the entry.
    EXPECT_LE(band->x() + band->contentsRect().right(), Form1->Edit1->Left());
    if (GetParam().Whole) {
        EXPECT_TRUE(LabelTextFits(band));
    }
    Give({"x"});
    EXPECT_EQ(Form1->Label2->Caption(), "NOUN");
    EXPECT_EQ(band->font().pixelSize(), 13);
    EXPECT_EQ(band->font().stretch(), QFont().stretch());
    EXPECT_TRUE(LabelTextFits(band));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ask, LongTypeTable, ::testing::Values(
    LongTypeCase{"Short", {"NOUN", true}},
    LongTypeCase{"ThreeWords", {"FAVOURITE CARTOON CHARACTER", true}},
    LongTypeCase{"OneLongWord", {"SUPERCALIFRAGILISTIC", true}},
    LongTypeCase{"TooLongForAnyFont", {std::string(30, 'W'), false}}),
    CaseName());
// clang-format on

// The new controls are named and in the tab order; Tab from the entry reaches "&Back".
TEST_F(AskTest, BackIsNamedAndInTheTabOrder) {
    Start();
    Choose(Form1->Playgame1);
    Give({"cat"});
    EXPECT_EQ(ReadName(Form1->BackButton), "Back");
    // The hint reads as its text.
    EXPECT_EQ(ReadName(Form1->HintLabel), kVerbHint);
    QWidget* w = Form1->Edit1->LineEdit();
    bool reached = false;
    for (int i = 0; i < 40 && !reached; ++i) {
        w = w->nextInFocusChain();
        reached = w == Form1->BackButton->Widget();
    }
    EXPECT_TRUE(reached);
    QTest::keyClick(Form1->Edit1->LineEdit(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form1->BackButton->Widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(Form1->Label2->Caption(), "NOUN");
}

} // namespace

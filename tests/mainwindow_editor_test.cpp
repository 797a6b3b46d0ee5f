// The story editor on the main window ("&New", "&Save Story", "&Cancel edit") and the name dialog
// that asks for a new story's name: its layout, its "O&k" and "&Cancel", and how it closes itself.

#include "tests/TestSupport.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

const char* const kZoo = "A *noun* sat.";
const Items kUsed{"Name already used\r\nTry another name"};

// Clicks a button the way the user does: an error it raises goes to the error box.
void Press(TButton* button) {
    DispatchEvent([button] { button->Click(); });
}

void Choose(TMenuItem* item) {
    item->Action()->trigger();
}

Items Listed() {
    return Form2->ListBox1->Items().GetAll();
}

// The files of the working directory, sorted.
Items Files(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    return {names.begin(), names.end()};
}

const Items kBareScreen{"Label1"};
const Items kNewEditor{"Label1", "Memo1", "Button1", "Button4", "ComboBox1"};
// The editor without its word type box: under the name dialog, or after a save that failed.
const Items kEditorWithoutTypeBox{"Label1", "Memo1", "Button1", "Button4"};

class StoryEditor : public ProgramTest {
protected:
    // The program with ZOO stored; more files may be written first.
    void Start() {
        dir->Write("ZOO.DAT", kZoo);
        StartProgram();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
    }

    // "&New", the text typed, "&Save Story": the name dialog is open.
    void NewStoryUpToTheDialog(const std::string& text) {
        Choose(Form1->Open1);
        Form1->Memo1->SetText(text);
        Press(Form1->Button1);
        ASSERT_TRUE(Form3->Visible());
        ASSERT_TRUE(Form3->Active());
    }

    // "&Open" and "&Edit Story" on a listed story.
    void OpenForEditing(const std::string& name) {
        Choose(Form1->Open2);
        ASSERT_TRUE(Form2->Visible());
        Form2->ListBox1->SetItemIndex(Form2->ListBox1->Items().IndexOf(name));
        Press(Form2->Button2);
        ASSERT_FALSE(Form2->Visible());
        ASSERT_EQ(Form1->Label1->Caption().str(), "Quazzle " + name);
    }

    void TypeName(const char* typed) {
        Form3->Edit1->Clear();
        QTest::keyClicks(Form3->Edit1->Widget(), typed);
    }

    static void ClickMainWindow() { QTest::mouseClick(Form1->Client(), Qt::LeftButton, {}, QPoint(5, 5)); }

    // Lets the window system deliver its queued news, long enough for it to settle.
    static void Settle() { QTest::qWait(400); }
};

// --- the name dialog as designed

struct DialogRow {
    const char* name;
    TControl* control;
    int left, top, width, height;
    const char* text;
    int tabOrder; // -1: takes no focus
};

std::string TextOf(TControl* control) {
    if (auto* c = dynamic_cast<TLabel*>(control)) return c->Caption().str();
    if (auto* c = dynamic_cast<TButton*>(control)) return c->Caption().str();
    if (auto* c = dynamic_cast<TEdit*>(control)) return c->Text().str();
    return {};
}

TEST_F(StoryEditor, NameDialogAsDesigned) {
    StartProgram(false);
    // clang-format off
    const DialogRow layout[] = {
    //   name       control          left top  wid  hgt  text                                  tab
        {"Label1",  Form3->Label1,    13, 24, 206,  16, "Name for story: 8 or less letters",  -1},
        {"Edit1",   Form3->Edit1,     65, 54, 121,  24, "",                                     0},
        {"Button1", Form3->Button1,  233, 10,  89,  33, "O&k",                                  1},
        {"Button2", Form3->Button2,  233, 58,  89,  33, "&Cancel",                              2},
    };
    // clang-format on
    QWidget* window = Form3->Window();
    for (const DialogRow& row : layout) {
        SCOPED_TRACE(row.name);
        QWidget* w = row.control->Widget();
        EXPECT_EQ(w->parentWidget(), Form3->Client());
        EXPECT_EQ(QRect(row.control->Left(), row.control->Top(), row.control->Width(), row.control->Height()),
                  QRect(row.left, row.top, row.width, row.height));
        EXPECT_EQ(TextOf(row.control), row.text);
        EXPECT_TRUE(row.control->Visible());
        // The window's font; the label's may be condensed to keep its caption in its box.
        EXPECT_EQ(w->font().families(), window->font().families());
        EXPECT_EQ(w->font().pixelSize(), 13);
        EXPECT_EQ(w->font().weight(), window->font().weight());
        EXPECT_EQ(w->palette().color(QPalette::WindowText), window->palette().color(QPalette::WindowText));
        EXPECT_FALSE(w->autoFillBackground()) << "no colour of its own";
        if (row.tabOrder < 0) {
            EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
        } else {
            EXPECT_NE(w->focusPolicy(), Qt::NoFocus);
        }
    }
    // Tab order: from the window, Edit1, Button1, Button2.
    Items reached;
    QWidget* w = window;
    do {
        for (const DialogRow& row : layout)
            if (row.tabOrder >= 0 && row.control->Widget() == w) reached.push_back(row.name);
        w = w->nextInFocusChain();
    } while (w && w != window);
    EXPECT_EQ(reached, (Items{"Edit1", "Button1", "Button2"}));

    EXPECT_EQ(Form3->Edit1->MaxLength(), 11);
    for (TButton* button : {Form3->Button1, Form3->Button2}) {
        EXPECT_FALSE(button->Default());
        EXPECT_FALSE(button->Cancel());
        EXPECT_FALSE(button->Button()->isDefault());
        EXPECT_FALSE(button->Button()->autoDefault());
    }

    // The window: a sizeable frame at 113, 213, 354 x 144 outside, "System" 13.
    EXPECT_EQ(Form3->Caption(), "Game Name");
    EXPECT_EQ(window->pos(), QPoint(113, 213));
    EXPECT_EQ(window->width() + TForm::FrameWidth, 354);
    EXPECT_EQ(window->height() + TForm::FrameHeight, 144);
    EXPECT_NE(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_EQ(window->font().pixelSize(), 13);
    EXPECT_EQ(window->font().family(), Form1->Window()->font().family());
    EXPECT_EQ(Form3->Color(), clDefault);
    EXPECT_FALSE(Form3->Visible());

    // Once shown, the caption fits its box on one line, clear of "O&k".
    auto* label = qobject_cast<QLabel*>(Form3->Label1->Widget());
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->wordWrap());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), 206);
    EXPECT_GE(label->font().stretch(), 70);
    EXPECT_LT(label->font().stretch(), 100);
}

TEST_F(StoryEditor, EnterAndEscapeInTheNameDialogDoNothing) {
    Start();
    NewStoryUpToTheDialog("A story.");
    TypeName("frog");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(Form3->Edit1->Widget(), key);
        EXPECT_TRUE(Form3->Visible());
        EXPECT_EQ(Form3->Edit1->Text(), "frog");
    }
    EXPECT_EQ(Listed(), Items{"ZOO"});
    EXPECT_EQ(Files(*dir), Items{"ZOO.DAT"});
    EXPECT_TRUE(dialogs->Calls.empty());
}

// --- what each editor event does to the main window

enum Event { Save, CancelEdit, ClickOnMainWindow, Ok, Cancel, CloseBox };

struct EventCase : NamedCase {
    Event event;
    int newStory;
    const char* text;    // in Memo1 before the event
    Items hidden;        // the controls it hides; every other one stays as it was
    const char* caption; // Label1 afterwards; nullptr: it stays
    Items messages;
    bool dialogOpen;
    std::map<std::string, std::string> files; // the working directory afterwards
};

// "&Save Story" hides the word type box, then the name dialog's closing hides the rest of the editor.
const Items kClosesTheEditor{"ComboBox1", "Memo1", "Button1", "Button4"};
// "&Cancel edit", or "&Save Story" of a stored story.
const Items kLeavesTheEditor{"ComboBox1", "Button1", "helpmemo", "Button4", "Memo1"};

class EditorEvents : public StoryEditor, public ::testing::WithParamInterface<EventCase> {
protected:
    // Every control shown, the word type box at a place no command gives, so that a control an
    // event leaves alone can be told from one it hides. The story open is ZOO, or a new one.
    static void EverythingShown(const EventCase& c) {
        for (const char* name : kMainControls) ControlNamed(*Form1, name)->Show();
        Form1->Label1->SetCaption("Quazzle ZOO");
        Form1->ComboBox1->SetLeft(3);
        Form1->ComboBox1->SetTop(4);
        Form1->Memo1->SetText(c.text);
        NewStory = c.newStory;
        Form2->ListBox1->SetItemIndex(0);
    }

    void RunEvent(Event event) {
        if (event == CancelEdit) {
            Press(Form1->Button4);
            return;
        }
        Press(Form1->Button1);
        switch (event) {
        case ClickOnMainWindow:
            ClickMainWindow();
            break;
        case Ok:
            TypeName("frog");
            Press(Form3->Button1);
            break;
        case Cancel:
            Press(Form3->Button2);
            break;
        case CloseBox:
            Form3->Window()->close();
            break;
        default:
            break;
        }
    }
};

TEST_P(EditorEvents, ChangeExactlyTheirControls) {
    const EventCase& c = GetParam();
    Start();
    EverythingShown(c);
    RunEvent(c.event);

    Items expected;
    for (const char* name : kMainControls)
        if (std::find(c.hidden.begin(), c.hidden.end(), name) == c.hidden.end()) expected.push_back(name);
    EXPECT_EQ(ShownControls(), expected);
    EXPECT_EQ(Form1->Label1->Caption(), c.caption ? c.caption : "Quazzle ZOO");
    EXPECT_EQ(QPoint(Form1->ComboBox1->Left(), Form1->ComboBox1->Top()), QPoint(3, 4));
    EXPECT_EQ(Form1->Memo1->Text(), c.text) << "the text stays, also in a hidden box";
    EXPECT_EQ(NewStory, c.newStory);
    EXPECT_EQ(dialogs->Texts(), c.messages);
    EXPECT_EQ(Form3->Visible(), c.dialogOpen);
    EXPECT_EQ(Form3->Active(), c.dialogOpen);
    EXPECT_EQ(Form1->Active(), !c.dialogOpen);
    Items names;
    for (const auto& [name, bytes] : c.files) {
        names.push_back(name);
        EXPECT_EQ(dir->Read(name), bytes) << name;
    }
    EXPECT_EQ(Files(*dir), names);
}

const std::map<std::string, std::string> kOnlyZoo{{"ZOO.DAT", kZoo}};

const Items kTypeBox{"ComboBox1"};
const Items kNoText{"No text entered"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Events, EditorEvents, ::testing::Values(
//            title                            event              new text   hidden            caption    messages dialog files
    EventCase{"SaveEmptyNewStory",             Save,              1, "",    kTypeBox,         nullptr,   kNoText, false, kOnlyZoo},
    EventCase{"SaveEmptyStoredStory",          Save,              0, "",    kTypeBox,         nullptr,   kNoText, false, kOnlyZoo},
    EventCase{"SaveNewStoryAsksForAName",      Save,              1, "new", kTypeBox,         nullptr,   {},      true,  kOnlyZoo},
    EventCase{"SaveStoredStory",               Save,              0, "new", kLeavesTheEditor, nullptr,   {},      false, {{"ZOO.DAT", "new"}}},
    EventCase{"CancelEditOfANewStory",         CancelEdit,        1, "new", kLeavesTheEditor, "Quazzle", {},      false, kOnlyZoo},
    EventCase{"CancelEditOfAStoredStory",      CancelEdit,        0, "new", kLeavesTheEditor, "Quazzle", {},      false, kOnlyZoo},
    EventCase{"ClickOnTheMainWindow",          ClickOnMainWindow, 1, "new", kClosesTheEditor, nullptr,   {},      false, kOnlyZoo},
    EventCase{"NameAccepted",                  Ok,                1, "new", kClosesTheEditor, nullptr,   {},      false, {{"FROG.DAT", "new"}, {"ZOO.DAT", kZoo}}},
    EventCase{"NameDialogCancelled",           Cancel,            1, "new", kClosesTheEditor, nullptr,   {},      false, kOnlyZoo},
    EventCase{"NameDialogClosedByItsCloseBox", CloseBox,          1, "new", kClosesTheEditor, nullptr,   {},      false, kOnlyZoo}),
    CaseName());
// clang-format on

// --- saving

struct SaveCase : NamedCase {
    std::string text;
    std::string bytes;
};

class EditorSaves : public StoryEditor, public ::testing::WithParamInterface<SaveCase> {};

// The whole text byte for byte, CR LF between lines, nothing added; a stored story and a new one alike.
TEST_P(EditorSaves, WriteTheWholeText) {
    const SaveCase& c = GetParam();
    Start();
    OpenForEditing("ZOO");
    Form1->Memo1->SetText(c.text);
    Press(Form1->Button1);
    EXPECT_EQ(dir->Read("ZOO.DAT"), c.bytes);

    NewStoryUpToTheDialog(c.text);
    TypeName("frog");
    Press(Form3->Button1);
    EXPECT_EQ(dir->Read("FROG.DAT"), c.bytes);
    EXPECT_EQ(Listed(), (Items{"FROG", "ZOO"}));
    EXPECT_TRUE(dialogs->Calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EditorSaves,
    ::testing::Values(SaveCase{"TwoLines", "a\r\nb", "a\r\nb"},
                      SaveCase{"FinalBreakKept", "a\r\nb\r\n", "a\r\nb\r\n"},
                      SaveCase{"OnlyALineBreak", "\r\n", "\r\n"},
                      SaveCase{"BlankLinesAndBlanks", "  a \r\n\r\n\r\n b", "  a \r\n\r\n\r\n b"},
                      SaveCase{"LoneBreaksAsCrLf", "a\nb\rc", "a\r\nb\r\nc"},
                      // Wrapped on screen, one line in the file.
                      SaveCase{"LongLine", std::string(300, 'w') + " *noun*",
                               std::string(300, 'w') + " *noun*"},
                      SaveCase{"AnsiBytes", "caf\xE9 \x80\t*noun*", "caf\xE9 \x80\t*noun*"}),
    CaseName());

TEST_F(StoryEditor, TypedStoryIsStoredThenEditedAgain) {
    Start();
    Choose(Form1->Open1);
    QWidget* memo = Form1->Memo1->Editor();
    QTest::keyClicks(memo, "One *noun*");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "two");
    Press(Form1->Button1);
    ASSERT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Edit1->Text(), "");
    EXPECT_EQ(Form3->Window()->focusWidget(), Form3->Edit1->Widget());
    QTest::keyClicks(Form3->Edit1->Widget(), "Frog");
    QTest::mouseClick(Form3->Button1->Widget(), Qt::LeftButton);

    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(Listed(), (Items{"FROG", "ZOO"}));
    EXPECT_EQ(dir->Read("FROG.DAT"), "One *noun*\r\ntwo");
    EXPECT_EQ(ShownControls(), kBareScreen);
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");

    // Opened again, changed and saved under its own name, without a question.
    OpenForEditing("FROG");
    EXPECT_EQ(Form1->Memo1->Text(), "One *noun*\r\ntwo");
    EXPECT_EQ(NewStory, 0);
    QPlainTextEdit* editor = Form1->Memo1->Editor();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor, Qt::Key_Return);
    Press(Form1->Button1);
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(dir->Read("FROG.DAT"), "One *noun*\r\ntwo\r\n");
    EXPECT_EQ(ShownControls(), kBareScreen);
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle FROG");
    EXPECT_EQ(Files(*dir), (Items{"FROG.DAT", "ZOO.DAT"}));
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(StoryEditor, SampleStoryIsWrittenBackUnchangedAndKeepsItsNotice) {
    dir->Write("SAMPLEA.DAT", "A *noun* ran.\nThe end.");
    Start();
    OpenForEditing("SAMPLEA");
    EXPECT_TRUE(Form1->Memo1->ReadOnly());
    QTest::keyClicks(Form1->Memo1->Editor(), "xyz");
    Press(Form1->Button1);
    EXPECT_EQ(dir->Read("SAMPLEA.DAT"), "A *noun* ran.\r\nThe end.");
    EXPECT_EQ(ShownControls(), (Items{"Label1", "Label5"}));
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle SAMPLEA");

    OpenForEditing("SAMPLEA");
    Press(Form1->Button4);
    EXPECT_EQ(ShownControls(), (Items{"Label1", "Label5"}));
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
}

// --- writes that fail

struct FailCase : NamedCase {
    bool fullDisk;
    std::function<void(const TempDir&)> arrange, undo; // around the failing save
    const char* error;
};

class FailedSaves : public StoryEditor, public ::testing::WithParamInterface<FailCase> {};

// The old file stays whole, and the editor stays open with the text, to be saved again.
TEST_P(FailedSaves, KeepTheOldFileAndTheEditor) {
    const FailCase& c = GetParam();
    const std::string changed = "a changed story, far longer than the disk has room for";
    Start();
    OpenForEditing("ZOO");
    Form1->Memo1->SetText(changed);
    if (c.arrange) c.arrange(*dir);
    {
        std::optional<FileSizeLimit> full;
        if (c.fullDisk) full.emplace(8);
        Press(Form1->Button1);
    }
    EXPECT_EQ(dialogs->Errors(), Items{c.error});
    EXPECT_EQ(dir->Read("ZOO.DAT"), kZoo);
    EXPECT_EQ(Files(*dir), Items{"ZOO.DAT"});
    EXPECT_EQ(ShownControls(), kEditorWithoutTypeBox);
    EXPECT_EQ(Form1->Memo1->Text(), changed);
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle ZOO");

    if (c.undo) c.undo(*dir);
    dialogs->Clear();
    Press(Form1->Button1);
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_EQ(dir->Read("ZOO.DAT"), changed);
    EXPECT_EQ(ShownControls(), kBareScreen);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedSaves,
    ::testing::Values(FailCase{"FullDisk", true, nullptr, nullptr, "Stream write error."},
                      FailCase{"ReadOnlyFile", false, [](const TempDir& d) { d.SetMode("ZOO.DAT", 0444); },
                               [](const TempDir& d) { d.SetMode("ZOO.DAT", 0644); },
                               "Cannot create file ZOO.DAT."}),
    CaseName());

TEST_F(StoryEditor, NewStoryOnAFullDiskKeepsTheDialogOpen) {
    Start();
    NewStoryUpToTheDialog("a new story, far longer than the disk has room for");
    TypeName("frog");
    {
        FileSizeLimit full(8);
        Press(Form3->Button1);
    }
    EXPECT_EQ(dialogs->Errors(), Items{"Stream write error."});
    EXPECT_EQ(Files(*dir), Items{"ZOO.DAT"}) << "no cut file";
    EXPECT_TRUE(Form3->Visible());
    EXPECT_TRUE(Form3->Active());
    EXPECT_EQ(ShownControls(), kEditorWithoutTypeBox);
    // The name is listed already; with room on the disk the story goes under another name.
    EXPECT_EQ(Listed(), (Items{"FROG", "ZOO"}));
    dialogs->Clear();
    TypeName("toad");
    Press(Form3->Button1);
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_EQ(dir->Read("TOAD.DAT"), "a new story, far longer than the disk has room for");
    EXPECT_FALSE(Form3->Visible());
}

// --- the name dialog's "O&k"

struct OkCase : NamedCase {
    const char* typed;
    const char* kept;     // what Edit1 holds after the typing
    const char* accepted; // nullptr when refused
    Items messages;
};

class NameDialogOk : public StoryEditor, public ::testing::WithParamInterface<OkCase> {};

// ZOO is listed; ghost.dat turns up during the run and is not.
TEST_P(NameDialogOk, AcceptsAValidNewNameOnly) {
    const OkCase& c = GetParam();
    Start();
    dir->Write("ghost.dat", "not ours");
    NewStoryUpToTheDialog("A *noun* story.");
    TypeName(c.typed);
    EXPECT_EQ(Form3->Edit1->Text(), c.kept);
    Press(Form3->Button1);
    EXPECT_EQ(dialogs->Texts(), c.messages);
    for (const auto& call : dialogs->Calls) {
        EXPECT_EQ(call.Kind, TDialogKind::Message);
        EXPECT_EQ(call.Caption, ProgramFileName());
    }
    EXPECT_EQ(dir->Read("ghost.dat"), "not ours");
    if (c.accepted) {
        std::string file = std::string(c.accepted) + ".DAT";
        EXPECT_EQ(dir->Read(file), "A *noun* story.");
        EXPECT_EQ(Listed(), (Items{c.accepted, "ZOO"}));
        EXPECT_FALSE(Form3->Visible());
        EXPECT_TRUE(Form1->Active());
        EXPECT_EQ(ShownControls(), kBareScreen);
        EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
    } else {
        // Open with the typed text, ready to be corrected.
        EXPECT_EQ(Files(*dir), (Items{"ZOO.DAT", "ghost.dat"}));
        EXPECT_EQ(Listed(), Items{"ZOO"});
        EXPECT_TRUE(Form3->Visible());
        EXPECT_TRUE(Form3->Active());
        EXPECT_EQ(Form3->Edit1->Text(), c.kept);
        EXPECT_EQ(ShownControls(), kEditorWithoutTypeBox);
    }
}

const Items kTooLong{"Must be 8 letters or less"};
const Items kLettersOnly{"letters only"};

INSTANTIATE_TEST_SUITE_P(
    Names, NameDialogOk,
    ::testing::Values(OkCase{"Trimmed", "  Frog  ", "  Frog  ", "FROG", {}},
                      OkCase{"EightLetters", "abcdefgh", "abcdefgh", "ABCDEFGH", {}},
                      OkCase{"NineLetters", "abcdefghi", "abcdefghi", nullptr, kTooLong},
                      // Eleven characters can be typed, no more.
                      OkCase{"TwelveTyped", "abcdefghijkl", "abcdefghijk", nullptr, kTooLong},
                      OkCase{"Digit", "frog2", "frog2", nullptr, kLettersOnly},
                      OkCase{"InnerBlank", "my story", "my story", nullptr, kLettersOnly},
                      OkCase{"Empty", "", "", nullptr, {}}, OkCase{"Blanks", "   ", "   ", nullptr, {}},
                      OkCase{"Listed", " Zoo", " Zoo", nullptr, kUsed},
                      // A file the list does not know is never overwritten.
                      OkCase{"UnlistedFile", "GHOST", "GHOST", nullptr, kUsed}),
    CaseName());

TEST_F(StoryEditor, EachShowingOfTheNameDialogStartsEmpty) {
    Start();
    NewStoryUpToTheDialog("first");
    TypeName("frog2");
    Press(Form3->Button1);
    ASSERT_EQ(dialogs->Texts(), kLettersOnly);
    ClickMainWindow();
    ASSERT_FALSE(Form3->Visible());

    // Nothing was saved; the next story starts with an empty text and an empty name.
    Choose(Form1->Open1);
    EXPECT_EQ(Form1->Memo1->Text(), "");
    Form1->Memo1->SetText("second");
    Press(Form1->Button1);
    ASSERT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Edit1->Text(), "");
    EXPECT_EQ(Form3->Window()->focusWidget(), Form3->Edit1->Widget());
    EXPECT_EQ(Files(*dir), Items{"ZOO.DAT"});
    EXPECT_EQ(Listed(), Items{"ZOO"});
}

// --- the name dialog closes itself when another window of the program becomes active

TEST_F(StoryEditor, NameDialogStaysOpenUntilTheMainWindowIsClicked) {
    Start();
    NewStoryUpToTheDialog("A story.");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form3->Window()));
    Settle();
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(ShownControls(), kEditorWithoutTypeBox);

    ClickMainWindow();
    EXPECT_FALSE(Form3->Visible());
    EXPECT_TRUE(Form1->Active());
    EXPECT_EQ(ShownControls(), kBareScreen);
    EXPECT_EQ(Files(*dir), Items{"ZOO.DAT"});
}

TEST_F(StoryEditor, AMessageBoxOverTheNameDialogLeavesItOpen) {
    Start();
    NewStoryUpToTheDialog("A story.");
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form3->Window()));
    Settle();
    TypeName("zoo");

    // The real box this time, taken away by the user after a moment.
    dialogs.reset();
    std::string shown;
    bool wasActive = false;
    int ticks = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shown = box->text().toStdString();
        wasActive = wasActive || QApplication::activeWindow() == box;
        if (++ticks >= 8) box->buttons().front()->click();
    });
    user.start(50);
    Press(Form3->Button1);
    Settle();
    user.stop();
    dialogs = std::make_unique<DialogRecorder>();

    EXPECT_EQ(shown, "Name already used\nTry another name");
    EXPECT_TRUE(wasActive) << "the box never took the focus";
    EXPECT_TRUE(Form3->Visible());
    EXPECT_TRUE(Form3->Active());
    EXPECT_EQ(Form3->Edit1->Text(), "zoo");
    EXPECT_EQ(ShownControls(), kEditorWithoutTypeBox);

    ClickMainWindow();
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(ShownControls(), kBareScreen);
}

// --- the limit of 100 stories

TEST_F(StoryEditor, HundredStoriesRefuseANewOneButKeepTheOpenEditor) {
    Start();
    for (int i = 0; i < 98; ++i) Form2->ListBox1->Items().Add(Numbered("S", 1000 + i));
    ASSERT_EQ(Form2->ListBox1->Items().Count(), 99);
    Choose(Form1->Open1);
    EXPECT_EQ(ShownControls(), kNewEditor);
    EXPECT_TRUE(dialogs->Calls.empty());

    Form2->ListBox1->Items().Add("S1098");
    OpenForEditing("ZOO");
    Form1->Memo1->SetText("ZOO, changed");
    Choose(Form1->Open1);
    EXPECT_EQ(dialogs->Texts(), Items{"Full: 100 stories"});
    EXPECT_EQ(NewStory, 1);
    EXPECT_EQ(ShownControls(), kNewEditor);
    EXPECT_EQ(Form1->Memo1->Text(), "ZOO, changed");
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");

    // Now a new story: it asks for a name and makes a hundred and one.
    dialogs->Clear();
    Press(Form1->Button1);
    ASSERT_TRUE(Form3->Visible());
    TypeName("lion");
    Press(Form3->Button1);
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_EQ(Form2->ListBox1->Items().Count(), 101);
    EXPECT_EQ(dir->Read("LION.DAT"), "ZOO, changed");
    EXPECT_EQ(dir->Read("ZOO.DAT"), kZoo);
}

// --- a story longer in the editor than its file may be

// 31,900 bytes on disk with 1,100 lone LFs: 33,000 bytes once each break is CR LF.
std::string LongWithLoneLineFeeds() {
    std::string text;
    for (int i = 0; i < 1100; ++i) text += std::string(28, 'a') + "\n";
    return text;
}

TEST_F(StoryEditor, AStoryOverTheLimitTakesEveryKeyThatShortensItAndIsNotSavedUntilItFits) {
    const std::string onDisk = LongWithLoneLineFeeds();
    ASSERT_EQ(onDisk.size(), 31900u);
    dir->Write("LONG.DAT", onDisk);
    Start();
    OpenForEditing("LONG");
    QPlainTextEdit* editor = Form1->Memo1->Editor();
    editor->setFocus();
    ASSERT_EQ(Form1->Memo1->Text().size(), 33000u);

    // Moving and selecting: Ctrl+A takes all, an arrow ends the selection at the end.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->textCursor().selectedText().size(), editor->document()->characterCount() - 1);
    QTest::keyClick(editor, Qt::Key_Right);
    EXPECT_FALSE(editor->textCursor().hasSelection());
    EXPECT_TRUE(editor->textCursor().atEnd());
    // Backspace takes the last line break away; a new character would lengthen the text.
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(Form1->Memo1->Text().size(), 32998u);
    QTest::keyClicks(editor, "x");
    EXPECT_EQ(Form1->Memo1->Text().size(), 32998u);
    // Typed or pasted over a selection, what is no longer than it goes in.
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(editor, "y");
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    QApplication::clipboard()->setText(QStringLiteral("z"));
    editor->paste();
    EXPECT_EQ(Form1->Memo1->Text().size(), 32998u);
    EXPECT_TRUE(Form1->Memo1->Text().ends_with("aaz"));
    // Delete at the start takes a character.
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(Form1->Memo1->Text().size(), 32997u);

    // Saved so, it could not be opened again: refused, the file and the editor as they were.
    Press(Form1->Button1);
    EXPECT_EQ(dialogs->Errors(), Items{"Text greater than 32K."});
    EXPECT_EQ(dir->Read("LONG.DAT"), onDisk);
    EXPECT_EQ(ShownControls(), kEditorWithoutTypeBox);
    EXPECT_FALSE(Form3->Visible());

    // Shortened by 250 lines (the first one character short already), it is saved.
    for (int i = 0; i < 250; ++i) QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    const std::string shortened = Form1->Memo1->Text();
    ASSERT_EQ(shortened.size(), 32997u - (250 * 30 - 1));
    dialogs->Clear();
    Press(Form1->Button1);
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_EQ(dir->Read("LONG.DAT"), shortened);
    EXPECT_EQ(ShownControls(), kBareScreen);
}

TEST_F(StoryEditor, ANewStoryOverTheLimitIsRefusedBeforeItsNameIsAsked) {
    Start();
    Choose(Form1->Open1);
    Form1->Memo1->SetText(LongWithLoneLineFeeds());
    Press(Form1->Button1);
    EXPECT_EQ(dialogs->Errors(), Items{"Text greater than 32K."});
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(ShownControls(), kEditorWithoutTypeBox);
    EXPECT_EQ(Files(*dir), Items{"ZOO.DAT"});
}

} // namespace

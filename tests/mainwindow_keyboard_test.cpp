// The keyboard in the main window: Tab and Shift+Tab move the focus out of both memos in the tab
// order, never typing a TAB; a screen change that hides the focused control still leaves Tab
// a way into the new screen; the story editor holds no more than a story file may.

#include "controls/Memo.h"
#include "controls/Menus.h"
#include "tests/TestSupport.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <string>

namespace {

void Choose(TMenuItem* item) {
    item->Action()->trigger();
}

QWidget* Focused() {
    return QApplication::focusWidget();
}

// The key as the user presses it: to the control that has the focus, or to the window.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* to = Focused() ? Focused() : Form1->Window();
    QTest::keyClick(to, key, modifiers);
}

class Keyboard : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
        Form1->Window()->activateWindow();
    }
};

struct TabCase : NamedCase {
    TMenuItem* TForm1::*command; // nullptr: the help screen as the program starts
    const char* from;            // designer names
    Qt::KeyboardModifiers modifiers;
    const char* to;
};

// clang-format off
const TabCase kTabCases[] = {
    {{"EditorTabToSave"},              &TForm1::Open1, "Memo1",    Qt::NoModifier,    "Button1"},
    // The new story's editor shows the word type box too, last in the order.
    {{"EditorShiftTabRoundToTypeBox"}, &TForm1::Open1, "Memo1",    Qt::ShiftModifier, "ComboBox1"},
    {{"EditorOnFromTypeBoxToMemo"},    &TForm1::Open1, "ComboBox1", Qt::NoModifier,   "Memo1"},
    {{"EditorOnFromSave"},             &TForm1::Open1, "Button1",  Qt::NoModifier,    "Button4"},
    {{"HelpTabStaysInTheOnlyControl"}, nullptr,        "helpmemo", Qt::NoModifier,    "helpmemo"},
};
// clang-format on

class TabTest : public Keyboard, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabTest, MovesTheFocusInTheTabOrderAndTypesNothing) {
    const TabCase& c = GetParam();
    if (c.command) Choose(Form1->*c.command);
    TControl* from = ControlNamed(*Form1, c.from);
    from->SetFocus();
    ASSERT_TRUE(Focused() == from->Widget() || from->Widget()->isAncestorOf(Focused()));
    std::string story = Form1->Memo1->Text();
    std::string help = Form1->helpmemo->Text();
    Key(Qt::Key_Tab, c.modifiers);
    QWidget* to = ControlNamed(*Form1, c.to)->Widget();
    EXPECT_TRUE(Focused() == to || to->isAncestorOf(Focused()))
        << "focus on " << (Focused() ? Focused()->metaObject()->className() : "nothing");
    EXPECT_EQ(Form1->Memo1->Text(), story);
    EXPECT_EQ(Form1->helpmemo->Text(), help);
}

INSTANTIATE_TEST_SUITE_P(Memos, TabTest, ::testing::ValuesIn(kTabCases), CaseName());

TEST_F(Keyboard, ATabPastedOrLoadedStaysInTheStory) {
    Choose(Form1->Open1);
    Form1->Memo1->SetText("a\tb");
    EXPECT_EQ(Form1->Memo1->Text(), "a\tb");
    QPlainTextEdit* editor = Form1->Memo1->Editor();
    editor->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("\tc"));
    editor->paste();
    EXPECT_EQ(Form1->Memo1->Text(), "a\tb\tc");
}

TEST_F(Keyboard, AfterTheFocusedControlIsHiddenTabReachesTheNewScreenInItsOrder) {
    Form1->helpmemo->SetFocus();
    ASSERT_EQ(Focused(), Form1->helpmemo->Widget());
    // Alt+W, as the user presses it: through the menu bar.
    Key(Qt::Key_W, Qt::AltModifier);
    ASSERT_FALSE(Form1->helpmemo->Widget()->isVisible());
    // Left with no focused control, as the hidden one left it: nothing took the focus on its own.
    EXPECT_EQ(Form1->Window()->focusWidget(), nullptr);
    // The word list screen with no type: the type box, "&New Word Type", "&Erase entire list".
    const TControl* order[] = {Form1->ComboBox1, Form1->Button8, Form1->Button3, Form1->ComboBox1};
    for (const TControl* control : order) {
        Key(Qt::Key_Tab);
        ASSERT_TRUE(Focused() != nullptr) << "no focus anywhere";
        EXPECT_TRUE(Focused() == control->Widget() || control->Widget()->isAncestorOf(Focused()))
            << "focus on " << Focused()->metaObject()->className();
    }
}

// After a play the keyboard is in the story: Ctrl+A, Ctrl+C copy it as it is, its no-break spaces
// too; Tab still finds it there.
TEST_F(Keyboard, AfterAPlayCtrlACtrlCCopiesTheStory) {
    // Afresh, in a folder with one story.
    ProgramTest::TearDown();
    ProgramTest::SetUp();
    dir->Write("wordtype.w", "noun\r\n");
    dir->Write("wordlist.0", "cat\r\n");
    dir->Write("ZOO.DAT", "A\xA0*noun* sat.\r\n");
    StartProgram();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
    Form1->Window()->activateWindow();
    Form1->helpmemo->SetFocus();
    Key(Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(Form1->Memo1->ReadOnly());
    EXPECT_EQ(Focused(), Form1->Memo1->Editor());
    QApplication::clipboard()->clear();
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "A\xC2\xA0 CAT  sat.\n");
    // The only control of the result screen that takes the focus keeps it.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), Form1->Memo1->Editor());
}

// --- the editor holds no more than a story file may

class EditorLimit : public Keyboard {
protected:
    void SetUp() override {
        Keyboard::SetUp();
        Choose(Form1->Open1);
        editor = Form1->Memo1->Editor();
    }
    // Pastes at the end, as the user does.
    void Paste(const std::string& text) {
        editor->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(
            QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        editor->paste();
    }
    QPlainTextEdit* editor = nullptr;
};

constexpr std::size_t kLimit = TMemo::MaxFileText;

TEST_F(EditorLimit, APasteStopsAtTheMostAStoryFileMayHold) {
    struct {
        const char* name;
        std::size_t before, pasted, after;
    } const rows[] = {
        {"OneUnder", kLimit - 2, 1, kLimit - 1},
        {"ToTheLimit", kLimit - 2, 2, kLimit},
        {"OneOver", kLimit - 2, 3, kLimit},
        {"AtTheLimitAlready", kLimit, 5, kLimit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Form1->Memo1->SetText(std::string(row.before, 'a'));
        Paste(std::string(row.pasted, 'b'));
        EXPECT_EQ(Form1->Memo1->Text().size(), row.after);
    }
}

TEST_F(EditorLimit, ALineBreakCountsItsTwoBytes) {
    Form1->Memo1->SetText(std::string(kLimit - 3, 'a'));
    Paste("b\nc");
    // "b", CR LF: the "c" would be one over.
    EXPECT_EQ(Form1->Memo1->Text(), std::string(kLimit - 3, 'a') + "b\r\n");
    Form1->Memo1->SetText(std::string(kLimit - 1, 'a'));
    Paste("\nc");
    EXPECT_EQ(Form1->Memo1->Text(), std::string(kLimit - 1, 'a'));
}

TEST_F(EditorLimit, TypingStopsAtTheLimitAndAReplacedSelectionMakesRoom) {
    Form1->Memo1->SetText(std::string(kLimit - 1, 'a'));
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, "xyz");
    EXPECT_EQ(Form1->Memo1->Text(), std::string(kLimit - 1, 'a') + "x");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Form1->Memo1->Text().size(), kLimit);
    // Typed over a selection, a character takes the selection's place.
    editor->moveCursor(QTextCursor::Start);
    editor->moveCursor(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    QTest::keyClicks(editor, "q");
    EXPECT_EQ(Form1->Memo1->Text(), "q" + std::string(kLimit - 2, 'a') + "x");
}

TEST_F(EditorLimit, EverySavedStoryOpensAgain) {
    Form1->Memo1->SetText(std::string(kLimit - 10, 'a'));
    Paste(std::string(100, 'b'));
    ASSERT_EQ(Form1->Memo1->Text().size(), kLimit);
    Form1->Memo1->SaveToFile("FULL.DAT");
    Form1->Memo1->Clear();
    EXPECT_EQ(ErrorOf([] { Form1->Memo1->LoadFromFile("FULL.DAT"); }), "");
    EXPECT_EQ(Form1->Memo1->Text().size(), kLimit);
}

} // namespace

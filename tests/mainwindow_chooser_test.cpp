// The story chooser: its window as designed, the two commands that open it, playing, editing and
// deleting from it, the failures inside its commands, and every way it closes.

#include "tests/TestSupport.h"

#include "controls/Application.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

// Maps the names in kChooserLayout to the chooser's fields. An unknown name records a failure and
// gives nullptr, so EveryControlAsDesigned checks the result before using it. A new row in the
// table needs a branch here too.
TControl* ChooserControl(const std::string& name) {
    if (name == "Label1") return Form2->Label1;
    if (name == "ListBox1") return Form2->ListBox1;
    if (name == "Button1") return Form2->Button1;
    if (name == "Button2") return Form2->Button2;
    if (name == "Button3") return Form2->Button3;
    ADD_FAILURE() << "no chooser control " << name;
    return nullptr;
}

// A click on the main window's empty background.
void ClickMainWindow() {
    QTest::mouseClick(Form1->Client(), Qt::LeftButton, {}, QPoint(8, 400));
}

// Each of these stories has one star-word, so one word type is enough to fill them. None ends in a
// line break: the edit tests compare the text box and the file with these strings byte for byte.
const char* const kZoo = "A *noun* sat.\r\nThe end.";
const char* const kAnt = "An *noun* ran.";
const char* const kSample = "A sample *noun*.";

class ChooserTest : public ProgramTest {
protected:
    // Three stories, one of them a sample, and the one word type their star-words use.
    void StartWithStories() {
        // The list is checked straight after StartProgram, so the files have to be on disk before
        // it. With a single word in wordlist.0 the filled text is the same on every run, which
        // lets the play tests compare whole lines.
        dir->Write("wordtype.w", "noun\r\n");
        dir->Write("wordlist.0", "cat\r\n");
        dir->Write("ANT.DAT", kAnt);
        dir->Write("SAMPLEA.DAT", kSample);
        dir->Write("ZOO.DAT", kZoo);
        StartProgram();
        // A failed ASSERT leaves this helper but not the test that called it, which is why the
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE. The sorted order fixes the rows the
        // tests rely on: ANT is 0, SAMPLEA is 1 and ZOO is 2.
        ASSERT_EQ(Listed(), (Items{"ANT", "SAMPLEA", "ZOO"}));
    }

    static Items Listed() { return Form2->ListBox1->Items().GetAll(); }
    static int Selected() { return Form2->ListBox1->ItemIndex(); }
    static int Row(const char* name) { return Form2->ListBox1->Items().IndexOf(name); }

    // The menu commands and the chooser's buttons as the user clicks them: an error that one
    // raises ends it in the error box.
    static void Open() { Form1->Open2->Action()->trigger(); }
    static void ListOfStories() { Form1->ChooseGame1->Action()->trigger(); }
    static void Click(TButton* button) { button->Button()->click(); }

    // visualRect answers in the coordinates of the view's viewport, so the clicks below go to the
    // viewport and not to the view itself. The row must exist: an invalid index has an empty
    // rectangle, whose centre is no row.
    static QPoint RowCentre(int row) {
        QListView* view = Form2->ListBox1->View();
        return view->visualRect(view->model()->index(row, 0)).center();
    }
    // Selects with a real mouse click instead of SetItemIndex, so the list goes through what a
    // user's click sets off. A name that is not listed fails here, before a click could land
    // somewhere meaningless.
    static void ClickRow(const char* name) {
        ASSERT_GE(Row(name), 0) << name;
        QTest::mouseClick(Form2->ListBox1->View()->viewport(), Qt::LeftButton, {}, RowCentre(Row(name)));
    }
    // As the window system delivers one: a click, then the second press as a double click.
    static void DoubleClickRow(const char* name) {
        ASSERT_GE(Row(name), 0) << name;
        QWidget* viewport = Form2->ListBox1->View()->viewport();
        QPoint at = RowCentre(Row(name));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    }
    // Checks what the mode changes in the window: the colour, two captions and whether Button3
    // shows. The mode itself is Form1->Tag, which is left to the callers because a play may run
    // with tags other than 0.
    static void ExpectMode(bool editing) {
        EXPECT_EQ(Form2->Color(), editing ? clGray : clBlue);
        EXPECT_EQ(Form2->Button2->Caption(), editing ? "&Edit Story" : "&Play Game");
        EXPECT_EQ(Form2->Label1->Caption(), editing ? "Choose game to Edit" : "Choose game to Play");
        EXPECT_EQ(Form2->Button3->Visible(), editing);
        // The label fits its new caption.
        EXPECT_EQ(Form2->Label1->Widget()->size(), Form2->Label1->Widget()->sizeHint());
    }

    static void ExpectOpenAndActive() {
        EXPECT_TRUE(Form2->Visible());
        EXPECT_TRUE(Form2->Active());
    }

    // Closing means more than hiding: the main window has the activation again and its Tag is back
    // to 0, also after an edit. The edit mode thus lasts no longer than the chooser is up.
    static void ExpectClosed() {
        EXPECT_FALSE(Form2->Visible());
        EXPECT_TRUE(Form1->Active());
        EXPECT_EQ(Form1->Tag, 0);
    }

    // Records every box like the recorder and runs a check while the box is up.
    void WatchBoxes(std::function<void(const TDialogCall&)> whileShown) {
        // This takes the place of the seam in use until now, so it has to add each call to
        // dialogs->Calls itself, or the later checks on Texts() and Errors() would find nothing.
        // The check is captured by value because the seam is called after WatchBoxes has returned.
        // Returning mrOk answers the box at once.
        SetDialogSeam([this, whileShown](const TDialogCall& call) {
            dialogs->Calls.push_back(call);
            whileShown(call);
            return mrOk;
        });
    }
};

// --- the window as designed

struct ChooserRow {
    const char* name;
    // For a row with autoSize the width and height are not compared. The label's size depends on
    // the font's metrics, so the test holds it against the size hint instead.
    int left, top, width, height;
    const char* text; // nullptr: the list, empty before the first activation of the main window
    bool autoSize;
    int tabOrder; // -1: takes no focus
};

// clang-format off
const ChooserRow kChooserLayout[] = {
//   name        left  top  wid  hgt  text              auto   tab
    {"Label1",     24,  43,  44,  16, "Label1",         true,  -1},
    {"ListBox1",   68,  83, 121, 182, nullptr,          false,  0},
    {"Button1",   220,  83,  89,  33, "E&xit",          false,  1},
    {"Button2",   220, 131, 101,  33, "&Load Game",     false,  2},
    {"Button3",   220, 179, 101,  33, "&Delete Story",  false,  3},
};
// clang-format on

class ChooserLayout : public ChooserTest {
protected:
    // Passing false keeps the window in its designed state: Button2 still reads "&Load Game" and
    // Label1 still reads "Label1". The activation replaces both texts by those that ExpectMode
    // looks for, so the other tests cannot see them.
    void SetUp() override {
        ChooserTest::SetUp();
        StartProgram(false);
    }
};

TEST_F(ChooserLayout, EveryControlAsDesigned) {
    for (const ChooserRow& row : kChooserLayout) {
        SCOPED_TRACE(row.name);
        TControl* control = ChooserControl(row.name);
        ASSERT_NE(control, nullptr);
        QWidget* w = control->Widget();
        // The parent has to be the client area, as the left and top in the table count from its
        // corner and not from that of the window's frame.
        EXPECT_EQ(w->parentWidget(), Form2->Client());
        EXPECT_EQ(QPoint(control->Left(), control->Top()), QPoint(row.left, row.top));
        if (row.autoSize) {
            auto* label = qobject_cast<QLabel*>(w);
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(label->wordWrap());
            EXPECT_EQ(w->size(), label->sizeHint());
        } else {
            EXPECT_EQ(QSize(control->Width(), control->Height()), QSize(row.width, row.height));
        }
        if (auto* label = dynamic_cast<TLabel*>(control)) {
            EXPECT_EQ(label->Caption(), row.text);
        }
        if (auto* button = dynamic_cast<TButton*>(control)) {
            EXPECT_EQ(button->Caption(), row.text);
            // No default and no cancel button: Enter and Escape click nothing.
            EXPECT_FALSE(button->Default());
            EXPECT_FALSE(button->Cancel());
            EXPECT_FALSE(button->Button()->isDefault());
            EXPECT_FALSE(button->Button()->autoDefault());
        }
        // Works both ways: a row with tab order -1 must refuse the focus and a row with 0 or more
        // must accept it in some form.
        EXPECT_EQ(w->focusPolicy() == Qt::NoFocus, row.tabOrder < 0);

        if (std::string(row.name) == "Label1") {
            // Aqua, bold, "System" 13.
            EXPECT_EQ(w->font().pixelSize(), 13);
            EXPECT_GE(w->font().weight(), QFont::Bold);
            EXPECT_EQ(FromQColor(w->palette().color(QPalette::WindowText)), clAqua);
            // Pins the byte order of a TColor, with red lowest, then green, then blue. Aqua is no
            // red, 255 shifted by 8 (65280) and 255 shifted by 16 (16711680), together 16776960.
            // With red and blue swapped the value would be that of yellow.
            EXPECT_EQ(clAqua, 0 | (255 << 8) | (255 << 16));
        } else {
            EXPECT_EQ(w->font(), Form2->Window()->font()) << "inherits the window's font";
        }
    }

    TListBox* list = Form2->ListBox1;
    EXPECT_TRUE(list->Items().Sorted());
    EXPECT_EQ(list->View()->selectionMode(), QAbstractItemView::SingleSelection);
    // Added in the wrong order on purpose: the list has to put ANT before ZOO by itself. It must
    // be empty up to here, since GetAll is compared with exactly these two names. Adding them must
    // not select one either, hence the -1 below.
    list->Items().Add("ZOO");
    list->Items().Add("ANT");
    EXPECT_EQ(list->Items().GetAll(), (Items{"ANT", "ZOO"}));
    EXPECT_EQ(list->View()->sizeHintForRow(0), 16);
    EXPECT_EQ(list->ItemIndex(), -1);
    // With no cancel button in the window there is nothing to click, and the call reports that by
    // returning false.
    EXPECT_FALSE(Form2->ClickCancelButton());
}

// Walks Qt's focus chain, which is a ring, from the window until it comes round to the window
// again, and notes the controls in the order they are met. By the table that is ListBox1, Button1,
// Button2, Button3; Label1 has tab order -1 and is left out.
TEST_F(ChooserLayout, TabOrderFollowsTheDesign) {
    Items expected;
    for (const ChooserRow& row : kChooserLayout)
        if (row.tabOrder >= 0) expected.push_back(row.name); // the table is in tab order
    Items reached;
    QWidget* start = Form2->Window();
    QWidget* w = start;
    do {
        for (const std::string& name : expected) {
            QWidget* cw = ChooserControl(name)->Widget();
            // The chain also holds inner widgets, such as parts of the list's view, so a control
            // counts as reached when the walk meets it or something inside it. The search in
            // reached keeps a control with several such parts from being noted twice.
            if ((cw == w || cw->isAncestorOf(w)) &&
                std::find(reached.begin(), reached.end(), name) == reached.end())
                reached.push_back(name);
        }
        w = w->nextInFocusChain();
    } while (w && w != start);
    EXPECT_EQ(reached, expected);
}

TEST_F(ChooserLayout, TheWindowItself) {
    QWidget* window = Form2->Window();
    EXPECT_EQ(Form2->Caption(), "CHOOSE STORY ");
    EXPECT_EQ(window->pos(), QPoint(122, 108));
    EXPECT_EQ(Form2->Client()->size(), QSize(337, 282));
    EXPECT_EQ(Form2->Menu(), nullptr);
    // Blue until the first activation sets the colour by mode.
    EXPECT_EQ(Form2->Color(), clBlue);
    EXPECT_EQ(window->font().pixelSize(), 13);
    EXPECT_EQ(window->font(), Form1->Window()->font()) << "the same \"System\" 13 as the main window";
    EXPECT_FALSE(Form2->Visible());

    // A dialog frame: fixed size, a Close in the system menu, no minimise or maximise box.
    Qt::WindowFlags flags = window->windowFlags();
    // The window type is a value spread over several bits, so it is masked out and compared whole.
    // The hints are single bits and can be tested one by one.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Position and client size are checked again after showing, because the window's frame and the
    // fixed size could move or resize it at that point. The main window is shown first, as in the
    // running program.
    Form1->Show();
    Form2->Show();
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(Form2->Client()->size(), QSize(337, 282));
    EXPECT_EQ(window->pos(), QPoint(122, 108));
}

// --- the mode, applied at every activation

struct TagCase : NamedCase {
    long tag;
    bool editing;
};

class ChooserModeByTag : public ChooserTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(ChooserModeByTag, OnlyTwoMeansEditing) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    // Starts from the last row, so that the 0 expected below proves that the activation moved the
    // selection.
    Form2->ListBox1->SetItemIndex(2);
    Form1->Tag = GetParam().tag;
    Form2->Show();
    ExpectOpenAndActive();
    ExpectMode(GetParam().editing);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Form1->Tag, GetParam().tag) << "the chooser reads the mode, it does not set it";
}

// The values around 2 rule out looser tests of the mode: 1 and 3 fail a check for "not zero" or
// "at least 2", 3 also shares a bit with 2, and -2 fails one that drops the sign.
INSTANTIATE_TEST_SUITE_P(Chooser, ChooserModeByTag,
                         ::testing::Values(TagCase{"Zero", 0, false}, TagCase{"One", 1, false},
                                           TagCase{"Two", 2, true}, TagCase{"Three", 3, false},
                                           TagCase{"Minus2", -2, false}),
                         CaseName());

// --- the two commands that open it

struct OpeningCase : NamedCase {
    // A pointer to member and not a menu item: the parameters are made before a test has started
    // the program, so the item can be looked up through Form1 only while the test runs.
    TMenuItem* TForm1::*item;
    bool editing;
    const char* refusal; // when the story list is empty
};

class ChooserOpening : public ChooserTest, public ::testing::WithParamInterface<OpeningCase> {
protected:
    // One test goes through several starting screens, and each needs its own directory and
    // program. The first call also undoes the SetUp that the framework ran, and the last SetUp is
    // matched by the framework's TearDown, so the pairs stay balanced.
    void Fresh() {
        TearDown();
        SetUp();
    }

    // The name labels the failures through SCOPED_TRACE. The arranging step runs after
    // StartWithStories, so it may use Form1 and its menu items.
    struct Start {
        const char* name;
        std::function<void()> arrange;
    };

    static std::vector<Start> Starts() {
        auto run = [](TMenuItem* TForm1::*item) { (Form1->*item)->Action()->trigger(); };
        return {
            {"help screen", [] {}},
            {"word list screen", [run] { run(&TForm1::WordList1); }},
            {"editor screen",
             [run] {
                 run(&TForm1::Open1);
                 Form1->Memo1->SetText("typed");
             }},
            {"result screen", [run] { run(&TForm1::Playgame1); }},
            {"everything shown",
             [] {
                 // Sets up values that neither command would produce, so a change and a value left
                 // alone can be told apart. The edit command has to turn 7 into 0, 5 into EditMode
                 // and read-only into false; the play command has to leave all three. Both have to
                 // cut the title back to "Quazzle".
                 for (const char* name : kMainControls) ControlNamed(*Form1, name)->Show();
                 Form1->Label1->SetCaption("Quazzle OLD");
                 Form1->Memo1->SetReadOnly(true);
                 NewStory = 7;
                 Form1->Tag = 5;
             }},
        };
    }

    // The main window as the chooser finds it when it is activated.
    struct AtActivation {
        // Stays false if the chooser's activation handler was not called. The test asserts it
        // first, so the default values below are not mistaken for what was seen.
        bool seen = false;
        Items shown;
        std::string title;
        bool readOnly = false;
        int newStory = -1;
        long tag = -1;
    };
};

TEST_P(ChooserOpening, MakesTheBareScreenThenShowsTheChooserInItsMode) {
    const OpeningCase& c = GetParam();
    for (const Start& start : Starts()) {
        SCOPED_TRACE(start.name);
        Fresh();
        ASSERT_NO_FATAL_FAILURE(StartWithStories());
        start.arrange();
        // The last use's selection is not kept.
        Form2->ListBox1->SetItemIndex(2);
        dialogs->Clear();
        std::map<std::string, bool> before;
        // Has to be taken before the command runs: what a command leaves alone is expected to be
        // as visible afterwards as it was here, which differs from one starting screen to the
        // next.
        for (const char* name : kMainControls) before[name] = ControlNamed(*Form1, name)->Visible();
        bool readOnlyBefore = Form1->Memo1->ReadOnly();
        int newStoryBefore = NewStory;
        long tagBefore = Form1->Tag;

        AtActivation seen;
        // The wrapper replaces the handler, so the original is kept and called from it; without
        // that call the chooser would not take on its mode. The record is made first and so shows
        // the main window before the chooser's own handler has done anything.
        TNotifyEvent activate = Form2->OnActivate;
        Form2->OnActivate = [&](TObject* sender) {
            seen = {true,     ShownControls(), Form1->Label1->Caption().str(), Form1->Memo1->ReadOnly(),
                    NewStory, Form1->Tag};
            activate(sender);
        };
        (Form1->*c.item)->Action()->trigger();

        // The bare screen is made before the chooser comes up: only the title, and what the
        // command leaves alone.
        ASSERT_TRUE(seen.seen);
        Items bare{"Label1"};
        for (const char* name : kMainControls) {
            // Both commands leave Memo2 as it is, and the play command also leaves Label2, Edit1
            // and Button2. From "everything shown" an edit therefore ends with Label1 and Memo2,
            // while a play ends with Label1, Memo2, Label2, Edit1 and Button2.
            bool leftAlone = std::string(name) == "Memo2" ||
                             (!c.editing && (std::string(name) == "Label2" || std::string(name) == "Edit1" ||
                                             std::string(name) == "Button2"));
            if (leftAlone && before[name]) bare.push_back(name);
        }
        // Both lists are sorted because the expected names are gathered in another order than
        // ShownControls reports them. What matters here is which controls show.
        std::sort(bare.begin(), bare.end());
        Items shown = seen.shown;
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, bare);
        EXPECT_EQ(seen.title, "Quazzle");
        EXPECT_EQ(seen.readOnly, c.editing ? false : readOnlyBefore);
        EXPECT_EQ(seen.newStory, c.editing ? 0 : newStoryBefore);
        // From "everything shown" a play reaches the chooser with tag 5. ExpectMode(false) still
        // holds below, because any tag but 2 means playing.
        EXPECT_EQ(seen.tag, c.editing ? EditMode : tagBefore);

        ExpectOpenAndActive();
        ExpectMode(c.editing);
        EXPECT_EQ(Selected(), 0);
        EXPECT_EQ(Listed(), (Items{"ANT", "SAMPLEA", "ZOO"}));
        EXPECT_TRUE(dialogs->Calls.empty());
    }
}

TEST_P(ChooserOpening, EmptyListIsRefusedWithItsMessage) {
    const OpeningCase& c = GetParam();
    StartProgram();
    ASSERT_EQ(Form2->ListBox1->Items().Count(), 0);
    // Tag 5 belongs to neither command, so finding it unchanged shows that the refusal comes
    // before the mode is set. The screen is cleared even so: only the title is left.
    Form1->Tag = 5;
    (Form1->*c.item)->Action()->trigger();
    EXPECT_EQ(dialogs->Texts(), Items{c.refusal});
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Kind, TDialogKind::Message);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_TRUE(Form1->Active());
    EXPECT_EQ(Form1->Tag, 5) << "the mode is left as it was";
    EXPECT_EQ(ShownControls(), Items{"Label1"});
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
}

INSTANTIATE_TEST_SUITE_P(
    Chooser, ChooserOpening,
    ::testing::Values(OpeningCase{"ListOfStories", &TForm1::ChooseGame1, false, "No stories currently"},
                      OpeningCase{"Open", &TForm1::Open2, true, "No games stored currently"}),
    CaseName());

// --- playing and editing the picked story

enum class Pick { Button, DoubleClick };

// The story and how it is picked, and what a play or an edit of it gives.
struct PickRow {
    // One row type serves both suites: a play fills in filled, an edit fills in text and, where it
    // applies, sample. The defaults let each row name just the members it uses.
    const char* story;
    Pick how;
    Items filled = {};          // the filled story, for a play
    bool sample = false;        // for an edit
    const char* text = nullptr; // the file's text, for an edit
};
using PickCase = Named<PickRow>;

// The two aliases below give this fixture two suite names, so the plays and the edits each get
// their own set of parameters while sharing PickAndGo.
class ChooserPick : public ChooserTest, public ::testing::WithParamInterface<PickCase> {
protected:
    static void PickAndGo(const PickCase& c) {
        // A double click both selects and goes ahead, so Button2 is not pressed after it. On the
        // other path the single click must only select, which is checked before the button is
        // used.
        if (c.how == Pick::DoubleClick) {
            DoubleClickRow(c.story);
        } else {
            ClickRow(c.story);
            EXPECT_EQ(Selected(), Row(c.story));
            Click(Form2->Button2);
        }
    }
};

using ChooserPlay = ChooserPick;
using ChooserEdit = ChooserPick;

TEST_P(ChooserPlay, PlaysThePickedStoryOntoTheResultScreen) {
    const PickCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    ListOfStories();
    ASSERT_TRUE(Form2->Active());
    // Read before the play, so that the comparison at the end shows that filling a story leaves
    // its file alone.
    std::string original = dir->Read(std::string(c.story) + ".DAT");
    PickAndGo(c);

    ExpectClosed();
    EXPECT_EQ(ShownControls(), (Items{"Label1", "Memo1"}));
    EXPECT_EQ(Form1->Label1->Caption().str(), std::string("Quazzle ") + c.story);
    EXPECT_EQ(CurrentStory, c.story);
    EXPECT_TRUE(Form1->Memo1->ReadOnly());
    EXPECT_EQ(TextLines(Form1->Memo1->Text()), c.filled);
    EXPECT_EQ(Form1->Caption(), "Quazzle");
    EXPECT_EQ(dir->Read(std::string(c.story) + ".DAT"), original);
    EXPECT_TRUE(dialogs->Calls.empty());
}

// The picked word is put in capitals with a space on either side, and the story's own spaces stay.
// "A *noun* sat." becomes "A " + " CAT " + " sat.", with two spaces on both sides of the word, and
// "A sample *noun*." ends in " CAT ." with a space before the full stop.
INSTANTIATE_TEST_SUITE_P(
    Chooser, ChooserPlay,
    ::testing::Values(
        PickCase{"ZooByButton",
                 {.story = "ZOO", .how = Pick::Button, .filled = {"A  CAT  sat.", "The end."}}},
        PickCase{"AntByDoubleClick", {.story = "ANT", .how = Pick::DoubleClick, .filled = {"An  CAT  ran."}}},
        PickCase{"SampleByButton", {.story = "SAMPLEA", .how = Pick::Button, .filled = {"A sample  CAT ."}}}),
    CaseName());

TEST_P(ChooserEdit, OpensThePickedStoryInTheEditor) {
    const PickCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    // A play first, so the text box starts read-only with a filled story in it.
    Form1->Playgame1->Action()->trigger();
    ASSERT_TRUE(Form1->Memo1->ReadOnly());
    Open();
    ASSERT_TRUE(Form2->Active());
    PickAndGo(c);

    ExpectClosed();
    // A sample differs from another story by Label5 alone; the save and edit controls show in both
    // cases. The lists are compared unsorted, so they follow the order in which ShownControls
    // reports.
    Items editor = c.sample ? Items{"Label1", "Label5", "Memo1", "Button1", "Button4", "ComboBox1"}
                            : Items{"Label1", "Memo1", "Button1", "Button4", "ComboBox1"};
    EXPECT_EQ(ShownControls(), editor);
    EXPECT_EQ(QPoint(Form1->ComboBox1->Left(), Form1->ComboBox1->Top()), QPoint(272, 46));
    EXPECT_EQ(Form1->Label1->Caption().str(), std::string("Quazzle ") + c.story);
    EXPECT_EQ(Form1->Memo1->Text(), c.text);
    EXPECT_EQ(Form1->Memo1->ReadOnly(), c.sample);
    EXPECT_EQ(NewStory, 0);
    EXPECT_TRUE(dialogs->Calls.empty());

    // A sample's text cannot be changed; any other can.
    QPlainTextEdit* editorBox = Form1->Memo1->Editor();
    // The cursor goes to the start so that the typed text lands before the story: ANT becomes "Hey
    // An *noun* ran.". The keys are sent as events because Qt's read-only state stops what a user
    // types, which is the thing to prove for a sample.
    editorBox->moveCursor(QTextCursor::Start);
    QTest::keyClicks(editorBox, "Hey ");
    EXPECT_EQ(Form1->Memo1->Text(), c.sample ? std::string(c.text) : "Hey " + std::string(c.text));
    EXPECT_EQ(dir->Read(std::string(c.story) + ".DAT"), c.text) << "nothing is saved yet";
}

INSTANTIATE_TEST_SUITE_P(
    Chooser, ChooserEdit,
    ::testing::Values(PickCase{"ZooByButton", {.story = "ZOO", .how = Pick::Button, .text = kZoo}},
                      PickCase{"SampleByButton",
                               {.story = "SAMPLEA", .how = Pick::Button, .sample = true, .text = kSample}},
                      PickCase{"AntByDoubleClick", {.story = "ANT", .how = Pick::DoubleClick, .text = kAnt}},
                      PickCase{
                          "SampleByDoubleClick",
                          {.story = "SAMPLEA", .how = Pick::DoubleClick, .sample = true, .text = kSample}}),
    CaseName());

TEST_F(ChooserTest, SavingAnOpenedStoryWritesItBackUnderItsName) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    Open();
    ClickRow("ZOO");
    Click(Form2->Button2);
    // By now the chooser is closed, but its hidden list still has ZOO selected, and the save goes
    // by that selection. ANT is read as well because it is row 0, the one an opening selects by
    // itself.
    Form1->Memo1->SetText("A *noun* flew.");
    Click(Form1->Button1);
    EXPECT_EQ(dir->Read("ZOO.DAT"), "A *noun* flew.");
    EXPECT_EQ(dir->Read("ANT.DAT"), kAnt);
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle ZOO");
    EXPECT_EQ(Listed(), (Items{"ANT", "SAMPLEA", "ZOO"}));
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(ChooserTest, PlayWithNothingSelectedDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    ListOfStories();
    // Opening has selected the first row, so the selection has to be removed by hand. The text
    // "old" would be gone if a story were loaded after all. Playing without a selection keeps the
    // chooser open, unlike editing in the next test.
    Form2->ListBox1->SetItemIndex(-1);
    Form1->Memo1->SetText("old");
    Click(Form2->Button2);
    ExpectOpenAndActive();
    EXPECT_EQ(Selected(), -1);
    EXPECT_EQ(ShownControls(), Items{"Label1"});
    EXPECT_EQ(Form1->Memo1->Text(), "old");
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(ChooserTest, EditWithNothingSelectedClosesAndOpensNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    Open();
    Form2->ListBox1->SetItemIndex(-1);
    Form1->Memo1->SetText("old");
    // In edit mode the button closes the chooser even without a selection, and the main window
    // stays on its bare screen with the old text untouched.
    Click(Form2->Button2);
    ExpectClosed();
    EXPECT_EQ(ShownControls(), Items{"Label1"});
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
    EXPECT_EQ(Form1->Memo1->Text(), "old");
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(ChooserTest, AStoryWithNothingToFillIsRefusedAfterTheChooserClosed) {
    dir->Write("PLAIN.DAT", "No stars here.");
    StartProgram();
    ListOfStories();
    // The check runs inside the box, the one moment that shows the order: the chooser has to be
    // hidden before the message comes up. No row is clicked first, since opening has already
    // selected PLAIN, the single story.
    WatchBoxes([](const TDialogCall&) { EXPECT_FALSE(Form2->Visible()); });
    Click(Form2->Button2);
    EXPECT_EQ(dialogs->Texts(), Items{"Problem with saved game"});
    ExpectClosed();
    EXPECT_EQ(ShownControls(), Items{"Label1"});
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
}

// --- deleting

TEST_F(ChooserTest, ASampleStoryIsRefusedAndTheChooserStaysOpen) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    Open();
    ClickRow("SAMPLEA");
    // The box does not take the activation from the chooser.
    WatchBoxes([](const TDialogCall&) { EXPECT_TRUE(Form2->Active()); });
    Click(Form2->Button3);
    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Calls[0].Kind, TDialogKind::Message);
    EXPECT_EQ(dialogs->Calls[0].Text, "Cannot delete sample story");
    ExpectOpenAndActive();
    EXPECT_EQ(Selected(), Row("SAMPLEA"));
    EXPECT_EQ(Listed(), (Items{"ANT", "SAMPLEA", "ZOO"}));
    EXPECT_EQ(dir->Read("SAMPLEA.DAT"), kSample);
    // Closing the chooser puts the tag back to 0, so finding EditMode here shows that the refusal
    // did not send it through a close on the way.
    EXPECT_EQ(Form1->Tag, EditMode);
    ExpectMode(true);

    // Still in edit mode with its selection: "&Edit Story" opens the sample.
    Click(Form2->Button2);
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle SAMPLEA");
    EXPECT_TRUE(Form1->Label5->Visible());
}

TEST_F(ChooserTest, DeletingTakesTheStoryOffTheListAndTheDiskAndSelectsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    Open();
    ClickRow("ZOO");
    Click(Form2->Button3);
    EXPECT_EQ(Listed(), (Items{"ANT", "SAMPLEA"}));
    EXPECT_FALSE(dir->Exists("ZOO.DAT"));
    EXPECT_EQ(dir->Read("ANT.DAT"), kAnt);
    // The selection does not move on to a neighbour, so a second press of Button3 cannot take
    // another story with it.
    EXPECT_EQ(Selected(), -1);
    ExpectOpenAndActive();
    EXPECT_EQ(Form1->Tag, EditMode);
    EXPECT_TRUE(dialogs->Calls.empty());

    // Nothing is selected now: "&Edit Story" closes the chooser and opens nothing.
    Click(Form2->Button2);
    ExpectClosed();
    EXPECT_EQ(ShownControls(), Items{"Label1"});
    // The next opening selects the first name again.
    Open();
    EXPECT_EQ(Selected(), 0);
}

TEST_F(ChooserTest, AfterADeletionADoubleClickOpensAnotherName) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    Open();
    ClickRow("ZOO");
    Click(Form2->Button3);
    ASSERT_EQ(Selected(), -1);
    DoubleClickRow("ANT");
    ExpectClosed();
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle ANT");
    EXPECT_EQ(Form1->Memo1->Text(), kAnt);
    EXPECT_TRUE(Form1->Memo1->Visible());
}

TEST_F(ChooserTest, AStoryWhoseFileIsAlreadyGoneIsTakenOffSilently) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    Open();
    ClickRow("ZOO");
    // The file goes behind the program's back while its name is still listed. The wanted end, no
    // file and no name, is then reached without an error, unlike in the next test, where the file
    // is there and resists.
    ASSERT_TRUE(std::filesystem::remove(dir->Path() + "/ZOO.DAT"));
    Click(Form2->Button3);
    EXPECT_EQ(Listed(), (Items{"ANT", "SAMPLEA"}));
    EXPECT_TRUE(dialogs->Calls.empty());
    ExpectOpenAndActive();
}

TEST_F(ChooserTest, AStoryFileThatCannotBeErasedIsReportedAndStaysListed) {
    dir->Write("LOCKED.DAT", "A *noun*.");
    // On POSIX systems the permission to remove a file is that of its directory, not of the file.
    // There the refusal of a read-only story has to come from the program itself. The name must
    // stay listed, because the story still exists.
    dir->SetMode("LOCKED.DAT", 0444);
    StartProgram();
    Open();
    ClickRow("LOCKED");
    Click(Form2->Button3);
    EXPECT_EQ(dialogs->Errors(), Items{"Cannot delete file LOCKED.DAT."});
    EXPECT_EQ(Listed(), Items{"LOCKED"});
    EXPECT_EQ(dir->Read("LOCKED.DAT"), "A *noun*.");
    ExpectOpenAndActive();
    EXPECT_EQ(Form1->Tag, EditMode);
}

TEST_F(ChooserTest, DeleteWithNothingSelectedDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    Open();
    Form2->ListBox1->SetItemIndex(-1);
    Click(Form2->Button3);
    EXPECT_EQ(Listed(), (Items{"ANT", "SAMPLEA", "ZOO"}));
    for (const char* file : {"ANT.DAT", "SAMPLEA.DAT", "ZOO.DAT"}) EXPECT_TRUE(dir->Exists(file)) << file;
    EXPECT_TRUE(dialogs->Calls.empty());
    ExpectOpenAndActive();
}

TEST_F(ChooserTest, DeletingEveryStoryLeavesItOpenAndEmptyAndBothCommandsThenRefuse) {
    // Writes the two stories itself instead of calling StartWithStories, whose word files would
    // remain and spoil the check below that the directory is empty.
    dir->Write("ANT.DAT", kAnt);
    dir->Write("ZOO.DAT", kZoo);
    StartProgram();
    Open();
    // A deletion leaves nothing selected, so each round has to click a row again. Row 0 is looked
    // up anew every time because the names move up.
    while (Form2->ListBox1->Items().Count() > 0) {
        ClickRow(Form2->ListBox1->Items().Get(0).str().c_str());
        Click(Form2->Button3);
    }
    ExpectOpenAndActive();
    EXPECT_EQ(Selected(), -1);
    EXPECT_TRUE(std::filesystem::is_empty(dir->Path()));
    EXPECT_TRUE(dialogs->Calls.empty());
    Click(Form2->Button2);
    ExpectClosed();

    Open();
    ListOfStories();
    EXPECT_EQ(dialogs->Texts(), (Items{"No games stored currently", "No stories currently"}));
    EXPECT_FALSE(Form2->Visible());
}

// --- every way out

struct WayOutCase : NamedCase {
    // Called from inside the test, when the program is running and Form2 exists; the parameters
    // themselves are made earlier.
    std::function<void()> leave;
};

class ChooserWayOut : public ChooserTest, public ::testing::WithParamInterface<WayOutCase> {};

TEST_P(ChooserWayOut, ClosesItAndPutsTheModeBackToPlay) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    Open();
    ClickRow("ZOO");
    ASSERT_EQ(Form1->Tag, EditMode);
    // Leaving hides the chooser and also activates the main window, and either could report a
    // deactivation. The count makes sure that the handler runs exactly once. The original is still
    // called, so the closing goes its usual way.
    int deactivations = 0;
    TNotifyEvent deactivate = Form2->OnDeactivate;
    Form2->OnDeactivate = [&](TObject* sender) {
        ++deactivations;
        deactivate(sender);
    };
    GetParam().leave();

    ExpectClosed();
    EXPECT_EQ(deactivations, 1);
    EXPECT_EQ(ShownControls(), Items{"Label1"}) << "the main window is left as it was";
    // Hidden, it keeps its list and its selection.
    EXPECT_EQ(Listed(), (Items{"ANT", "SAMPLEA", "ZOO"}));
    // The hidden list keeps ZOO, row 2, which the editor needs to save under the right name. The
    // next opening is what resets it to row 0.
    EXPECT_EQ(Selected(), Row("ZOO"));
    EXPECT_TRUE(dialogs->Calls.empty());

    // The next "&List of Stories" opens it in play mode, on the first name.
    ListOfStories();
    ExpectOpenAndActive();
    ExpectMode(false);
    EXPECT_EQ(Selected(), 0);
}

void MainWindowActivatedByTheWindowSystem() {
    // Past the time in which the window system's news is taken to be about the chooser's own showing.
    QTest::qWait(400);
    // Activation by the window system arrives later as an event, so the wait after this line gives
    // it time to come in before the test looks at the result.
    Form1->Window()->activateWindow();
    QTest::qWait(400);
}

INSTANTIATE_TEST_SUITE_P(Chooser, ChooserWayOut,
                         ::testing::Values(WayOutCase{"Exit", [] { Form2->Button1->Button()->click(); }},
                                           WayOutCase{"CloseBox", [] { Form2->Window()->close(); }},
                                           WayOutCase{"ClickOnTheMainWindow", ClickMainWindow},
                                           WayOutCase{"MainWindowShown", [] { Form1->Show(); }},
                                           WayOutCase{"MainWindowActivatedByTheWindowSystem",
                                                      MainWindowActivatedByTheWindowSystem}),
                         CaseName());

TEST_F(ChooserTest, AClickOnTheMenuBarClosesItBeforeTheCommandRuns) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
    Open();
    ASSERT_EQ(Form1->Tag, EditMode);
    ClickRow("ZOO");
    QMenuBar* bar = Form1->Menu()->Bar();
    // The one click does two things in turn. The play command does not touch the tag, so the 0
    // found afterwards can only come from the chooser having closed before the command opened it
    // again.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Form1->ChooseGame1->Action()).center());
    // Closed by the press, opened again by the command, now in play mode.
    ExpectOpenAndActive();
    EXPECT_EQ(Form1->Tag, 0);
    ExpectMode(false);
    EXPECT_EQ(Selected(), 0);
    EXPECT_TRUE(dialogs->Calls.empty());
}

// --- a story that cannot be read

enum class Cause { Gone, TooLarge, NotAFile };

// Both modes are run with each cause. The message depends on the cause alone, so the play and edit
// rows expect the same texts.
struct FailedLoadCase : NamedCase {
    bool editing;
    Cause cause;
    const char* error;
};

class ChooserFailedLoad : public ChooserTest, public ::testing::WithParamInterface<FailedLoadCase> {};

TEST_P(ChooserFailedLoad, EndsTheCommandInTheErrorBoxAndTheChooserStaysOpen) {
    const FailedLoadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    c.editing ? Open() : ListOfStories();
    ClickRow("ZOO");
    const std::string zoo = dir->Path() + "/ZOO.DAT";
    switch (c.cause) {
    case Cause::Gone:
        ASSERT_TRUE(std::filesystem::remove(zoo));
        break;
    case Cause::TooLarge:
        // Three bytes and 32756 make 32759, just under 32768, and the program is expected to
        // refuse that already. The star-word at the front gives the story something to fill, so
        // the refusal is about its size.
        dir->Write("ZOO.DAT", "*x*" + std::string(32756, 'a'));
        break;
    case Cause::NotAFile:
        ASSERT_TRUE(std::filesystem::remove(zoo));
        // A directory under the story's name exists but cannot be read as a file, which must give
        // the same error as a missing one.
        dir->MakeDir("ZOO.DAT");
        break;
    }
    // Marks that a load would overwrite. Finding both unchanged below shows that the failed
    // command stopped before it put anything into the text box or CurrentStory.
    Form1->Memo1->SetText("before");
    CurrentStory = "BEFORE";
    Click(Form2->Button2);

    ASSERT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dialogs->Errors(), Items{c.error});
    ExpectOpenAndActive();
    ExpectMode(c.editing);
    EXPECT_EQ(Form1->Tag, c.editing ? EditMode : 0);
    EXPECT_EQ(Selected(), Row("ZOO"));
    // The main window is as the opening command left it.
    EXPECT_EQ(ShownControls(), Items{"Label1"});
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
    EXPECT_EQ(Form1->Memo1->Text(), "before");
    EXPECT_EQ(CurrentStory, "BEFORE");

    // With the file back, the same command goes through.
    std::filesystem::remove_all(zoo);
    dir->Write("ZOO.DAT", kZoo);
    // No new click on the row: the selection survived the failure, so the same button is enough.
    // The count of boxes staying at 1 shows that the second try raised no error.
    Click(Form2->Button2);
    ExpectClosed();
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle ZOO");
    EXPECT_EQ(Form1->Memo1->ReadOnly(), !c.editing);
    EXPECT_EQ(dialogs->Calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Chooser, ChooserFailedLoad,
    ::testing::Values(FailedLoadCase{"PlayGone", false, Cause::Gone, "Cannot open file ZOO.DAT."},
                      FailedLoadCase{"PlayTooLarge", false, Cause::TooLarge, "Text greater than 32K."},
                      FailedLoadCase{"PlayNotAFile", false, Cause::NotAFile, "Cannot open file ZOO.DAT."},
                      FailedLoadCase{"EditGone", true, Cause::Gone, "Cannot open file ZOO.DAT."},
                      FailedLoadCase{"EditTooLarge", true, Cause::TooLarge, "Text greater than 32K."},
                      FailedLoadCase{"EditNotAFile", true, Cause::NotAFile, "Cannot open file ZOO.DAT."}),
    CaseName());

// The editor saves under the chooser's selection, so it must not be left open for a story that was
// never read while the chooser stays up to have another name picked.
TEST_F(ChooserTest, AStoryThatCannotBeOpenedLeavesNoEditorToSaveUnderAnotherName) {
    ASSERT_NO_FATAL_FAILURE(StartWithStories());
    Open();
    ClickRow("ZOO");
    ASSERT_TRUE(std::filesystem::remove(dir->Path() + "/ZOO.DAT"));
    Click(Form2->Button2);
    ASSERT_EQ(dialogs->Errors(), Items{"Cannot open file ZOO.DAT."});
    // Moves the selection to ANT after the failed opening of ZOO. An editor left open at this
    // point would save its text into ANT.DAT, so the checks below look for the bare screen and for
    // ANT's file unchanged.
    ClickRow("ANT");
    ClickMainWindow();
    ExpectClosed();
    EXPECT_EQ(ShownControls(), Items{"Label1"});
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
    EXPECT_EQ(dir->Read("ANT.DAT"), kAnt);
}

} // namespace

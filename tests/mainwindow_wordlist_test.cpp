// The word list screen: what "&Word List" opens, a pick from the word type box, and the four
// buttons, driven the way a user drives them (typed keys, mouse clicks, picks from the list).

#include "tests/TestSupport.h"
#include "ui/Unit1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Items = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

// The screen's two forms.
const Items kNoTypeForm = {"Label1", "Label3", "ComboBox1", "Button8", "Button3"};
// Builds the control list expected once the word controls are on screen, for comparison with
// ShownControls(). The vectors are compared element by element, so the order of the names matters
// as much as their presence.
Items TypeForm(bool label4) {
    Items shown = {"Label1",  "Label3",  "ComboBox1", "ListBox1", "Button6",
                   "Button7", "Button8", "Edit2",     "Button3"};
    // Label4 belongs third, between Label3 and ComboBox1; appending it at the end would fail the
    // comparison even with the right controls on screen.
    if (label4) shown.insert(shown.begin() + 2, "Label4");
    return shown;
}

// The line edit inside the editable combo box. Typing here changes the box's text without picking
// an item, which is how the tests reach the state of a type name with no chosen type.
QLineEdit* TypeField() {
    return Form1->ComboBox1->Combo()->lineEdit();
}
QLineEdit* WordField() {
    return Form1->Edit2->LineEdit();
}

// Keys as a keyboard delivers them, one character each, into the focused field with its text
// selected, so the typing replaces it.
void Type(QLineEdit* field, const QString& text) {
    // Taking the focus also moves it out of the other entry field, so typing in one field after
    // the other exercises the leaving of the first as well.
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    // An empty text would send no key at all in the loop below and leave the old content standing.
    // Backspace removes the selected text, so the field ends up empty through a real key press.
    if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
    // Each character travels as the text of the key event, with no key code worked out for it, so
    // a letter such as É arrives like any other. Going through key events also keeps the field's
    // length limit in force.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Clicks with the mouse instead of calling the handler, so a hidden button fails the test. The
// ASSERT leaves only this helper: the failure is recorded, but the calling test goes on with its
// next line.
void Press(TButton* button) {
    ASSERT_TRUE(button->Widget()->isVisible()) << button->Caption().str() << " is not on screen";
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
}

// A pick from the drop-down list: the box selects the item and reports the choice.
void Pick(int index) {
    QComboBox* box = Form1->ComboBox1->Combo();
    // Setting the index in code does not emit activated, which Qt keeps for choices made by the
    // user, so the signal is sent by hand afterwards. Picking the index that is already current
    // therefore still reports a choice.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// A mouse click on a word of the list.
void ClickWord(int index) {
    QListView* view = Form1->ListBox1->View();
    // The rectangle is in viewport coordinates, which is why both the hit test and the click below
    // use the viewport and not the list view itself.
    QRect at = view->visualRect(view->model()->index(index, 0));
    ASSERT_TRUE(at.isValid());
    // A long list is laid out in batches; the click waits until the word is in place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->indexAt(at.center()).row() == index; }));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
    // Confirms that the click really selected the word; otherwise a later check that a delete
    // changed nothing could pass for the wrong reason.
    ASSERT_EQ(Form1->ListBox1->ItemIndex(), index);
}

// Reads what the box holds, not the type file. Tests compare the two separately because a failed
// save leaves them different.
Items Types() {
    return Form1->ComboBox1->Items().GetAll();
}
Items Words() {
    return Form1->ListBox1->Items().GetAll();
}

// Fixture for the word list tests. Open() may be called repeatedly in one test: the first call
// starts the program, later ones only write the given files and trigger the menu command again,
// which is how reopening is tested.
class WordListScreen : public ProgramTest {
protected:
    // Writes the files, starts the program on them (if it is not running) and opens the screen.
    void Open(const Files& files = {}) {
        // The files are written before the program starts, because it reads the type list at
        // start-up. On a later call they change under the running program, and the menu command
        // has to pick them up.
        for (const auto& [name, bytes] : files) dir->Write(name, bytes);
        if (!app) {
            StartProgram();
            // Focus moves as it does for a user: a click takes it from the field being typed in.
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
        }
        Form1->WordList1->Action()->trigger();
    }
    // Opens the screen on noun (cat, dog), verb (run) and place (no word file).
    void OpenThreeTypes() {
        // A word file belongs to a type by position, counted from 0: wordlist.0 holds noun's words
        // and wordlist.1 verb's. Place stands at position 2 and has no wordlist.2, which gives the
        // tests a type without a word file.
        Open({{"wordtype.w", "noun\r\nverb\r\nplace\r\n"},
              {"wordlist.0", "cat\r\ndog\r\n"},
              {"wordlist.1", "run\r\n"}});
    }
    // Returns the caption even while the label is hidden, so it says nothing about visibility;
    // that is checked through Visible() or ShownControls().
    std::string Label4() const { return Form1->Label4->Caption().str(); }
};

// --- Opening the screen

// The files, and what the screen shows.
struct OpenRow {
    // One start state and the screen expected from it. Fields left out of a row keep their
    // defaults, which describe a screen without types, words or caption.
    Files files = {};
    const char* readOnly = nullptr; // a file made read-only before the screen opens
    Items types = {};
    Items words = {};
    const char* label4 = nullptr; // the caption, nullptr when Label4 stays hidden
};
using OpenCase = Named<OpenRow>;

class WordListOpen : public WordListScreen, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(WordListOpen, ShowsTheFirstTypeAndItsWords) {
    const OpenCase& c = GetParam();
    // Written here and not passed to Open(), because the read-only mode can be set only once the
    // file exists and must be in place before the program first reads it.
    for (const auto& [name, bytes] : c.files) dir->Write(name, bytes);
    // Mode 0444 leaves the file readable but not writable. The ReadOnlyWordFile row expects such a
    // file to be treated like a missing one: the type is listed, but neither its words nor its
    // caption appear.
    if (c.readOnly) dir->SetMode(c.readOnly, 0444);
    Open();

    EXPECT_EQ(Types(), c.types);
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), c.types.empty() ? -1 : 0);
    EXPECT_EQ(Form1->ComboBox1->Text().str(), c.types.empty() ? "" : c.types[0]);
    EXPECT_EQ(Words(), c.words);
    // The form follows from the types alone, and a non-null label4 adds the caption.
    // FirstTypeWithoutWordFile, for instance, expects the list and the word buttons but no Label4.
    EXPECT_EQ(ShownControls(), c.types.empty() ? kNoTypeForm : TypeForm(c.label4 != nullptr));
    if (c.label4) {
        EXPECT_EQ(Label4(), c.label4);
        // The caption sizes its label.
        auto* label = static_cast<QLabel*>(Form1->Label4->Widget());
        EXPECT_EQ(label->width(), label->sizeHint().width());
    }
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
    EXPECT_EQ(QPoint(Form1->ComboBox1->Left(), Form1->ComboBox1->Top()), QPoint(178, 153));
    // A missing, empty or read-only file must pass silently; opening the screen is expected to
    // raise no message in any of these rows.
    EXPECT_TRUE(dialogs->Calls.empty());
}

// In the WordsSorted row the file holds dog, ant, cat and the list must show ant, cat, dog, so the
// order on screen comes from the list and not from the file.
INSTANTIATE_TEST_SUITE_P(
    Files, WordListOpen,
    ::testing::Values(OpenCase{"NoTypeFile", {}},
                      OpenCase{"EmptyTypeFile", {.files = {{"wordtype.w", ""}, {"wordlist.0", "cat\r\n"}}}},
                      OpenCase{"WordsSorted",
                               {.files = {{"wordtype.w", "noun\r\nverb\r\n"},
                                          {"wordlist.0", "dog\r\nant\r\ncat\r\n"}},
                                .types = {"noun", "verb"},
                                .words = {"ant", "cat", "dog"},
                                .label4 = "noun list"}},
                      OpenCase{"FirstTypeWithoutWordFile",
                               {.files = {{"wordtype.w", "noun\r\nverb\r\n"}, {"wordlist.1", "run\r\n"}},
                                .types = {"noun", "verb"}}},
                      // The caption follows the file being there, not its holding words.
                      OpenCase{"EmptyWordFile",
                               {.files = {{"wordtype.w", "noun\r\n"}, {"wordlist.0", ""}},
                                .types = {"noun"},
                                .label4 = "noun list"}},
                      OpenCase{"ReadOnlyWordFile",
                               {.files = {{"wordtype.w", "noun\r\n"}, {"wordlist.0", "cat\r\n"}},
                                .readOnly = "wordlist.0",
                                .types = {"noun"}}},
                      // Written outside the program: shown as the list holds it.
                      OpenCase{"TypeAsStored",
                               {.files = {{"wordtype.w", "Big Noun\r\n"}, {"wordlist.0", "cat\r\n"}},
                                .types = {"Big Noun"},
                                .words = {"cat"},
                                .label4 = "Big Noun list"}}),
    CaseName());

TEST_F(WordListScreen, ReopeningStartsAgainFromTheFiles) {
    OpenThreeTypes();
    // Verb is picked and both fields are filled with stray text, so that each later check proves a
    // reset and not merely a state that never changed.
    Pick(1);
    Type(TypeField(), "typed type");
    Type(WordField(), "typed word");
    // The new order moves place to position 0, so wordlist.0 now supplies place's words. A screen
    // that kept its old types or its old choice would not show park under the caption "place
    // list".
    dir->Write("wordtype.w", "place\r\nnoun\r\n");
    dir->Write("wordlist.0", "park\r\n");
    Open();
    EXPECT_EQ(Types(), (Items{"place", "noun"}));
    EXPECT_EQ(Form1->ComboBox1->Text(), "place");
    EXPECT_EQ(Form1->Edit2->Text(), "");
    EXPECT_EQ(Words(), Items{"park"});
    EXPECT_EQ(Label4(), "place list");

    // Opened from itself with no types any more: the box is emptied, the word controls stay.
    std::filesystem::remove(dir->Path() + "/wordtype.w");
    // Text is typed again so that the empty box checked below must come from the reopening itself.
    Type(TypeField(), "typed type");
    Open();
    EXPECT_EQ(Types(), Items{});
    EXPECT_EQ(Form1->ComboBox1->Text(), "");
    EXPECT_EQ(ShownControls(), TypeForm(true));
    EXPECT_TRUE(dialogs->Calls.empty());
}

// --- A pick from the word type box

TEST_F(WordListScreen, APickShowsThatTypesWordsAndCaption) {
    OpenThreeTypes();
    struct Step {
        int pick;
        Items words;
        const char* label4;
    };
    // The steps go from a type with words to one without a word file and back, so the caption has
    // to disappear and return. The last step picks the type already chosen, and the words must be
    // loaded once, not added a second time.
    for (const Step& step : {Step{1, {"run"}, "verb list"}, Step{2, {}, nullptr},
                             Step{0, {"cat", "dog"}, "noun list"}, Step{0, {"cat", "dog"}, "noun list"}}) {
        SCOPED_TRACE(step.pick);
        Pick(step.pick);
        EXPECT_EQ(Form1->ComboBox1->Text().str(), Types()[static_cast<std::size_t>(step.pick)]);
        EXPECT_EQ(Words(), step.words);
        EXPECT_EQ(Form1->Label4->Visible(), step.label4 != nullptr);
        if (step.label4) {
            EXPECT_EQ(Label4(), step.label4);
        }
    }
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(WordListScreen, APickDropsTheWordSelection) {
    OpenThreeTypes();
    // Selects dog at index 1 of noun's list. Verb's list has a single word, so a selection carried
    // over the pick would point past its end.
    ClickWord(1);
    Pick(1);
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
    // With no word selected, the delete must leave both the new type's file and the old type's
    // file as they were.
    Press(Form1->Button7);
    EXPECT_EQ(Words(), Items{"run"});
    EXPECT_EQ(dir->Read("wordlist.1"), "run\r\n");
    EXPECT_EQ(dir->Read("wordlist.0"), "cat\r\ndog\r\n");
}

TEST_F(WordListScreen, APickOnTheEditorScreenLoadsTheHiddenList) {
    OpenThreeTypes();
    // Leaves the word list screen for the editor. A pick there still loads the type's words into
    // the list box while the box itself stays hidden.
    Form1->Open1->Action()->trigger();
    Pick(1);
    EXPECT_FALSE(Form1->ListBox1->Visible());
    EXPECT_EQ(Words(), Items{"run"});
    EXPECT_TRUE(Form1->Label4->Visible());
    EXPECT_EQ(Label4(), "verb list");
}

// Typed into an empty screen, given a word, then chosen again from the opened drop-down list.
TEST_F(WordListScreen, TheCaptionComesWhenTheTypeIsChosenAgainAfterItsFirstWord) {
    Open();
    Type(TypeField(), "verb");
    Press(Form1->Button8);
    Type(WordField(), "jump");
    Press(Form1->Button6);
    EXPECT_EQ(Words(), Items{"jump"});
    // The first word has just created the word file, yet the caption stays hidden: adding a word
    // does not refresh it. It appears when the type is chosen again and its file is found.
    EXPECT_FALSE(Form1->Label4->Visible());

    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
    QComboBox* box = Form1->ComboBox1->Combo();
    box->showPopup();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // A release right after the popup opened is taken as the end of the opening click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // The clicked item is already the current one, so the index does not change. The words and the
    // caption are refreshed because Qt reports activated for every choice by the user, changed or
    // not.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_TRUE(Form1->Label4->Visible());
    EXPECT_EQ(Label4(), "verb list");
    EXPECT_EQ(Words(), Items{"jump"});
}

// A word file too large for the list stops its load part-way; the part must never be written back.
TEST_F(WordListScreen, AWordListLoadedInPartIsNeverSaved) {
    // Kept as a string so that the files can be compared byte for byte at the end. A partly loaded
    // list written back would be shorter and show up at once.
    const std::string huge = NumberedLines("w", 100000, 32768 + 10);
    struct Way {
        const char* name;
        void (*load)(); // loads the type's words
    };
    // The two ways in which a type's words get loaded. Verb is picked at position 1; place is
    // added as a new type after noun and verb, takes position 2 and so meets the file wordlist.2.
    const Way ways[] = {
        {"verb", [] { Pick(1); }},
        {"place",
         [] {
             Type(TypeField(), "place");
             Press(Form1->Button8);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way needs its own run, since the error calls are counted and the first way leaves a
        // half-filled list behind.
        TearDown();
        SetUp();
        // verb's file, and a file left at place's position by something outside the program.
        Open({{"wordtype.w", "noun\r\nverb\r\n"},
              {"wordlist.0", "cat\r\n"},
              {"wordlist.1", huge},
              {"wordlist.2", huge}});
        way.load();
        EXPECT_EQ(dialogs->Errors(), Items{"Unable to insert a line."});
        EXPECT_FALSE(Words().empty());
        // This is what protects the file. After the failed load no type counts as chosen, although
        // its name stays in the box, so the two buttons pressed below have no type to save for.
        EXPECT_EQ(Form1->ComboBox1->ItemIndex(), -1);
        EXPECT_EQ(Form1->ComboBox1->Text(), way.name);

        // Selected straight away: a click would wait for the long list's layout.
        Form1->ListBox1->SetItemIndex(0);
        Press(Form1->Button7);
        Type(WordField(), "aaa");
        Press(Form1->Button6);
        EXPECT_EQ(dir->Read("wordlist.1"), huge);
        EXPECT_EQ(dir->Read("wordlist.2"), huge);
        // Still the one error from the load: neither the delete nor the add tried to save and
        // failed.
        EXPECT_EQ(dialogs->Errors().size(), 1u);
    }
}

// --- "&New Word Type"

TEST_F(WordListScreen, ANewTypeOnAnEmptyScreenBringsTheWordControls) {
    Open();
    // The blanks and the capital show that the name is trimmed and put in lower case before it is
    // stored; the file, the list and the box must all hold "verb".
    Type(TypeField(), "  Verb ");
    Press(Form1->Button8);
    EXPECT_EQ(dir->Read("wordtype.w"), "verb\r\n");
    EXPECT_EQ(Types(), Items{"verb"});
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(Form1->ComboBox1->Text(), "verb");
    EXPECT_EQ(Words(), Items{});
    EXPECT_EQ(ShownControls(), TypeForm(false));
    // Adding a type writes the type file only. The word file comes into being with the first added
    // word, which is why no caption is expected yet.
    EXPECT_FALSE(dir->Exists("wordlist.0"));
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(WordListScreen, ANewTypeIsAppendedAndChosen) {
    OpenThreeTypes();
    // Selects cat in noun's list, so that a selection surviving the change of type would be
    // noticed by the delete further down.
    ClickWord(0);
    Type(TypeField(), "Adjective");
    Press(Form1->Button8);
    EXPECT_EQ(dir->Read("wordtype.w"), "noun\r\nverb\r\nplace\r\nadjective\r\n");
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 3);
    EXPECT_EQ(Form1->ComboBox1->Text(), "adjective");
    EXPECT_EQ(Words(), Items{});
    EXPECT_FALSE(Form1->Label4->Visible());
    // The words shown before are not the new type's: a delete now touches nothing.
    Press(Form1->Button7);
    EXPECT_FALSE(dir->Exists("wordlist.3"));
    EXPECT_EQ(dir->Read("wordlist.0"), "cat\r\ndog\r\n");
}

TEST_F(WordListScreen, ANewTypeShowsAWordFileLeftAtItsPosition) {
    // Noun is the only type, so the next one gets position 1, where wordlist.1 already lies. The
    // new type takes over that file's words, and its caption shows because the file exists.
    Open({{"wordtype.w", "noun\r\n"}, {"wordlist.1", "run\r\n"}});
    Type(TypeField(), "verb");
    Press(Form1->Button8);
    EXPECT_EQ(Words(), Items{"run"});
    EXPECT_TRUE(Form1->Label4->Visible());
    EXPECT_EQ(Label4(), "verb list");
}

// A start state and a typed name that "&New Word Type" must turn down. A duplicate, blank or empty
// name is refused silently; a full list is refused with a message.
struct RefusedType : NamedCase {
    std::string typeFile;
    QString typed;
    bool full; // "Twenty types: full" is shown
};

class WordListRefusedType : public WordListScreen, public ::testing::WithParamInterface<RefusedType> {};

TEST_P(WordListRefusedType, ChangesNothing) {
    const RefusedType& c = GetParam();
    Open({{"wordtype.w", c.typeFile}, {"wordlist.0", "cat\r\n"}});
    // Taken from the box after opening, so the check afterwards compares the list with itself
    // before the press.
    Items types = Types();
    Type(TypeField(), c.typed);
    Press(Form1->Button8);

    if (c.full) {
        ASSERT_EQ(dialogs->Calls.size(), 1u);
        EXPECT_EQ(dialogs->Calls[0].Kind, TDialogKind::Message);
        EXPECT_EQ(dialogs->Calls[0].Text, "Twenty types: full");
        EXPECT_EQ(dialogs->Calls[0].Caption, ProgramFileName());
    } else {
        EXPECT_TRUE(dialogs->Calls.empty());
    }
    EXPECT_EQ(Types(), types);
    // The refusal does not bring back the earlier choice: typing dropped it, and even a name equal
    // to a listed type, such as "verb", does not select that type.
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(dir->Read("wordtype.w"), c.typeFile);
    // The text stays exactly as typed, blanks and capitals included; trimming and lowering apply
    // to the stored name and not to the field.
    EXPECT_EQ(Form1->ComboBox1->Text().str(), c.typed.toStdString());
    EXPECT_EQ(Words(), Items{"cat"});
    EXPECT_EQ(ShownControls(), TypeForm(true));
}

// The rows with twenty types also fix the order of the checks: an empty text and the duplicate
// "t3" still bring the message, so the limit is tested before the text. Twenty-five types show
// that the limit also holds for a file that already exceeds it.
INSTANTIATE_TEST_SUITE_P(Texts, WordListRefusedType,
                         ::testing::Values(RefusedType{"Duplicate", "noun\r\n", " NOUN", false},
                                           RefusedType{"DuplicateOfAnotherType", "noun\r\nverb\r\n", "verb",
                                                       false},
                                           RefusedType{"Blanks", "noun\r\n", "   ", false},
                                           RefusedType{"Empty", "noun\r\n", "", false},
                                           RefusedType{"TwentyTypes", TypeFile(20), "new", true},
                                           RefusedType{"TwentyTypesEmptyText", TypeFile(20), "", true},
                                           RefusedType{"TwentyTypesDuplicate", TypeFile(20), "t3", true},
                                           RefusedType{"TwentyFiveTypes", TypeFile(25), "new", true}),
                         CaseName());

TEST_F(WordListScreen, EnterInTheFieldsAddsNothing) {
    OpenThreeTypes();
    Type(TypeField(), "thing");
    // An editable Qt combo box by default inserts its text as a new item on Return. The test makes
    // sure that this does not happen, since such an item would be in the list but not in the type
    // file.
    QTest::keyClick(TypeField(), Qt::Key_Return);
    EXPECT_EQ(Types(), (Items{"noun", "verb", "place"}));
    EXPECT_EQ(dir->Read("wordtype.w"), "noun\r\nverb\r\nplace\r\n");
    EXPECT_EQ(Form1->ComboBox1->Text(), "thing");

    // Typing "thing" left no type chosen, and without a type no word could be added anyway.
    // Picking noun again makes the Enter keys in the word field a real test.
    Pick(0);
    Type(WordField(), "emu");
    QTest::keyClick(WordField(), Qt::Key_Return);
    // The keypad's Enter has a key code of its own, so both keys are tried.
    QTest::keyClick(WordField(), Qt::Key_Enter);
    EXPECT_EQ(Words(), (Items{"cat", "dog"}));
    EXPECT_EQ(dir->Read("wordlist.0"), "cat\r\ndog\r\n");
    EXPECT_EQ(Form1->Edit2->Text(), "emu");
    EXPECT_EQ(ShownControls(), TypeForm(true));
    EXPECT_TRUE(dialogs->Calls.empty());
}

// Only a pick from the list chooses a type: a typed name is no choice, when the focus leaves it too.
TEST_F(WordListScreen, LeavingTheTypeFieldChoosesNothing) {
    OpenThreeTypes();
    Type(TypeField(), "verb");
    Type(WordField(), "bee");
    EXPECT_FALSE(TypeField()->hasFocus());
    // "verb" matches the second type exactly, yet the index must stay at -1. Otherwise the box
    // would name verb as chosen while the list still shows noun's words.
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(Form1->ComboBox1->Text(), "verb");
    EXPECT_EQ(Words(), (Items{"cat", "dog"}));
    EXPECT_EQ(Label4(), "noun list");
    // With no type chosen the word must go nowhere: neither to noun, whose words are on screen,
    // nor to verb, whose name is in the box.
    Press(Form1->Button6);
    EXPECT_EQ(Words(), (Items{"cat", "dog"}));
    EXPECT_EQ(dir->Read("wordlist.0"), "cat\r\ndog\r\n");
    EXPECT_EQ(dir->Read("wordlist.1"), "run\r\n");
}

// --- "&Add Word"

struct AddCase : NamedCase {
    // The typed text with the state expected after the press. An accepted word empties the entry,
    // a refused one leaves the text standing, so entryAfter tells the two outcomes apart.
    QString typed;
    std::string entryAfter; // what Edit2 holds afterwards
    Items words;
};

class WordListAdd : public WordListScreen, public ::testing::WithParamInterface<AddCase> {};

TEST_P(WordListAdd, AddsTheTypedWord) {
    const AddCase& c = GetParam();
    OpenThreeTypes();
    Type(WordField(), c.typed);
    Press(Form1->Button6);
    EXPECT_EQ(Form1->Edit2->Text().str(), c.entryAfter);
    EXPECT_EQ(Words(), c.words);
    std::string file;
    // The expected file is built from the expected list, one word per line with a CR LF ending, so
    // the file must hold the same words in the same sorted order as the screen.
    for (const auto& word : c.words) file += word + "\r\n";
    EXPECT_EQ(dir->Read("wordlist.0"), file);
    EXPECT_EQ(Label4(), "noun list");
    EXPECT_EQ(ShownControls(), TypeForm(true));
    EXPECT_TRUE(dialogs->Calls.empty());
}

// "DOG " is compared after trimming and lowering, so it counts as the dog already listed and stays
// in the entry. In the LongTyping row 26 letters are typed and the field keeps the first 20, a to
// t; that word then sorts before cat.
INSTANTIATE_TEST_SUITE_P(
    Texts, WordListAdd,
    ::testing::Values(
        AddCase{"TrimmedAndLowered", "  Bee ", "", {"bee", "cat", "dog"}},
        AddCase{"SortedPlace", "emu", "", {"cat", "dog", "emu"}},
        AddCase{"InnerBlanksKept", "Sea Lion", "", {"cat", "dog", "sea lion"}},
        // The entry takes 20 characters.
        AddCase{"LongTyping", "abcdefghijklmnopqrstuvwxyz", "", {"abcdefghijklmnopqrst", "cat", "dog"}},
        AddCase{"Duplicate", "DOG ", "DOG ", {"cat", "dog"}}, AddCase{"Blanks", "   ", "   ", {"cat", "dog"}},
        AddCase{"Empty", "", "", {"cat", "dog"}}),
    CaseName());

TEST_F(WordListScreen, AWordOutsideAToZIsStoredAsTyped) {
    OpenThreeTypes();
    // Place has no word file, so the add has to create wordlist.2 and the file holds nothing but
    // the new word.
    Pick(2);
    Type(WordField(), QStringLiteral("\u00C9clair"));
    Press(Form1->Button6);
    // The letter is stored as the single byte C9 and keeps its capital form, since lowering covers
    // A to Z only. The literal is split because a hex escape takes in every hex digit that
    // follows, and the c of "clair" is one.
    EXPECT_EQ(dir->Read("wordlist.2"), "\xC9"
                                       "clair\r\n");
    EXPECT_EQ(Words(), Items{"\xC9"
                             "clair"});
}

TEST_F(WordListScreen, NoWordIsAddedWithoutAChosenType) {
    OpenThreeTypes();
    // Editing the box's text drops the choice of noun, although its words stay on screen. The add
    // must then be refused, leaving the typed word in the entry.
    Type(TypeField(), "nou");
    Type(WordField(), "bee");
    Press(Form1->Button6);
    EXPECT_EQ(Words(), (Items{"cat", "dog"}));
    EXPECT_EQ(Form1->Edit2->Text(), "bee");
    EXPECT_EQ(dir->Read("wordlist.0"), "cat\r\ndog\r\n");
    EXPECT_FALSE(dir->Exists("wordlist.2"));
}

// --- "&Delete Word"

TEST_F(WordListScreen, DeleteRemovesTheClickedWordAtOnce) {
    OpenThreeTypes();
    // Cat stands at index 0; only dog may remain in the list and in the file, with no separate
    // save step.
    ClickWord(0);
    Press(Form1->Button7);
    EXPECT_EQ(Words(), Items{"dog"});
    EXPECT_EQ(dir->Read("wordlist.0"), "dog\r\n");
    // Nothing is selected now: a second press does nothing.
    Press(Form1->Button7);
    EXPECT_EQ(dir->Read("wordlist.0"), "dog\r\n");
    EXPECT_EQ(ShownControls(), TypeForm(true));
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(WordListScreen, DeletingTheLastWordLeavesAnEmptyFile) {
    OpenThreeTypes();
    Pick(1);
    ClickWord(0);
    Press(Form1->Button7);
    EXPECT_EQ(Words(), Items{});
    // The file must remain, emptied but not removed, because the caption depends on the file's
    // presence and not on its having words.
    EXPECT_TRUE(dir->Exists("wordlist.1"));
    EXPECT_EQ(dir->Read("wordlist.1"), "");
}

// Checks the two conditions of a delete one at a time: first a chosen type without a selected
// word, then a selected word after the type's name has been edited.
TEST_F(WordListScreen, DeleteNeedsAWordAndAType) {
    OpenThreeTypes();
    Press(Form1->Button7);
    EXPECT_EQ(Words(), (Items{"cat", "dog"}));
    ClickWord(1);
    Type(TypeField(), "noun!");
    Press(Form1->Button7);
    EXPECT_EQ(Words(), (Items{"cat", "dog"}));
    EXPECT_EQ(dir->Read("wordlist.0"), "cat\r\ndog\r\n");
    EXPECT_TRUE(dialogs->Calls.empty());
}

// --- "&Erase entire list"

TEST_F(WordListScreen, EraseOnAnEmptyListAsksNothing) {
    Open();
    // A Yes is queued so that a question, if one were asked, would be answered and recorded. The
    // empty call list then shows that nothing was asked.
    dialogs->Answers.push_back(mrYes);
    Press(Form1->Button3);
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_FALSE(dir->Exists("wordtype.w"));
    EXPECT_EQ(ShownControls(), kNoTypeForm);
}

struct EraseCase : NamedCase {
    TModalResult answer;
    bool erases;
};

class WordListErase : public WordListScreen, public ::testing::WithParamInterface<EraseCase> {};

// Runs the erase once for each answer. The dialog and the things no answer may change are checked
// first, then the refused erase, which returns early, and last the completed one.
TEST_P(WordListErase, AsksFirst) {
    const EraseCase& c = GetParam();
    // A word file at a position no type uses is none of the list's.
    Open({{"wordtype.w", "noun\r\nverb\r\n"},
          {"wordlist.0", "cat\r\n"},
          {"wordlist.1", "run\r\n"},
          {"wordlist.5", "other\r\n"}});
    Type(WordField(), "typed");
    // Must be queued before the press, because the question is asked and answered while the click
    // is being handled.
    dialogs->Answers.push_back(c.answer);
    Press(Form1->Button3);

    ASSERT_EQ(dialogs->Calls.size(), 1u);
    const TDialogCall& box = dialogs->Calls[0];
    EXPECT_EQ(box.Kind, TDialogKind::Confirm);
    EXPECT_EQ(box.Caption, "Confirm");
    EXPECT_EQ(box.Text, "Delete entire word list?");
    EXPECT_EQ(box.X, 205);
    EXPECT_EQ(box.Y, 240);
    // Two types use positions 0 and 1, so the file at position 5 has to survive a Yes as well as a
    // No; the check therefore stands before the branch.
    EXPECT_EQ(dir->Read("wordlist.5"), "other\r\n");
    EXPECT_EQ(Form1->Edit2->Text(), "typed");

    if (!c.erases) {
        EXPECT_EQ(Types(), (Items{"noun", "verb"}));
        EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 0);
        EXPECT_EQ(Form1->ComboBox1->Text(), "noun");
        EXPECT_EQ(Words(), Items{"cat"});
        EXPECT_EQ(dir->Read("wordtype.w"), "noun\r\nverb\r\n");
        EXPECT_EQ(dir->Read("wordlist.0"), "cat\r\n");
        EXPECT_EQ(dir->Read("wordlist.1"), "run\r\n");
        EXPECT_EQ(ShownControls(), TypeForm(true));
        return;
    }
    EXPECT_EQ(Types(), Items{});
    EXPECT_EQ(Form1->ComboBox1->Text(), "");
    EXPECT_EQ(Words(), Items{});
    // The type file is emptied and kept, while the word files of the erased types are removed.
    EXPECT_TRUE(dir->Exists("wordtype.w"));
    EXPECT_EQ(dir->Read("wordtype.w"), "");
    // The erased types take their words with them.
    EXPECT_FALSE(dir->Exists("wordlist.0"));
    EXPECT_FALSE(dir->Exists("wordlist.1"));
    EXPECT_EQ(ShownControls(), kNoTypeForm);

    // A type added afterwards starts with no words.
    Type(TypeField(), "place");
    // Place now takes position 0, which was noun's. Had wordlist.0 been left behind, its word cat
    // would appear as place's.
    Press(Form1->Button8);
    EXPECT_EQ(Words(), Items{});
    EXPECT_FALSE(Form1->Label4->Visible());
    EXPECT_EQ(ShownControls(), TypeForm(false));
}

// Only an explicit Yes erases; closing the box without a choice counts as a No.
INSTANTIATE_TEST_SUITE_P(Answers, WordListErase,
                         ::testing::Values(EraseCase{"Yes", mrYes, true}, EraseCase{"No", mrNo, false},
                                           EraseCase{"ClosedWithoutAChoice", mrNone, false}),
                         CaseName());

// --- Saves that fail

// The files, what the user does, and what the screen and the disk hold after the failed save.
struct FailedSaveRow {
    Files files;
    // A plain function pointer, so the lambdas in the table cannot capture anything. The working
    // directory and the dialog recorder are handed in because they are members of the fixture.
    void (*act)(const TempDir&, DialogRecorder&);
    const char* error;
    Items types;
    int typeIndex;
    std::string typeText;
    Items words = {};
    std::string entry = {};
    Items shown;
    // Names the files to compare after the failure. The same names get their write permission back
    // before the screen is opened again.
    Files onDisk = {}; // unchanged by the failed save
};
using FailedSave = Named<FailedSaveRow>;

const Files kNounWords = {{"wordtype.w", "noun\r\nverb\r\n"}, {"wordlist.0", "ant\r\ncat\r\n"}};

class WordListFailedSave : public WordListScreen, public ::testing::WithParamInterface<FailedSave> {};

// The lists are changed in memory first and saved afterwards, so a failed save leaves the screen
// ahead of the disk. Each row pins down that state, and reopening must then bring the screen back
// to what the files hold.
TEST_P(WordListFailedSave, ShowsTheErrorAndKeepsTheListsAsTheyWereChanged) {
    const FailedSave& c = GetParam();
    Open(c.files);
    c.act(*dir, *dialogs);

    // Compares the whole list of errors, so a second message after the first failure would fail
    // the test too.
    EXPECT_EQ(dialogs->Errors(), Items{c.error});
    EXPECT_EQ(dialogs->Calls.back().Caption, "Quazzle");
    EXPECT_EQ(Types(), c.types);
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), c.typeIndex);
    EXPECT_EQ(Form1->ComboBox1->Text().str(), c.typeText);
    EXPECT_EQ(Words(), c.words);
    // The entry is cleared only after a successful save: in the AddWord rows "bee" is already in
    // the list and still in the field.
    EXPECT_EQ(Form1->Edit2->Text().str(), c.entry);
    EXPECT_EQ(ShownControls(), c.shown);
    for (const auto& [name, bytes] : c.onDisk) EXPECT_EQ(dir->Read(name), bytes) << name;

    // Opened again, the screen shows what the files hold.
    for (const auto& [name, bytes] : c.onDisk) dir->SetMode(name, 0644);
    Open();
    EXPECT_EQ(Types(), TextLines(dir->Read("wordtype.w")));
    // Without a type there is no word list on screen to compare with wordlist.0.
    if (!Types().empty()) {
        EXPECT_EQ(Words(), TextLines(dir->Read("wordlist.0")));
    }
}

// In the NewType and FirstType rows the new name joins the list but is not chosen: the index stays
// at -1 because the save fails before the selection is made.
INSTANTIATE_TEST_SUITE_P(
    Saves, WordListFailedSave,
    ::testing::Values(FailedSave{"NewType",
                                 {.files = kNounWords,
                                  .act =
                                      [](const TempDir& d, DialogRecorder&) {
                                          d.SetMode("wordtype.w", 0444);
                                          Type(TypeField(), "place");
                                          Press(Form1->Button8);
                                      },
                                  .error = "Cannot create file wordtype.w.",
                                  .types = {"noun", "verb", "place"},
                                  .typeIndex = -1,
                                  .typeText = "place",
                                  .shown = TypeForm(true),
                                  .onDisk = {{"wordtype.w", "noun\r\nverb\r\n"}}}},
                      // A directory in the way of the type file: the word controls stay hidden.
                      FailedSave{"FirstType",
                                 {.files = {},
                                  .act =
                                      [](const TempDir& d, DialogRecorder&) {
                                          // A directory with the file's name makes creating the
                                          // file fail even though nothing has been stored yet, a
                                          // case that a read-only file could not stand for.
                                          d.MakeDir("wordtype.w");
                                          Type(TypeField(), "verb");
                                          Press(Form1->Button8);
                                      },
                                  .error = "Cannot create file wordtype.w.",
                                  .types = {"verb"},
                                  .typeIndex = -1,
                                  .typeText = "verb",
                                  .shown = kNoTypeForm}},
                      FailedSave{"AddWord",
                                 {.files = kNounWords,
                                  .act =
                                      [](const TempDir& d, DialogRecorder&) {
                                          // The mode changes after the screen has opened, so the
                                          // words load normally and only the save meets the
                                          // read-only file.
                                          d.SetMode("wordlist.0", 0444);
                                          Type(WordField(), "bee");
                                          Press(Form1->Button6);
                                      },
                                  .error = "Cannot create file wordlist.0.",
                                  .types = {"noun", "verb"},
                                  .typeIndex = 0,
                                  .typeText = "noun",
                                  .words = {"ant", "bee", "cat"},
                                  .entry = "bee",
                                  .shown = TypeForm(true),
                                  .onDisk = {{"wordlist.0", "ant\r\ncat\r\n"}}}},
                      FailedSave{"AddWordDiskFull",
                                 {.files = kNounWords,
                                  .act =
                                      [](const TempDir&, DialogRecorder&) {
                                          Type(WordField(), "bee");
                                          // Declared after the typing, so only the press runs
                                          // under the limit. The new list, ant, bee and cat with
                                          // their line ends, needs 15 bytes and cannot fit in 4,
                                          // yet the old 10 bytes must still be on disk afterwards.
                                          FileSizeLimit full(4);
                                          Press(Form1->Button6);
                                      },
                                  .error = "Stream write error.",
                                  .types = {"noun", "verb"},
                                  .typeIndex = 0,
                                  .typeText = "noun",
                                  .words = {"ant", "bee", "cat"},
                                  .entry = "bee",
                                  .shown = TypeForm(true),
                                  .onDisk = {{"wordlist.0", "ant\r\ncat\r\n"}}}},
                      FailedSave{"DeleteWord",
                                 {.files = kNounWords,
                                  .act =
                                      [](const TempDir& d, DialogRecorder&) {
                                          d.SetMode("wordlist.0", 0444);
                                          // Removes ant. The list shows only cat after the
                                          // failure, while the file still holds both words until
                                          // the screen is opened again.
                                          ClickWord(0);
                                          Press(Form1->Button7);
                                      },
                                  .error = "Cannot create file wordlist.0.",
                                  .types = {"noun", "verb"},
                                  .typeIndex = 0,
                                  .typeText = "noun",
                                  .words = {"cat"},
                                  .shown = TypeForm(true),
                                  .onDisk = {{"wordlist.0", "ant\r\ncat\r\n"}}}},
                      // The type box is emptied before the save; the rest of the erase never happens.
                      FailedSave{"Erase",
                                 {.files = kNounWords,
                                  .act =
                                      [](const TempDir& d, DialogRecorder& dialogs) {
                                          // Makes the first save of the erase fail. The types are
                                          // gone from the box by then, but the words, their
                                          // controls and wordlist.0 must still be there, since the
                                          // steps after the save are not reached.
                                          d.SetMode("wordtype.w", 0444);
                                          dialogs.Answers.push_back(mrYes);
                                          Press(Form1->Button3);
                                      },
                                  .error = "Cannot create file wordtype.w.",
                                  .types = {},
                                  .typeIndex = -1,
                                  .typeText = "",
                                  .words = {"ant", "cat"},
                                  .shown = TypeForm(true),
                                  .onDisk = {{"wordtype.w", "noun\r\nverb\r\n"},
                                             {"wordlist.0", "ant\r\ncat\r\n"}}}}),
    CaseName());

} // namespace

// The main window's word list screen, editor and name dialog when another Quazzle window on the
// same folder (here a second set of the store's controls, driven between the user's clicks) has
// written the same files.

#include "store/LineFile.h"
#include "store/StoryStore.h"
#include "store/WordStore.h"
#include "tests/TestSupport.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

// Clicks a button the way the user does: an error it raises goes to the error box.
void Press(TButton* button) {
    DispatchEvent([button] { button->Click(); });
}

// The other window's controls.
struct OtherWindow {
    // Host comes first because members are built in order and destroyed in reverse: the controls
    // below take its address and must be gone before it is.
    QWidget Host;
    TComboBox Types{&Host};
    TListBox Words{&Host};
    TEdit Entry{&Host};
    TMemo Memo{&Host};
    TListBox Stories{&Host};

    OtherWindow() {
        // The options are set before a word is loaded, so the list is already sorted when
        // OpenWordList fills it.
        TDesign sorted{&Words, 0, 0, 120, 140, nullptr, true, -1};
        sorted.Options = doSorted;
        Words.ApplyDesign(sorted);
    }
    void OpenWordList() {
        // The types have to be listed before the first can be selected, and the index passed to
        // LoadWords is the one selected: index 0 goes with wordlist.0.
        LoadTypes(Types);
        Types.SetItemIndex(0);
        LoadWords(Words, 0);
    }
};

const Items kNoTypeForm = {"Label1", "Label3", "ComboBox1", "Button8", "Button3"};
// The full type form less Label4. Both tests that expect it have just added a type that has no
// words yet.
const Items kTypeFormWithoutCaption = {"Label1",  "Label3",  "ComboBox1", "ListBox1", "Button6",
                                       "Button7", "Button8", "Edit2",     "Button3"};
// The tests that expect this write no type file, so the editor comes up without ComboBox1.
const Items kEditorWithoutTypeBox = {"Label1", "Memo1", "Button1", "Button4"};
const Items kBareScreen = {"Label1"};

class TwoWindowScreens : public ProgramTest {
protected:
    // A test writes its files first, as the type list is read at start-up. The other window reads
    // nothing until a test tells it to.
    void Start() {
        StartProgram();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
        other = std::make_unique<OtherWindow>();
    }
    void TearDown() override {
        // Left to the fixture's destructor, these widgets would outlive the base class's TearDown.
        other.reset();
        ProgramTest::TearDown();
    }
    std::unique_ptr<OtherWindow> other;
};

TEST_F(TwoWindowScreens, AWordForATypeTheOtherWindowErasedShowsTheFormForNoTypes) {
    dir->Write(TypeFileName, "noun\r\nverb\r\n");
    dir->Write("wordlist.0", "cat\r\n");
    Start();
    Form1->WordList1->Action()->trigger();
    ASSERT_EQ(ShownControls(), (Items{"Label1", "Label3", "Label4", "ComboBox1", "ListBox1", "Button6",
                                      "Button7", "Button8", "Edit2", "Button3"}));
    // The other window erases the types after this one has listed them, so ComboBox1 still offers
    // "noun" when the word is added.
    other->OpenWordList();
    EraseTypes(other->Types, other->Words);

    Form1->Edit2->SetText("dog");
    Press(Form1->Button6);
    EXPECT_EQ(dialogs->Texts(), Items{another_window::Named(another_window::TypeGone, "noun")});
    EXPECT_EQ(ShownControls(), kNoTypeForm);
    EXPECT_EQ(Form1->ComboBox1->Text(), "noun");
    // Neither "dog" nor the old list may come back: a word file without its type would hand its
    // words to the next type at that index.
    EXPECT_EQ(dir->Read(TypeFileName), "");
    EXPECT_FALSE(dir->Exists("wordlist.0"));

    // Added again from the name left in the field, it starts empty.
    dialogs->Clear();
    Press(Form1->Button8);
    EXPECT_TRUE(dialogs->Calls.empty());
    // Only "noun" is written. "verb", which this window had also listed, does not return with it.
    EXPECT_EQ(dir->Read(TypeFileName), "noun\r\n");
    EXPECT_EQ(ShownControls(), kTypeFormWithoutCaption);
}

TEST_F(TwoWindowScreens, ATypeAfterTheOtherWindowsTypeIsChosenWithItsOwnEmptyList) {
    dir->Write(TypeFileName, "noun\r\n");
    dir->Write("wordlist.0", "cat\r\n");
    Start();
    Form1->WordList1->Action()->trigger();
    other->OpenWordList();
    // In the file "verb" takes index 1 and its word goes to wordlist.1, while this window still
    // lists "noun" alone.
    AddType(other->Types, other->Words, "verb");
    other->Entry.SetText("run");
    AddWord(other->Types, other->Words, other->Entry);

    Form1->ComboBox1->SetText("place");
    // By this window's old list "place" would be index 1 and share wordlist.1 with "verb". Reading
    // the list again first makes it index 2, with no words.
    Press(Form1->Button8);
    EXPECT_EQ(dialogs->Texts(), Items{another_window::ListReadAgain});
    EXPECT_EQ(Form1->ComboBox1->Items().GetAll(), (Items{"noun", "verb", "place"}));
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 2);
    EXPECT_EQ(Form1->ListBox1->Items().Count(), 0);
    EXPECT_EQ(ShownControls(), kTypeFormWithoutCaption);
    EXPECT_EQ(dir->Read(TypeFileName), "noun\r\nverb\r\nplace\r\n");
    EXPECT_EQ(dir->Read("wordlist.1"), "run\r\n");
}

// The story the editor opened, saved by the other window meanwhile.
TEST_F(TwoWindowScreens, ASaveHeldBackKeepsTheEditorOpenWithItsText) {
    dir->Write("ZOO.DAT", "old");
    Start();
    Form1->Open2->Action()->trigger();
    Form2->ListBox1->SetItemIndex(Form2->ListBox1->Items().IndexOf("ZOO"));
    Press(Form2->Button2);
    ASSERT_EQ(Form1->Label1->Caption(), "Quazzle ZOO");
    // The other window opens the story before saving it, so its own save replaces the text it has
    // read. The one question expected below is this window's.
    LoadStory(other->Memo, "ZOO");
    other->Memo.SetText("theirs");
    ASSERT_TRUE(SaveStory(other->Memo, "ZOO"));

    Form1->Memo1->SetText("mine");
    dialogs->Answers = {mrNo};
    Press(Form1->Button1);
    EXPECT_EQ(dialogs->Texts(),
              Items{"ZOO.DAT was changed by another Quazzle window since it was opened.\r\nReplace it?"});
    EXPECT_EQ(dir->Read("ZOO.DAT"), "theirs");
    EXPECT_EQ(ShownControls(), kEditorWithoutTypeBox);
    EXPECT_EQ(Form1->Memo1->Text(), "mine");

    // Clearing drops the first question, so the count of one below belongs to the second press:
    // answering No does not make the next save go unasked.
    dialogs->Clear();
    dialogs->Answers = {mrYes};
    Press(Form1->Button1);
    EXPECT_EQ(dialogs->Calls.size(), 1u);
    EXPECT_EQ(dir->Read("ZOO.DAT"), "mine");
    EXPECT_EQ(ShownControls(), kBareScreen);
}

// A name both windows found free, saved by the other between this one's check and its write.
struct NameRow {
    TModalResult answer;
    // Whether the name dialog is still open after the answer, ready for another name.
    bool dialogStays;
    std::string onDisk;
    Items shown;
};
using NameCase = Named<NameRow>;

class NameTakenMeanwhile : public TwoWindowScreens, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTakenMeanwhile, IsAskedForBeforeItIsReplaced) {
    const NameCase& c = GetParam();
    Start();
    Form1->Open1->Action()->trigger();
    Form1->Memo1->SetText("mine");
    Press(Form1->Button1);
    ASSERT_TRUE(Form3->Visible());
    QTest::keyClicks(Form3->Edit1->Widget(), "frog");
    // The other window takes the name once this one has found it free: as it is listed here,
    // just before it is written.
    bool taken = false;
    // The slot runs inside the insertion, in the middle of the click on Form3's button, which is
    // how the other save gets between check and write. The flag keeps a later insertion from
    // saving a second time.
    QObject::connect(&Form2->ListBox1->Items(), &QAbstractItemModel::rowsInserted, [&] {
        if (taken) return;
        taken = true;
        ShortString name;
        // Typed in another case than "frog", the name still leads to the same file, FROG.DAT.
        ASSERT_TRUE(CheckStoryName("Frog", other->Stories, name));
        other->Memo.SetText("theirs");
        ASSERT_TRUE(AddStory(other->Stories, other->Memo, name));
    });

    dialogs->Answers = {c.answer};
    Press(Form3->Button1);
    ASSERT_TRUE(taken);
    EXPECT_EQ(dialogs->Texts(),
              Items{"Another Quazzle window has saved a story as FROG.DAT.\r\nReplace it?"});
    EXPECT_EQ(Form3->Visible(), c.dialogStays);
    EXPECT_EQ(dir->Read("FROG.DAT"), c.onDisk);
    // The story is listed once whichever answer is given, since the file exists either way.
    EXPECT_EQ(Form2->ListBox1->Items().GetAll(), Items{"FROG"});
    EXPECT_EQ(ShownControls(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Answers, NameTakenMeanwhile,
                         ::testing::Values(NameCase{"Yes", {mrYes, false, "mine", kBareScreen}},
                                           NameCase{"No", {mrNo, true, "theirs", kEditorWithoutTypeBox}}),
                         CaseName());

} // namespace

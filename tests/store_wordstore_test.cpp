/*
 * Tests how types and words are kept in files, by working the main window's own controls and then
 * comparing lists, selection, entry text, dialogs and the bytes on disk. The type file holds one
 * type per line, and a type's zero-based position names its word file, so the twelfth type uses
 * wordlist.11. Files that the program should find at its start are written before Start; later
 * changes need a fresh LoadTypes or LoadWords. The last fixture makes files read-only after
 * loading, to show what stays in the controls when a save throws.
 */
#include "runtime/Errors.h"
#include "store/WordStore.h"
#include "tests/TestSupport.h"
#include "ui/Unit1.h"

#include <functional>

using Items = std::vector<std::string>;

// Everything here is local to this file: other test files have case tables of their own.
namespace {

// The store works on the main window's type box, word list and word entry.
class WordStoreTest : public ProgramTest {
protected:
    // Starts the program on the files written so far: the type list loaded, the first selected.
    void Start() { StartProgram(false); }
    // These three dereference Form1, so they may be called only after Start.
    TComboBox& Types() { return *Form1->ComboBox1; }
    TListBox& Words() { return *Form1->ListBox1; }
    TEdit& Entry() { return *Form1->Edit2; }
    // AddWord reads the word from the entry itself, so the raw text goes there first; a test can
    // then see whether the entry was emptied or kept.
    TAddWordResult Add(const std::string& text) {
        Entry().SetText(text);
        return AddWord(Types(), Words(), Entry());
    }
};

TEST_F(WordStoreTest, FirstRunWithoutFilesHasNoTypesAndSaysNothing) {
    Start();
    EXPECT_EQ(Types().Items().Count(), 0);
    EXPECT_EQ(Types().ItemIndex(), -1);
    // Loading again by hand must be as quiet as the load at the start.
    LoadTypes(Types());
    EXPECT_EQ(Types().Items().Count(), 0);
    EXPECT_FALSE(LoadWords(Words(), 0));
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_FALSE(dir->Exists(TypeFileName));
}

TEST_F(WordStoreTest, LoadTypesEmptiesTheBoxAndSelectsNothing) {
    dir->Write(TypeFileName, "noun\r\nverb\r\n");
    Start();
    EXPECT_EQ(Types().ItemIndex(), 0);
    // Free text gives LoadTypes something to clear. The start selected position 0, while LoadTypes
    // alone ends at -1, so selecting the first type is a separate step of the start.
    Types().SetText("typed");
    LoadTypes(Types());
    EXPECT_EQ(Types().Items().GetAll(), (Items{"noun", "verb"}));
    EXPECT_EQ(Types().ItemIndex(), -1);
    EXPECT_EQ(Types().Text(), "");
}

TEST_F(WordStoreTest, ReadOnlyTypeFileIsTakenAsMissing) {
    dir->Write(TypeFileName, "noun\r\n");
    // Mode 0444 still allows reading, yet noun is not listed: a file that cannot be written is not
    // loaded either.
    dir->SetMode(TypeFileName, 0444);
    Start();
    EXPECT_EQ(Types().Items().Count(), 0);
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(WordStoreTest, AddTypeTrimsLowersAppendsAndSelects) {
    Start();
    // Stands for the words of a type chosen earlier; they must not appear under the new one.
    Words().Items().SetAll({"stale"});
    EXPECT_EQ(AddType(Types(), Words(), "  Noun "), TAddTypeResult::Added);
    EXPECT_EQ(dir->Read(TypeFileName), "noun\r\n");
    EXPECT_EQ(Types().ItemIndex(), 0);
    EXPECT_EQ(Words().Items().Count(), 0);
    // Adding a type makes no word file; that waits for the first word.
    EXPECT_FALSE(dir->Exists("wordlist.0"));

    // Inner blanks and other characters stay; a new type goes to the end.
    EXPECT_EQ(AddType(Types(), Words(), "Proper NAME\xC9"), TAddTypeResult::Added);
    // Lowering touches only A to Z, so NAME becomes name while the byte \xC9 is written unchanged.
    EXPECT_EQ(dir->Read(TypeFileName), "noun\r\nproper name\xC9\r\n");
    EXPECT_EQ(Types().ItemIndex(), 1);
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(WordStoreTest, AddTypeIgnoresDuplicatesAndBlanksSilently) {
    dir->Write(TypeFileName, "noun\r\nverb\r\n");
    dir->Write("wordlist.1", "run\r\n");
    Start();
    // With verb selected, a duplicate of noun would show if it moved the selection to 0 or emptied
    // the word list.
    Types().SetItemIndex(1);
    ASSERT_TRUE(LoadWords(Words(), 1));
    for (const char* text : {"NOUN", " Verb  ", "noun", "", "   "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(AddType(Types(), Words(), text), TAddTypeResult::Ignored);
        EXPECT_EQ(Types().Items().GetAll(), (Items{"noun", "verb"}));
        EXPECT_EQ(Types().ItemIndex(), 1);
        EXPECT_EQ(Words().Items().GetAll(), Items{"run"});
    }
    EXPECT_EQ(dir->Read(TypeFileName), "noun\r\nverb\r\n");
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(WordStoreTest, FullTypeListRefusesBeforeAnyOtherTest) {
    Start();
    // 20 is the limit itself and 25 is beyond it: loading takes every line, and only adding is
    // refused.
    for (int lines : {20, 25}) {
        SCOPED_TRACE(lines);
        dir->Write(TypeFileName, TypeFile(lines));
        LoadTypes(Types());
        ASSERT_EQ(Types().Items().Count(), lines);
        // Empty, existing and new texts all get the same answer.
        for (const char* text : {"", "t0", "fresh"}) {
            // Leaves only the coming call's dialog, so Calls[0] belongs to this text.
            dialogs->Clear();
            // With room in the list an empty text would be Ignored, so Full shows that the count
            // is tested before the text.
            EXPECT_EQ(AddType(Types(), Words(), text), TAddTypeResult::Full);
            EXPECT_EQ(dialogs->Texts(), Items{"Twenty types: full"});
            EXPECT_EQ(dialogs->Calls[0].Kind, TDialogKind::Message);
        }
        EXPECT_EQ(Types().Items().Count(), lines);
        EXPECT_EQ(dir->Read(TypeFileName), TypeFile(lines));
    }
}

TEST_F(WordStoreTest, NineteenTypesTakeATwentieth) {
    dir->Write(TypeFileName, TypeFile(19));
    Start();
    // 19 is still below the limit of 20; the new type becomes the twentieth, at position 19.
    EXPECT_EQ(AddType(Types(), Words(), "last"), TAddTypeResult::Added);
    EXPECT_EQ(Types().ItemIndex(), 19);
    EXPECT_EQ(dir->Read(TypeFileName), TypeFile(19) + "last\r\n");
}

TEST_F(WordStoreTest, WordsAreStoredSortedAndTheEntryEmptied) {
    dir->Write(TypeFileName, "noun\r\n");
    Start();
    // Each word sorts before those already there: dog, then cat dog, then ant cat dog. Plain
    // appending would give the reverse order.
    for (const char* word : {"dog", "Cat", "  ant "}) {
        EXPECT_EQ(Add(word), TAddWordResult::Added);
        EXPECT_EQ(Entry().Text(), "");
    }
    EXPECT_EQ(dir->Read("wordlist.0"), "ant\r\ncat\r\ndog\r\n");
    EXPECT_EQ(Words().Items().GetAll(), (Items{"ant", "cat", "dog"}));
}

TEST_F(WordStoreTest, WordGoesToTheFileOfTheSelectedPosition) {
    dir->Write(TypeFileName, TypeFile(12));
    Start();
    // Start selected position 0, so the file name must come from the selection at the time of the
    // add.
    Types().SetItemIndex(11);
    EXPECT_EQ(Add("word"), TAddWordResult::Added);
    EXPECT_EQ(dir->Read("wordlist.11"), "word\r\n");
    EXPECT_FALSE(dir->Exists("wordlist.0"));
}

TEST_F(WordStoreTest, DuplicateOrBlankWordChangesNothing) {
    dir->Write(TypeFileName, "noun\r\n");
    dir->Write("wordlist.0", "dog\r\n");
    Start();
    ASSERT_TRUE(LoadWords(Words(), 0));
    for (const char* text : {"Dog ", "DOG", "", "    "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Add(text), TAddWordResult::Ignored);
        // The entry keeps exactly what was typed, so "Dog " still has its capital and its blank.
        EXPECT_EQ(Entry().Text(), text);
        EXPECT_EQ(Words().Items().GetAll(), Items{"dog"});
    }
    EXPECT_EQ(dir->Read("wordlist.0"), "dog\r\n");
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(WordStoreTest, BlankWordForATypeWithoutWordsWritesNoFile) {
    dir->Write(TypeFileName, "noun\r\n");
    Start();
    // The blank must be turned down before any save, or an empty wordlist.0 would appear.
    EXPECT_EQ(Add("  "), TAddWordResult::Ignored);
    EXPECT_FALSE(dir->Exists("wordlist.0"));
}

TEST_F(WordStoreTest, DeleteWordRewritesTheFileAndTheLastLeavesZeroBytes) {
    dir->Write(TypeFileName, "noun\r\n");
    dir->Write("wordlist.0", "ant\r\ncat\r\n");
    Start();
    ASSERT_TRUE(LoadWords(Words(), 0));
    Words().SetItemIndex(0);
    DeleteWord(Types(), Words());
    EXPECT_EQ(dir->Read("wordlist.0"), "cat\r\n");
    // Cat has moved up from position 1 to 0. It is selected again here, so the test does not
    // depend on what the first deletion left selected.
    Words().SetItemIndex(0);
    DeleteWord(Types(), Words());
    // Deleting the last word keeps the file at zero bytes, unlike EraseTypes, which removes word
    // files.
    EXPECT_TRUE(dir->Exists("wordlist.0"));
    EXPECT_EQ(dir->Read("wordlist.0"), "");
    EXPECT_EQ(Words().Items().Count(), 0);
}

TEST_F(WordStoreTest, NothingSelectedMeansNothingWritten) {
    dir->Write(TypeFileName, "noun\r\n");
    dir->Write("wordlist.0", "ant\r\ncat\r\n");
    Start();
    ASSERT_TRUE(LoadWords(Words(), 0));

    // A type but no word selected.
    Words().SetItemIndex(-1);
    DeleteWord(Types(), Words());
    EXPECT_EQ(Words().Items().GetAll(), (Items{"ant", "cat"}));

    // A word but no type selected, as after editing the type box's text.
    Types().SetItemIndex(-1);
    Words().SetItemIndex(1);
    DeleteWord(Types(), Words());
    EXPECT_EQ(Add("emu"), TAddWordResult::Ignored);
    EXPECT_EQ(Entry().Text(), "emu");
    EXPECT_EQ(Words().Items().GetAll(), (Items{"ant", "cat"}));
    EXPECT_EQ(dir->Read("wordlist.0"), "ant\r\ncat\r\n");
    // Position -1 must never become part of a file name.
    EXPECT_FALSE(dir->Exists("wordlist.-1"));
}

TEST_F(WordStoreTest, LoadWordsTellsWhetherTheFileWasThere) {
    dir->Write("wordlist.0", "dog\r\nant\r\n");
    dir->Write("wordlist.1", "x\r\n");
    dir->SetMode("wordlist.1", 0444);
    Start();
    EXPECT_TRUE(LoadWords(Words(), 0));
    // The file has dog before ant, so the sorting is done on loading too.
    EXPECT_EQ(Words().Items().GetAll(), (Items{"ant", "dog"}));
    // A read-only word file counts as missing: the list is emptied.
    for (int position : {1, 2}) {
        // Position 1 has a read-only file and position 2 none. The old word is put back each
        // round, so a count of 0 proves that this very call emptied the list.
        Words().Items().SetAll({"old"});
        EXPECT_FALSE(LoadWords(Words(), position));
        EXPECT_EQ(Words().Items().Count(), 0);
    }
    EXPECT_TRUE(dialogs->Calls.empty());
}

// One type file as raw text, a text to look for, and the zero-based position expected, or -1 for
// no match.
struct FindCase : NamedCase {
    std::string typeFile;
    std::string sought;
    int position;
};

// WithParamInterface adds just the parameter; TestWithParam would bring a second ::testing::Test
// base beside the one WordStoreTest already has.
class FindTypeTest : public WordStoreTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTypeTest, MatchesIgnoringOnlyTheCaseOfAToZ) {
    dir->Write(TypeFileName, GetParam().typeFile);
    Start();
    EXPECT_EQ(FindType(Types(), GetParam().sought), GetParam().position);
}

// Case is ignored on both sides: stored Noun matches noun, and sought CAF matches stored caf. The
// bytes \xC9 and \xE9 stay different, and blanks are not trimmed, so "noun " is not found. Of NOUN
// at 1 and noun at 2, the lower position wins.
INSTANTIATE_TEST_SUITE_P(Names, FindTypeTest,
                         ::testing::Values(FindCase{"StoredCapitalised", "Noun\r\n", "noun", 0},
                                           FindCase{"StoredWithTrailingBlank", "noun \r\n", "noun", -1},
                                           FindCase{"FirstOfTwoEqual", "verb\r\nNOUN\r\nnoun\r\n", "noun", 1},
                                           FindCase{"Prefix", "nouns\r\n", "noun", -1},
                                           FindCase{"AccentNotFolded", "caf\xC9\r\n", "caf\xE9", -1},
                                           FindCase{"AccentExact", "caf\xE9\r\n", "CAF\xE9", 0},
                                           FindCase{"EmptyList", "", "noun", -1}),
                         CaseName());

TEST_F(WordStoreTest, EraseTypesAlsoErasesTheWordsOfTheErasedPositions) {
    dir->Write(TypeFileName, "noun\r\nverb\r\n");
    dir->Write("wordlist.0", "dog\r\n");
    dir->Write("wordlist.1", "run\r\n");
    // Lies beyond the two types, so erasing positions 0 and 1 must leave it alone.
    dir->Write("wordlist.5", "kept\r\n");
    Start();
    ASSERT_TRUE(LoadWords(Words(), 0));

    EraseTypes(Types(), Words());
    EXPECT_EQ(Types().Items().Count(), 0);
    EXPECT_EQ(Types().Text(), "");
    EXPECT_EQ(Words().Items().Count(), 0);
    // The type file is emptied but stays, while the word files of both types go.
    EXPECT_TRUE(dir->Exists(TypeFileName));
    EXPECT_EQ(dir->Read(TypeFileName), "");
    EXPECT_FALSE(dir->Exists("wordlist.0"));
    EXPECT_FALSE(dir->Exists("wordlist.1"));
    EXPECT_EQ(dir->Read("wordlist.5"), "kept\r\n");

    // A type added afterwards starts without words, not with noun's.
    EXPECT_EQ(AddType(Types(), Words(), "place"), TAddTypeResult::Added);
    EXPECT_EQ(Types().ItemIndex(), 0);
    EXPECT_EQ(Words().Items().Count(), 0);
    EXPECT_FALSE(dir->Exists("wordlist.0"));
    EXPECT_TRUE(dialogs->Calls.empty());
}

// A read-only file cannot be replaced, whoever runs the program; each operation stops at its save.
class WordStoreFailedSaveTest : public WordStoreTest {
protected:
    // Loads everything while the files are still writable. Each test takes the write permission
    // away afterwards, because a file that is read-only at loading counts as missing and would
    // leave nothing to change.
    void SetUp() override {
        WordStoreTest::SetUp();
        dir->Write(TypeFileName, "noun\r\n");
        dir->Write("wordlist.0", "ant\r\ncat\r\n");
        Start();
        ASSERT_TRUE(LoadWords(Words(), 0));
    }
};

TEST_F(WordStoreFailedSaveTest, AddTypeKeepsTheTypeUnselectedAndTheWordsEmpty) {
    dir->SetMode(TypeFileName, 0444);
    EXPECT_EQ(ErrorOf([&] { AddType(Types(), Words(), "verb"); }), "Cannot create file wordtype.w");
    EXPECT_EQ(Types().Items().GetAll(), (Items{"noun", "verb"}));
    // The type is appended and the words are emptied before the save, but the selection comes
    // after it, so the exception leaves verb listed at position 1 and not selected.
    EXPECT_NE(Types().ItemIndex(), 1);
    EXPECT_EQ(Words().Items().Count(), 0);
    EXPECT_EQ(dir->Read(TypeFileName), "noun\r\n");
}

TEST_F(WordStoreFailedSaveTest, AddWordKeepsTheWordListedAndTheEntryText) {
    dir->SetMode("wordlist.0", 0444);
    EXPECT_EQ(ErrorOf([&] { Add("bee"); }), "Cannot create file wordlist.0");
    EXPECT_EQ(Words().Items().GetAll(), (Items{"ant", "bee", "cat"}));
    // The entry is emptied only after a successful save, so the text is still there although bee
    // already stands in the list.
    EXPECT_EQ(Entry().Text(), "bee");
    EXPECT_EQ(dir->Read("wordlist.0"), "ant\r\ncat\r\n");
}

TEST_F(WordStoreFailedSaveTest, DeleteWordKeepsTheWordOnDisk) {
    dir->SetMode("wordlist.0", 0444);
    Words().SetItemIndex(0);
    EXPECT_EQ(ErrorOf([&] { DeleteWord(Types(), Words()); }), "Cannot create file wordlist.0");
    // Ant leaves the list before the file is written, so list and disk differ after the failure.
    EXPECT_EQ(Words().Items().GetAll(), Items{"cat"});
    EXPECT_EQ(dir->Read("wordlist.0"), "ant\r\ncat\r\n");
}

TEST_F(WordStoreFailedSaveTest, EraseTypesKeepsTheFilesOnDisk) {
    // Only the type file is read-only. That wordlist.0 survives shows that the emptied type list
    // is saved before any word file is erased; the other order would lose the words of a type
    // still on disk.
    dir->SetMode(TypeFileName, 0444);
    EXPECT_EQ(ErrorOf([&] { EraseTypes(Types(), Words()); }), "Cannot create file wordtype.w");
    EXPECT_EQ(Types().Items().Count(), 0);
    EXPECT_EQ(Types().Text(), "");
    EXPECT_EQ(dir->Read(TypeFileName), "noun\r\n");
    EXPECT_EQ(dir->Read("wordlist.0"), "ant\r\ncat\r\n");
}

} // namespace

// The story store: the story list gathered from the working directory, the name check, saving,
// loading, and the samples that cannot be deleted.

#include "runtime/Errors.h"
#include "store/StoryStore.h"
#include "tests/TestSupport.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include "runtime/RunTime.h"

#include <cerrno>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Items = std::vector<std::string>;

// Everything here is local to this file: other test files have case tables of their own.
namespace {

// The story list is the chooser's sorted list box; story texts go through the main window's memo.
class StoryStoreTest : public ProgramTest {
protected:
    void SetUp() override {
        // The base set-up has to be called here, as this override replaces it.
        ProgramTest::SetUp();
        StartProgram(false);
    }
    TListBox& Stories() { return *Form2->ListBox1; }
    TMemo& Text() { return *Form1->Memo1; }
    // Returns a copy of the names as they are now, so it has to be called again after a change to
    // the list.
    Items Listed() { return Stories().Items().GetAll(); }
};

// --- the listing

struct ListCase : NamedCase {
    Items files;
    Items dirs;
    // Names that also stand in files or dirs: the mode is changed on an entry that is already
    // there.
    Items readOnly;
    Items expected;
};

class ListStoriesTest : public StoryStoreTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListStoriesTest, GathersTheStoryFilesOfTheWorkingDirectory) {
    for (const auto& name : GetParam().files) dir->Write(name, "text of " + name);
    for (const auto& name : GetParam().dirs) dir->MakeDir(name);
    for (const auto& name : GetParam().readOnly) dir->SetMode(name, 0444);
    // A name without a file stands in the list beforehand; listing has to replace the old names,
    // not add to them.
    Stories().Items().SetAll({"STALE"});
    ListStories(Stories());
    EXPECT_EQ(Listed(), GetParam().expected);
    EXPECT_TRUE(dialogs->Calls.empty());
}

// A listed name is the file name without its .DAT ending, with ASCII letters in upper case. The
// ending matches in any case but must be the last four characters, so BEE.DAT counts and
// BEE.DAT.BAK does not. Names that differ only in case fall together into one entry. Folders and
// read-only files are listed like other entries, so later steps must cope with a name they cannot
// open or write.
INSTANTIATE_TEST_SUITE_P(
    Directories, ListStoriesTest,
    ::testing::Values(
        ListCase{"NoStories", {"wordtype.w", "notes.txt"}, {}, {}, {}},
        ListCase{"ShownSorted", {"ZOO.DAT", "SAMPLEA.DAT", "ANT.DAT"}, {}, {}, {"ANT", "SAMPLEA", "ZOO"}},
        ListCase{"HiddenFile", {".SECRET.DAT", "ANT.DAT"}, {}, {}, {".SECRET", "ANT"}},
        ListCase{"ReadOnlyFile", {"LOCKED.DAT"}, {}, {"LOCKED.DAT"}, {"LOCKED"}},
        ListCase{"Subdirectory", {}, {"OLD.DAT"}, {}, {"OLD"}},
        ListCase{"DigitsInName", {"STORY1.DAT"}, {}, {}, {"STORY1"}},
        ListCase{"LowerCaseFile", {"zoo.dat", "Frog.Dat"}, {}, {}, {"FROG", "ZOO"}},
        ListCase{"SameNameInTwoCases", {"ZOO.DAT", "zoo.dat", "Zoo.dAT"}, {}, {}, {"ZOO"}},
        ListCase{
            "OtherExtensions", {"ANT.DATA", "ANTDAT", "ANT.DA", "BEE.DAT.BAK", "BEE.DAT"}, {}, {}, {"BEE"}},
        // Outside Windows-1252: unlisted rather than shown garbled.
        ListCase{"NameOutsideTheCodePage", {"\xD0\x96\xD0\xA3\xD0\x9A.DAT", "ANT.DAT"}, {}, {}, {"ANT"}},
        ListCase{"NameThatIsNoUtf8", {"\xFF\xFE.DAT", "ANT.DAT"}, {}, {}, {"ANT"}}),
    CaseName());

TEST_F(StoryStoreTest, ListStoriesTakesAtMostAHundred) {
    // 120 files are 20 more than the list takes. Which hundred get in is left open, so the checks
    // below ask only that each listed name has its file.
    for (int i = 0; i < 120; ++i) dir->Write(Numbered("S", 1000 + i) + ".DAT", "x");
    ListStories(Stories());
    Items listed = Listed();
    ASSERT_EQ(listed.size(), 100u);
    for (const auto& name : listed) EXPECT_TRUE(dir->Exists(name + ".DAT")) << name;
    // The files that did not fit in the list must still be there with their contents.
    for (int i = 0; i < 120; ++i) EXPECT_EQ(dir->Read(Numbered("S", 1000 + i) + ".DAT"), "x");
}

TEST_F(StoryStoreTest, LowerCaseFileIsLoadedSavedAndDeletedUnderItsListedName) {
    dir->Write("zoo.dat", "old text");
    ListStories(Stories());
    ASSERT_EQ(Listed(), Items{"ZOO"});

    LoadStory(Text(), "ZOO");
    EXPECT_EQ(Text().Text(), "old text");

    Text().SetText("new\r\ntext");
    SaveStory(Text(), "ZOO");
    EXPECT_EQ(dir->Read("zoo.dat"), "new\r\ntext");
    // Where file names are case-sensitive, ZOO.DAT would be a second file beside zoo.dat. The
    // listed name has to lead back to the file as it is spelled on disk.
    EXPECT_FALSE(dir->Exists("ZOO.DAT"));

    DeleteStory(Stories(), 0);
    EXPECT_FALSE(dir->Exists("zoo.dat"));
    EXPECT_EQ(Stories().Items().Count(), 0);
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(StoryStoreTest, AccentedFileIsListedInTheCodePageAndStillUsable) {
    dir->Write("caf\xC3\xA9.dat", "old"); // UTF-8 on disk
    ListStories(Stories());
    // The accented letter is two bytes, C3 A9, on disk and the single byte E9 in the code page.
    // Only ASCII letters are raised to upper case, so E9 stays as it is. Load, save and delete get
    // the one-byte form and have to find the two-byte name.
    ASSERT_EQ(Listed(), Items{"CAF\xE9"});
    LoadStory(Text(), "CAF\xE9");
    EXPECT_EQ(Text().Text(), "old");
    Text().SetText("new");
    SaveStory(Text(), "CAF\xE9");
    EXPECT_EQ(dir->Read("caf\xC3\xA9.dat"), "new");
    DeleteStory(Stories(), 0);
    EXPECT_NE(::access("caf\xC3\xA9.dat", F_OK), 0);
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(StoryStoreTest, HiddenAndDigitNamesArePlayableAndDeletable) {
    dir->Write(".SECRET.DAT", "hidden");
    dir->Write("STORY1.DAT", "one");
    ListStories(Stories());
    // The name check takes only letters for a new story, but a file already in the folder is
    // listed whatever its name has before the ending. The dot sorts before letters, so .SECRET is
    // at position 0 and STORY1 at 1.
    ASSERT_EQ(Listed(), (Items{".SECRET", "STORY1"}));
    LoadStory(Text(), ".SECRET");
    EXPECT_EQ(Text().Text(), "hidden");
    LoadStory(Text(), "STORY1");
    EXPECT_EQ(Text().Text(), "one");
    DeleteStory(Stories(), 1);
    EXPECT_EQ(Listed(), Items{".SECRET"});
    EXPECT_FALSE(dir->Exists("STORY1.DAT"));
}

// --- the name check

struct NameCase {
    // The text as typed, blanks and case included; trimming and raising to upper case are part of
    // what is tested.
    const char* typed;
    const char* accepted; // nullptr when refused
    Items messages;
};

// GoogleTest finds this by the argument's type and uses it to print a case. The quotes make
// leading and trailing blanks visible.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.typed << '"';
}

const Items kTooLong{"Must be 8 letters or less"};
const Items kLettersOnly{"letters only"};
// One message with a line break in it, not two messages.
const Items kUsed{"Name already used\r\nTry another name"};

class CheckStoryNameTest : public StoryStoreTest, public ::testing::WithParamInterface<NameCase> {};

// ZOO is listed with no file; GHOST.DAT and ghoul.dat lie on disk unlisted.
TEST_P(CheckStoryNameTest, AcceptsOrRefusesWithTheFirstFailingTest) {
    dir->Write("GHOST.DAT", "keep");
    dir->Write("ghoul.dat", "keep");
    Stories().Items().Add("ZOO");
    ShortString name;
    // The accepted name comes back through the last argument, which is read below only when the
    // result is true.
    bool ok = CheckStoryName(GetParam().typed, Stories(), name);
    EXPECT_EQ(ok, GetParam().accepted != nullptr);
    if (ok) {
        EXPECT_EQ(name, GetParam().accepted);
    }
    EXPECT_EQ(dialogs->Texts(), GetParam().messages);
    for (const auto& call : dialogs->Calls) EXPECT_EQ(call.Kind, TDialogKind::Message);
    // The check itself does not add the accepted name; listing it is left to AddStory.
    EXPECT_EQ(Listed(), Items{"ZOO"});
}

// Blanks are trimmed before the length is measured: "  abcdefgh   " has 13 characters as typed but
// 8 after trimming, and passes. A tab is not a blank here, so "\tfrog" stays five characters long
// and fails the letter test. An accented letter fails it too. Empty or blank input is refused
// without a message. The cases are numbered because the typed texts hold characters a test name
// may not have.
INSTANTIATE_TEST_SUITE_P(
    Names, CheckStoryNameTest,
    ::testing::Values(NameCase{"  Frog  ", "FROG", {}}, NameCase{"frog", "FROG", {}},
                      NameCase{"AbcdEfgh", "ABCDEFGH", {}}, NameCase{"  abcdefgh   ", "ABCDEFGH", {}},
                      NameCase{"", nullptr, {}}, NameCase{"   ", nullptr, {}},
                      NameCase{"abcdefghi", nullptr, kTooLong}, NameCase{"abcdefghij", nullptr, kTooLong},
                      NameCase{"abcdefghijk", nullptr, kTooLong},
                      // The length test comes before the letter test.
                      NameCase{"abcdefgh1", nullptr, kTooLong}, NameCase{"frog2", nullptr, kLettersOnly},
                      NameCase{"my story", nullptr, kLettersOnly}, NameCase{"caf\xE9", nullptr, kLettersOnly},
                      NameCase{"\tfrog", nullptr, kLettersOnly}, NameCase{"frog-", nullptr, kLettersOnly},
                      NameCase{"zoo", nullptr, kUsed}, NameCase{" ZoO ", nullptr, kUsed},
                      // An unlisted file of that name is never overwritten either.
                      NameCase{"ghost", nullptr, kUsed}, NameCase{"GHOUL", nullptr, kUsed}),
    [](const auto& info) { return Numbered("Case", static_cast<long>(info.index)); });

TEST_F(StoryStoreTest, OkStoresANewNameAndNeverAnUnlistedFile) {
    dir->Write("GHOST.DAT", "not ours");
    Text().SetText("new story");
    Form3->Edit1->SetText("  Frog  ");
    // Goes through the dialog's button handler instead of calling the store, so the name check and
    // the adding are tested together. The story text comes from the main window's memo.
    Form3->Button1Click(nullptr);
    EXPECT_EQ(Listed(), Items{"FROG"});
    EXPECT_EQ(dir->Read("FROG.DAT"), "new story");

    Form3->Edit1->SetText("ghost");
    Form3->Button1Click(nullptr);
    // The texts of the whole test are compared, so this also shows that the first, accepted name
    // brought no message.
    EXPECT_EQ(dialogs->Texts(), kUsed);
    EXPECT_EQ(dir->Read("GHOST.DAT"), "not ours");
    EXPECT_EQ(Listed(), Items{"FROG"});
}

TEST_F(StoryStoreTest, AddStoryListsTheNameAndWritesItsFile) {
    Stories().Items().SetAll({"ANT", "ZOO"});
    Text().SetText("a\r\nb");
    // The name lands between ANT and ZOO because the list box is sorted; positions taken before an
    // add may no longer fit afterwards.
    AddStory(Stories(), Text(), "FROG");
    EXPECT_EQ(Listed(), (Items{"ANT", "FROG", "ZOO"}));
    EXPECT_EQ(dir->Read("FROG.DAT"), "a\r\nb");
}

TEST_F(StoryStoreTest, AddStoryThatCannotWriteKeepsTheName) {
    // A folder of that name stands where the file should go, so the write cannot succeed.
    dir->MakeDir("FROG.DAT");
    Text().SetText("a");
    EXPECT_EQ(ErrorOf([&] { AddStory(Stories(), Text(), "FROG"); }), "Cannot create file FROG.DAT");
    // The name stays listed although its file was not written. A caller that gets this error must
    // not assume the list is as it was before.
    EXPECT_EQ(Listed(), Items{"FROG"});
}

// --- saving and loading

struct SaveCase : NamedCase {
    std::string text;
    std::string bytes;
};

class SaveStoryTest : public StoryStoreTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveStoryTest, WritesTheWholeTextByteForByte) {
    // The older file is longer than the new texts, so a tail left over from it would show.
    dir->Write("ZOO.DAT", "an older and much longer text\r\nof two lines\r\n");
    Stories().Items().Add("ZOO");
    Text().SetText(GetParam().text);
    SaveStory(Text(), "ZOO");
    EXPECT_EQ(dir->Read("ZOO.DAT"), GetParam().bytes);
    EXPECT_EQ(Listed(), Items{"ZOO"});
}

// A story's text is written as it is, without a break added at the end, unlike a word file, where
// each item ends with CR LF. A lone CR or LF reaches the disk as CR LF, so "a\nb\n" grows from 4
// bytes to 6.
INSTANTIATE_TEST_SUITE_P(Texts, SaveStoryTest,
                         ::testing::Values(SaveCase{"NoBreakAfterTheLastLine", "a\r\nb", "a\r\nb"},
                                           SaveCase{"FinalBreakKept", "a\r\nb\r\n", "a\r\nb\r\n"},
                                           SaveCase{"BlankLineKept", "a\r\n\r\nb", "a\r\n\r\nb"},
                                           SaveCase{"LfBecomesCrLf", "a\nb\n", "a\r\nb\r\n"},
                                           SaveCase{"CrBecomesCrLf", "a\rb", "a\r\nb"},
                                           SaveCase{"OneLine", "one line", "one line"},
                                           SaveCase{"BytesUnchanged", "caf\xE9\t*noun*\x80",
                                                    "caf\xE9\t*noun*\x80"}),
                         CaseName());

struct LoadCase : NamedCase {
    // A std::string so that a case can hold a NUL; such cases give their length explicitly.
    std::string bytes;
    std::string text;
};

class LoadStoryTest : public StoryStoreTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadStoryTest, ReadsTheFileWithEveryBreakAsCrLf) {
    dir->Write("ZOO.DAT", GetParam().bytes);
    // Text from before the load has to go, also when the file is empty or starts with a NUL.
    Text().SetText("previous");
    LoadStory(Text(), "ZOO");
    EXPECT_EQ(Text().Text(), GetParam().text);
}

// In Mixed, "a\r\n\nb\rc" has three breaks, CR LF, LF and CR, and each becomes CR LF:
// "a\r\n\r\nb\r\nc". A NUL ends the text, so the 7 bytes of "ab\0cd\r\n" leave "ab". The Largest
// case, 32758 bytes, is the most that loads; FailedLoadKeepsTheOldText has the size one above it.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadStoryTest,
    ::testing::Values(LoadCase{"CrLf", "a\r\nb", "a\r\nb"}, LoadCase{"FinalCrLf", "a\r\nb\r\n", "a\r\nb\r\n"},
                      LoadCase{"LfOnly", "a\nb\n", "a\r\nb\r\n"}, LoadCase{"CrOnly", "a\rb\r", "a\r\nb\r\n"},
                      LoadCase{"Mixed", "a\r\n\nb\rc", "a\r\n\r\nb\r\nc"},
                      LoadCase{"NulEndsTheText", std::string("ab\0cd\r\n", 7), "ab"},
                      LoadCase{"NulFirst", std::string("\0abc", 4), ""},
                      // Ctrl-Z ends a word file, not a story.
                      LoadCase{"CtrlZIsText",
                               "a\x1A"
                               "b",
                               "a\x1A"
                               "b"},
                      LoadCase{"Empty", "", ""},
                      LoadCase{"Largest", std::string(32758, 'x'), std::string(32758, 'x')}),
    CaseName());

TEST_F(StoryStoreTest, LfFileIsSavedBackWithCrLf) {
    dir->Write("ZOO.DAT", "one\ntwo\n");
    LoadStory(Text(), "ZOO");
    SaveStory(Text(), "ZOO");
    // The kind of break a file came with is not remembered: loading and saving an LF file
    // unchanged still rewrites its breaks.
    EXPECT_EQ(dir->Read("ZOO.DAT"), "one\r\ntwo\r\n");
}

TEST_F(StoryStoreTest, FailedLoadKeepsTheOldText) {
    // One byte more than the largest text that loads, so the limit is tested from both sides.
    dir->Write("BIG.DAT", std::string(32759, 'x'));
    dir->MakeDir("OLD.DAT");
    struct {
        const char* name;
        const char* error;
    } cases[] = {{"BIG", "Text greater than 32K"},
                 {"OLD", "Cannot open file OLD.DAT"},
                 {"NOPE", "Cannot open file NOPE.DAT"}};
    for (const auto& c : cases) {
        // Set again in each round, so every failure is checked against a text known to be there.
        Text().SetText("previous");
        EXPECT_EQ(ErrorOf([&] { LoadStory(Text(), c.name); }), c.error);
        EXPECT_EQ(Text().Text(), "previous");
    }
}

TEST_F(StoryStoreTest, SaveThatCannotCreateTheFileKeepsTheOldOne) {
    // Two ways to be refused: a folder in the file's place and a file whose mode has no write bit.
    // Both must fail with the file name in the message and leave what is there alone.
    dir->MakeDir("OLD.DAT");
    dir->Write("LOCKED.DAT", "locked");
    dir->SetMode("LOCKED.DAT", 0444);
    Text().SetText("new");
    EXPECT_EQ(ErrorOf([&] { SaveStory(Text(), "OLD"); }), "Cannot create file OLD.DAT");
    EXPECT_EQ(ErrorOf([&] { SaveStory(Text(), "LOCKED"); }), "Cannot create file LOCKED.DAT");
    EXPECT_EQ(dir->Read("LOCKED.DAT"), "locked");
}

TEST_F(StoryStoreTest, FullDiskReportsAWriteErrorAndKeepsTheOldStory) {
    dir->Write("ZOO.DAT", "old");
    Text().SetText("a story far longer than the disk has room for");
    std::string error;
    {
        // The text is 45 bytes and the limit 8, so the save fails part way through. The limit ends
        // with the block, while error is declared outside it to be checked afterwards.
        FileSizeLimit full(8);
        error = ErrorOf([&] { SaveStory(Text(), "ZOO"); });
    }
    EXPECT_EQ(error, "Stream write error");
    // The old story must survive a save that had already begun to write, so the new text cannot be
    // written straight over it.
    EXPECT_EQ(dir->Read("ZOO.DAT"), "old");
}

// --- samples and deleting

TEST_F(StoryStoreTest, OnlyTheThreeSamplesAreSamples) {
    for (const char* name : {"SAMPLEA", "sampleb", "SampleC"}) EXPECT_TRUE(IsSampleStory(name)) << name;
    // The whole name has to match, letter case aside: a shorter or longer name or a leading blank
    // is no sample. The byte C1 is 'A' (41) with its top bit set, and must not be taken for that
    // letter.
    for (const char* name : {"SAMPLED", "SAMPLE", "SAMPLEAB", " SAMPLEA", "", "SAMPLE\xC1"})
        EXPECT_FALSE(IsSampleStory(name)) << name;
}

TEST_F(StoryStoreTest, SampleStoryCannotBeDeleted) {
    dir->Write("SAMPLEA.DAT", "a");
    // In lower case on disk, so the refusal has to go by the story's name and not by the exact
    // spelling of its file.
    dir->Write("samplec.dat", "c");
    ListStories(Stories());
    ASSERT_EQ(Listed(), (Items{"SAMPLEA", "SAMPLEC"}));
    for (int position : {0, 1}) {
        // Cleared in each round so that exactly one message is expected each time. The refusal
        // comes as a dialog and not as a raised error, unlike a file that cannot be erased.
        dialogs->Clear();
        DeleteStory(Stories(), position);
        EXPECT_EQ(dialogs->Texts(), Items{"Cannot delete sample story"});
    }
    EXPECT_EQ(Listed(), (Items{"SAMPLEA", "SAMPLEC"}));
    EXPECT_TRUE(dir->Exists("SAMPLEA.DAT"));
    EXPECT_TRUE(dir->Exists("samplec.dat"));
}

TEST_F(StoryStoreTest, DeleteRemovesTheNameAndTheFile) {
    dir->Write("ANT.DAT", "a");
    dir->Write("ZOO.DAT", "z");
    ListStories(Stories());
    // The story to be deleted is selected first; afterwards nothing is selected, and the selection
    // does not move on to a neighbour.
    Stories().SetItemIndex(1);
    DeleteStory(Stories(), 1);
    EXPECT_EQ(Listed(), Items{"ANT"});
    EXPECT_EQ(Stories().ItemIndex(), -1);
    EXPECT_FALSE(dir->Exists("ZOO.DAT"));
    EXPECT_TRUE(dir->Exists("ANT.DAT"));

    // No selection, or a position past the end: nothing happens.
    for (int position : {-1, 5}) DeleteStory(Stories(), position);
    EXPECT_EQ(Listed(), Items{"ANT"});
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(StoryStoreTest, FileAlreadyGoneIsTakenOutOfTheListSilently) {
    dir->Write("ZOO.DAT", "z");
    ListStories(Stories());
    // The file goes behind the list's back. Deleting then counts as done, since what the user
    // wants gone is gone already: no error, no dialog, and the name leaves the list.
    ASSERT_EQ(::unlink("ZOO.DAT"), 0);
    DeleteStory(Stories(), 0);
    EXPECT_EQ(Stories().Items().Count(), 0);
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(StoryStoreTest, FileThatCannotBeErasedKeepsItsName) {
    // Read-only by its mode bits, and a directory with something in it.
    dir->Write("LOCKED.DAT", "l");
    dir->SetMode("LOCKED.DAT", 0444);
    dir->MakeDir("OLD.DAT");
    dir->Write("OLD.DAT/inside", "i");
    ListStories(Stories());
    ASSERT_EQ(Listed(), (Items{"LOCKED", "OLD"}));
    for (const char* name : {"LOCKED", "OLD"}) {
        // Looked up by name, as DeleteStory takes a position in the sorted list.
        int position = Stories().Items().IndexOf(name);
        EXPECT_EQ(ErrorOf([&] { DeleteStory(Stories(), position); }),
                  std::string("Cannot delete file ") + name + ".DAT");
    }
    // The name must stay while its file does; otherwise the user would have a story on disk that
    // the list no longer shows.
    EXPECT_EQ(Listed(), (Items{"LOCKED", "OLD"}));
    EXPECT_EQ(dir->Read("LOCKED.DAT"), "l");
    EXPECT_EQ(dir->Read("OLD.DAT/inside"), "i");
}

// The first story deleted by "nobody", in a child: refused with "Cannot delete file <file>", and
// still listed.
void DeleteAsNobodyIsRefused(TListBox& stories, const std::string& file) {
    // A process that gives up root this way cannot take it back, so a child does it and the parent
    // goes on as before. The child's changes to the list stay in its own copy of memory.
    pid_t child = ::fork();
    if (child == 0) {
        // Groups and group id go first, since after setuid the process may no longer change them.
        // Exit code 77 keeps a failed switch of user apart from a failed check, which gives 1.
        // _exit ends the child at once, so it neither runs the remaining tests nor writes out
        // buffers copied from the parent.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
        std::string error = ErrorOf([&] { DeleteStory(stories, 0); });
        // The caller must have exactly one story listed: position 0 is deleted and a count of 1
        // means it stayed. The result leaves through the exit code, because a failed EXPECT in the
        // child would not reach the parent's report.
        bool listed = stories.Items().Count() == 1;
        ::_exit(error == "Cannot delete file " + file && listed ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // ASSERT leaves only this function, which is why the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 77) << "could not become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// What is no file at all (a link to nothing, a pipe) could never be saved over, so the save's rule
// would keep it listed for good: its entry goes instead. A folder under the name never does, nor a
// link that leads to one.
struct NoFileCase : NamedCase {
    std::function<void(const std::string& name)> make;
    bool removed;
};

class NoFileTest : public StoryStoreTest, public ::testing::WithParamInterface<NoFileCase> {};

TEST_P(NoFileTest, ItsEntryGoesWhereTheFolderLetsIt) {
    dir->MakeDir("folder");
    // Something inside the folder that one case links to, so that a delete following the link
    // would be noticed at the end.
    dir->Write("folder/inside", "i");
    GetParam().make("ODD.DAT");
    ListStories(Stories());
    ASSERT_EQ(Listed(), Items{"ODD"});
    std::string error = ErrorOf([&] { DeleteStory(Stories(), 0); });
    struct stat st {};
    if (GetParam().removed) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(Stories().Items().Count(), 0);
        // lstat looks at the entry itself. stat would follow a link to nothing and fail even while
        // the link is still there.
        EXPECT_NE(::lstat("ODD.DAT", &st), 0);
    } else {
        EXPECT_EQ(error, "Cannot delete file ODD.DAT");
        EXPECT_EQ(Listed(), Items{"ODD"});
        EXPECT_EQ(::lstat("ODD.DAT", &st), 0);
    }
    EXPECT_EQ(dir->Read("folder/inside"), "i");
}

// The folder case is an empty one on purpose: a plain remove call would succeed on it, whereas a
// full folder would be kept by the system anyway. What decides is what the name leads to, so a
// link to a folder is kept while a link to nothing goes.
INSTANTIATE_TEST_SUITE_P(
    Delete, NoFileTest,
    ::testing::Values(
        NoFileCase{
            {"ALinkToNothing"}, [](const std::string& name) { ::symlink("gone.DAT", name.c_str()); }, true},
        NoFileCase{{"APipe"}, [](const std::string& name) { ::mkfifo(name.c_str(), 0644); }, true},
        NoFileCase{{"AnEmptyFolder"}, [](const std::string& name) { ::mkdir(name.c_str(), 0755); }, false},
        NoFileCase{
            {"ALinkToAFolder"}, [](const std::string& name) { ::symlink("folder", name.c_str()); }, false}),
    CaseName());

// As an ordinary user, a pipe in a folder the user may not write stays, and says so.
TEST_F(StoryStoreTest, WhatIsNoFileStaysWhereTheFolderIsNotTheUsersToChange) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(::mkfifo("PIPE.DAT", 0666), 0);
    // The pipe is given to nobody, so its own permissions are no obstacle. With mode 0755, the
    // folder can be entered and read by others but not changed, and taking out an entry needs
    // write permission on the folder.
    ASSERT_EQ(::chown("PIPE.DAT", 65534, 65534), 0);
    ASSERT_EQ(::chmod(dir->Path().c_str(), 0755), 0);
    ListStories(Stories());
    ASSERT_EQ(Listed(), Items{"PIPE"});
    ASSERT_NO_FATAL_FAILURE(DeleteAsNobodyIsRefused(Stories(), "PIPE.DAT"));
    struct stat st {};
    EXPECT_EQ(::lstat("PIPE.DAT", &st), 0);
}

// An erase that failed keeps the file and its name; one that went through but whose folder could
// not be synced takes the name with it (the list follows the disk) and says so as a save does.
struct EraseFaultCase : NamedCase {
    // The file call made to fail, the errno value it fails with, the message expected for it, and
    // whether both the name and the file stay.
    rtl::TFileCall call;
    int error;
    const char* message;
    bool kept;
};

class EraseFaultTest : public StoryStoreTest, public ::testing::WithParamInterface<EraseFaultCase> {};

TEST_P(EraseFaultTest, TheListFollowsWhatIsOnDisk) {
    const EraseFaultCase& c = GetParam();
    dir->Write("FROG.DAT", "f");
    dir->Write("ZOO.DAT", "z");
    ListStories(Stories());
    // Returns 0 to let a call go ahead, or an errno value to make it fail, so one step of the
    // erase can be made to fail without a faulty disk.
    rtl::SetFileFaultSeam(
        [&c](rtl::TFileCall call, const std::string&) { return call == c.call ? c.error : 0; });
    std::string error = ErrorOf([&] { DeleteStory(Stories(), 0); });
    // Taken out before the checks, as the seam would otherwise act on later file calls and hold a
    // reference to a local of this test. ErrorOf hands the error back as text, so this line is
    // reached after a failed delete.
    rtl::SetFileFaultSeam({});
    EXPECT_EQ(error, c.message);
    // Position 0 is FROG, so ZOO must be listed in either case.
    EXPECT_EQ(Listed(), c.kept ? (Items{"FROG", "ZOO"}) : Items{"ZOO"});
    EXPECT_EQ(Stories().ItemIndex(), -1);
    EXPECT_EQ(dir->Exists("FROG.DAT"), c.kept);
}

// When the folder sync fails, the file is already gone, so the name goes as well although an error
// is raised. When the erase itself fails, nothing has changed on disk and the name stays. An error
// from DeleteStory therefore does not by itself mean that the story is still there.
INSTANTIATE_TEST_SUITE_P(
    Delete, EraseFaultTest,
    ::testing::Values(
        EraseFaultCase{{"FolderSyncFailed"}, rtl::TFileCall::SyncFolder, EIO, "Stream write error", false},
        EraseFaultCase{{"EraseFailed"}, rtl::TFileCall::Erase, EBUSY, "Cannot delete file FROG.DAT", true}),
    CaseName());

// As an ordinary user over a file of root's that the user may read but not write: the delete
// is refused as a save over it is, in a folder the user may write. Run as "nobody" in a child.
TEST_F(StoryStoreTest, AFileTheUserMayNotWriteIsNotDeleted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // Others may write in this folder, so the system alone would let nobody remove the file. The
    // refusal has to come from the file's own mode, 0644, which gives write permission to its
    // owner root alone; the pipe test has it the other way round.
    ASSERT_EQ(::chmod(dir->Path().c_str(), 0777), 0);
    dir->Write("ROOTS.DAT", "root's story");
    ASSERT_EQ(::chmod("ROOTS.DAT", 0644), 0);
    ListStories(Stories());
    ASSERT_EQ(Listed(), Items{"ROOTS"});
    ASSERT_NO_FATAL_FAILURE(DeleteAsNobodyIsRefused(Stories(), "ROOTS.DAT"));
    EXPECT_EQ(dir->Read("ROOTS.DAT"), "root's story");
}

} // namespace

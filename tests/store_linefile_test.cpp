/*
 * Checks how a list's lines are read from and written to a file, and how a file is probed before
 * use. The fixture starts the program, and each test then prepares files in its own directory and
 * works on the item models of Form1 under relative names, so that directory has to be the working
 * directory. Loads go through LoadAfterProbe and saves through SaveLineFile; ErrorOf turns a
 * raised error into text to compare. After a failure the tests look at the items and the disk too,
 * since an error must not cost the user the old file.
 */
#include "runtime/Errors.h"
#include "store/LineFile.h"
#include "tests/TestSupport.h"
#include "ui/Unit1.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

using Items = std::vector<std::string>;

// Everything here is local to this file: other test files have case tables of their own.
namespace {

// The names in the working directory, sorted.
Items DirNames() {
    Items names;
    // A directory that cannot be opened gives an empty list, which matches none of the lists
    // expected here.
    if (DIR* d = ::opendir(".")) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    // readdir returns names in no set order, so they are sorted before being compared with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// The unsorted type box shows items in file order; the sorted word list re-sorts them.
class LineFileTest : public ProgramTest {
protected:
    void SetUp() override {
        // This override replaces the base set-up, so it has to call it itself, and does so before
        // the program starts.
        ProgramTest::SetUp();
        StartProgram(false);
    }
    TItemModel& Unsorted() { return Form1->ComboBox1->Items(); }
    TItemModel& Sorted() { return Form1->ListBox1->Items(); }
};

struct LoadCase : NamedCase {
    // A std::string, not a char pointer, so that a case can hold a NUL byte in the middle.
    std::string bytes;
    Items expected;
};

// WithParamInterface adds the parameter without a second testing::Test base; LineFileTest already
// brings one.
class LineFileLoadTest : public LineFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LineFileLoadTest, SplitsTheFileIntoItems) {
    dir->Write("words.w", GetParam().bytes);
    // Old items are put in first: a load has to replace them, also when the file yields no items
    // at all.
    Unsorted().SetAll({"old1", "old2", "old3"});
    LoadAfterProbe(Unsorted(), "words.w");
    EXPECT_EQ(Unsorted().GetAll(), GetParam().expected);
}

// Both are longer than the 255 characters an item keeps. The line "next" after them shows that the
// 45 or 4745 characters cut off are dropped, not taken as a line of their own.
const std::string k300(300, 'q');
const std::string k5000(5000, 'w');

// CR LF counts as one break and a lone CR or LF as one each, so "\r\n\n\r" is three breaks and
// three empty items. A break ends a line, so a final one adds no item. Ctrl-Z (0x1A) or NUL ends
// the file, but what stands before it on its line still counts: "x\r\ny", Ctrl-Z, "z" gives x and
// y. The NUL case passes its length, 8, because a plain literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LineFileLoadTest,
    ::testing::Values(
        LoadCase{"Empty", "", {}}, LoadCase{"NounVerb", "noun\r\nverb\r\n", {"noun", "verb"}},
        LoadCase{"BlankLineBetween", "x\r\n\r\ny", {"x", "", "y"}},
        LoadCase{"FinalBreakAddsNothing", "x\r\n", {"x"}}, LoadCase{"NoBreakAtAll", "xyz", {"xyz"}},
        LoadCase{"MixedBreaks", "x\ny\rz\r\n", {"x", "y", "z"}},
        LoadCase{"CrOnly", "a\rb\rc\r", {"a", "b", "c"}}, LoadCase{"LfOnly", "a\nb\nc", {"a", "b", "c"}},
        LoadCase{"LfThenCr", "a\n\rb", {"a", "", "b"}}, LoadCase{"TwoCrs", "a\r\rb", {"a", "", "b"}},
        LoadCase{"OnlyBreaks", "\r\n\n\r", {"", "", ""}},
        LoadCase{"CtrlZEnds", "x\r\ny\x1Az\r\n", {"x", "y"}},
        LoadCase{"NulEnds", std::string("x\r\ny\0z\r\n", 8), {"x", "y"}},
        LoadCase{"CtrlZFirst",
                 "\x1A"
                 "abc\r\n",
                 {}},
        LoadCase{"ControlAndHighBytes", "a\tb\x01\r\ncaf\xE9\x80\r\n", {"a\tb\x01", "caf\xE9\x80"}},
        LoadCase{"Exactly255", std::string(255, 'e') + "\r\n", {std::string(255, 'e')}},
        LoadCase{"Line300CutTo255", k300 + "\r\nnext\r\n", {k300.substr(0, 255), "next"}},
        LoadCase{"Line5000CutTo255", k5000 + "\nnext", {k5000.substr(0, 255), "next"}}),
    CaseName());

TEST_F(LineFileTest, SortedListPutsLoadedLinesInOrder) {
    dir->Write("wordlist.0", "dog\r\nAnt\r\ncat\r\n");
    Sorted().SetAll({"zebra"});
    LoadAfterProbe(Sorted(), "wordlist.0");
    EXPECT_EQ(Sorted().GetAll(), (Items{"Ant", "cat", "dog"}));
}

TEST_F(LineFileTest, LoadKeepsTheTypedTextOfTheTypeBox) {
    dir->Write("wordtype.w", "noun\r\n");
    // The box's edit text is separate from its items; replacing the items must not clear it.
    Form1->ComboBox1->SetText("typed");
    LoadAfterProbe(Unsorted(), "wordtype.w");
    EXPECT_EQ(Unsorted().GetAll(), Items{"noun"});
    EXPECT_EQ(Form1->ComboBox1->Text(), "typed");
}

TEST_F(LineFileTest, UnreadableFileLeavesTheOldItems) {
    dir->MakeDir("folder.w");
    // A name that does not exist and a name that is a folder give the same error, raised before
    // the old items are touched.
    for (const char* name : {"missing.w", "folder.w"}) {
        Unsorted().SetAll({"old1", "old2"});
        EXPECT_EQ(ErrorOf([&] { LoadAfterProbe(Unsorted(), name); }),
                  std::string("Cannot open file ") + name);
        EXPECT_EQ(Unsorted().GetAll(), (Items{"old1", "old2"}));
    }
}

TEST_F(LineFileTest, FullListStopsTheLoadKeepingWhatItTook) {
    std::string bytes;
    // The loop runs to Capacity inclusive, so the file has one line more than the list can hold.
    // The lines are equal, and the sorted list keeps the duplicates.
    for (int i = 0; i <= TItemModel::Capacity; ++i) bytes += "w\r\n";
    dir->Write("big.w", bytes);
    EXPECT_EQ(ErrorOf([&] { LoadAfterProbe(Sorted(), "big.w"); }), "Unable to insert a line");
    // Unlike an unreadable file, this error comes after the lines began to go in, so the list is
    // left full rather than put back.
    EXPECT_EQ(Sorted().Count(), TItemModel::Capacity);
}

struct SaveCase : NamedCase {
    Items items;
    std::string bytes;
};

class LineFileSaveTest : public LineFileTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(LineFileSaveTest, WritesEveryItemWithCrLfAndReadsItBack) {
    Unsorted().SetAll(GetParam().items);
    SaveLineFile(Unsorted(), "out.w");
    EXPECT_EQ(dir->Read("out.w"), GetParam().bytes);
    EXPECT_EQ(Unsorted().GetAll(), GetParam().items);

    // Other items go in before reading back, so the last comparison cannot pass on items left from
    // the save.
    Unsorted().SetAll({"other"});
    LoadAfterProbe(Unsorted(), "out.w");
    EXPECT_EQ(Unsorted().GetAll(), GetParam().items);
}

// Each item is followed by CR LF, the last one too: noun and verb make 4 + 2 + 4 + 2 = 12 bytes.
// That is why a trailing empty item survives the round trip, and why an empty list, with zero
// bytes, differs from a list of one empty item.
INSTANTIATE_TEST_SUITE_P(Bytes, LineFileSaveTest,
                         ::testing::Values(SaveCase{"EmptyListIsZeroBytes", {}, ""},
                                           SaveCase{"NounVerbIsTwelveBytes",
                                                    {"noun", "verb"},
                                                    {'\x6E', '\x6F', '\x75', '\x6E', '\x0D', '\x0A', '\x76',
                                                     '\x65', '\x72', '\x62', '\x0D', '\x0A'}},
                                           SaveCase{"EmptyItems", {"", "x", ""}, "\r\nx\r\n\r\n"},
                                           SaveCase{"BytesUnchanged",
                                                    {"caf\xE9", "a\tb", std::string(255, 'z')},
                                                    "caf\xE9\r\na\tb\r\n" + std::string(255, 'z') + "\r\n"}),
                         CaseName());

TEST_F(LineFileTest, SaveReplacesALongerFileWhole) {
    // The old file is longer than the new five bytes, so any tail left of it would show.
    dir->Write("out.w", "a much longer old content\r\nwith two lines\r\n");
    Unsorted().SetAll({"new"});
    SaveLineFile(Unsorted(), "out.w");
    EXPECT_EQ(dir->Read("out.w"), "new\r\n");
    EXPECT_EQ(DirNames(), Items{"out.w"});
}

struct ProbeCase : NamedCase {
    std::function<void(const TempDir&)> make;
    bool present;
};

class ProbeFileTest : public LineFileTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeFileTest, TellsPresentOnlyForAWritableFile) {
    GetParam().make(*dir);
    EXPECT_EQ(ProbeFile("probe.w").has_value(), GetParam().present);
    // The probe reports through its result alone and shows the user no dialog.
    EXPECT_TRUE(dialogs->Calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeFileTest,
    ::testing::Values(ProbeCase{"Missing", [](const TempDir&) {}, false},
                      ProbeCase{"Directory", [](const TempDir& d) { d.MakeDir("probe.w"); }, false},
                      // Refused by its mode bits also when root could write it.
                      ProbeCase{"ReadOnly",
                                [](const TempDir& d) {
                                    // Written before the mode is changed, since an ordinary user
                                    // could not write it afterwards.
                                    d.Write("probe.w", "x\r\n");
                                    d.SetMode("probe.w", 0444);
                                },
                                false},
                      ProbeCase{"EmptyFile", [](const TempDir& d) { d.Write("probe.w", ""); }, true},
                      ProbeCase{"WritableFile", [](const TempDir& d) { d.Write("probe.w", "x\r\n"); }, true}),
    CaseName());

TEST_F(LineFileTest, ProbeChangesNeitherContentsNorTimeStamp) {
    dir->Write("probe.w", "noun\r\nverb\r\n");
    // An old time stamp, so a touch within the same second would still show.
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    // The first entry is the access time, the second the modification time. The second alone is
    // compared below, as reading a file may move the first.
    ASSERT_EQ(::utimensat(AT_FDCWD, "probe.w", old, 0), 0);

    EXPECT_TRUE(ProbeFile("probe.w").has_value());

    struct stat st {};
    ASSERT_EQ(::stat("probe.w", &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 0);
    EXPECT_EQ(dir->Read("probe.w"), "noun\r\nverb\r\n");
}

TEST_F(LineFileTest, SaveThatCannotCreateTheFileKeepsEverything) {
    dir->MakeDir("dir.w");
    dir->Write("locked.w", "old\r\n");
    dir->SetMode("locked.w", 0444);
    for (const char* name : {"dir.w", "locked.w"}) {
        Unsorted().SetAll({"noun", "verb"});
        EXPECT_EQ(ErrorOf([&] { SaveLineFile(Unsorted(), name); }),
                  std::string("Cannot create file ") + name);
        EXPECT_EQ(Unsorted().GetAll(), (Items{"noun", "verb"}));
    }
    EXPECT_EQ(dir->Read("locked.w"), "old\r\n");
    EXPECT_EQ(DirNames(), (Items{"dir.w", "locked.w"}));
}

TEST_F(LineFileTest, FullDiskReportsAWriteErrorAndKeepsTheOldFile) {
    dir->Write("wordlist.0", "ant\r\n");
    Unsorted().SetAll({"ant", "bee", "cat", "dog"});
    std::string error;
    {
        // Each of the four items takes 5 bytes with its CR LF, 20 in all, so a limit of 8 stops
        // the save part way. The block ends the limit before the checks that follow.
        FileSizeLimit full(8);
        error = ErrorOf([&] { SaveLineFile(Unsorted(), "wordlist.0"); });
    }
    EXPECT_EQ(error, "Stream write error");
    EXPECT_EQ(dir->Read("wordlist.0"), "ant\r\n");
    // Nothing half-written is left beside it.
    EXPECT_EQ(DirNames(), Items{"wordlist.0"});
    EXPECT_EQ(Unsorted().Count(), 4);
}

} // namespace

// Reading and replacing whole files: only regular files are read, nothing blocks, a save that
// does not reach the disk whole leaves the old file, and a file the program could not read is
// never replaced.

#include "controls/Memo.h"
#include "runtime/Errors.h"
#include "runtime/RunTime.h"
#include "store/LineFile.h"
#include "store/WordStore.h"
#include "tests/LineFormat.h"
#include "tests/TestSupport.h"
#include "ui/Unit1.h"

#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fails one kind of file call for names ending in a given text, and counts the calls it sees.
class FileFault {
public:
    FileFault(rtl::TFileCall call, std::string suffix, int error = EIO)
        : m_call(call), m_suffix(std::move(suffix)), m_error(error) {
        rtl::SetFileFaultSeam([this](rtl::TFileCall call, const std::string& name) {
            ++Seen[call];
            bool match = name.size() >= m_suffix.size() &&
                         name.compare(name.size() - m_suffix.size(), m_suffix.size(), m_suffix) == 0;
            return call == m_call && match ? m_error : 0;
        });
    }
    ~FileFault() { rtl::SetFileFaultSeam({}); }
    FileFault(const FileFault&) = delete;
    FileFault& operator=(const FileFault&) = delete;

    std::map<rtl::TFileCall, int> Seen;

private:
    rtl::TFileCall m_call;
    std::string m_suffix;
    int m_error;
};

class FilesTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram(false);
    }
    void Link(const std::string& target, const std::string& name) {
        ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
    }
};

// --- only regular files are read; nothing blocks

enum class Special { Fifo, LinkToDevZero, LinkToFolder, DanglingLink };

void MakeSpecial(const TempDir& dir, Special kind, const std::string& name) {
    switch (kind) {
    case Special::Fifo:
        ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0);
        break;
    case Special::LinkToDevZero:
        ASSERT_EQ(::symlink("/dev/zero", name.c_str()), 0);
        break;
    case Special::LinkToFolder:
        dir.MakeDir("folder");
        ASSERT_EQ(::symlink("folder", name.c_str()), 0);
        break;
    case Special::DanglingLink:
        ASSERT_EQ(::symlink("nowhere", name.c_str()), 0);
        break;
    }
}

class SpecialFileTest : public FilesTest, public ::testing::WithParamInterface<Special> {};

TEST_P(SpecialFileTest, IsAbsentToTheProbe) {
    MakeSpecial(*dir, GetParam(), "wordlist.0");
    EXPECT_FALSE(ProbeFile("wordlist.0").has_value());
}

TEST_P(SpecialFileTest, AStoryLoadSaysItCannotOpenIt) {
    MakeSpecial(*dir, GetParam(), "S.DAT");
    Form1->Memo1->SetText("kept");
    EXPECT_EQ(ErrorOf([] { Form1->Memo1->LoadFromFile("S.DAT"); }), "Cannot open file S.DAT");
    EXPECT_EQ(Form1->Memo1->Text(), "kept");
}

TEST_P(SpecialFileTest, IsNeverReplacedByASave) {
    MakeSpecial(*dir, GetParam(), "wordlist.0");
    // A dangling link names a file yet to be made, which a save may make.
    if (GetParam() == Special::DanglingLink) return;
    Form1->ListBox1->Items().SetAll({"dog"});
    EXPECT_EQ(ErrorOf([] { SaveLineFile(Form1->ListBox1->Items(), "wordlist.0"); }),
              "Cannot create file wordlist.0");
}

// The load after a probe does not look at the file again: swapped for something else in
// between, it still never blocks, and it never shows what is not a word file's lines.
TEST_P(SpecialFileTest, SwappedInAfterTheProbeItNeverBlocksTheLoad) {
    dir->Write("wordlist.0", "cat\r\n");
    std::optional<TProbe> probe = ProbeFile("wordlist.0");
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->Size, 5);
    ASSERT_EQ(::unlink("wordlist.0"), 0);
    MakeSpecial(*dir, GetParam(), "wordlist.0");
    TItemModel& items = Form1->ListBox1->Items();
    items.SetAll({"old"});
    std::string error = ErrorOf([&] { LoadLineFile(items, "wordlist.0", *probe); });
    if (error.empty())
        EXPECT_EQ(items.Count(), 0) << "a pipe with no writer or a device of NULs reads as empty";
    else
        EXPECT_EQ(error, "Cannot open file wordlist.0");
}

TEST_F(FilesTest, AFileThatGrewSinceTheProbeIsReadToItsEnd) {
    dir->Write("wordlist.0", "cat\r\n");
    std::optional<TProbe> probe = ProbeFile("wordlist.0");
    ASSERT_TRUE(probe.has_value());
    std::string grown = NumberedLines("w", 0, 20000);
    dir->Write("wordlist.0", grown);
    LoadLineFile(Form1->ListBox1->Items(), "wordlist.0", *probe);
    EXPECT_EQ(Form1->ListBox1->Items().Count(), 20000);
    EXPECT_GE(Form1->ListBox1->Items().IndexOf(ReadLinesSlowly(grown).back()), 0) << "the last line read";
    dir->Write("wordlist.0", "a\r\n");
    LoadLineFile(Form1->ListBox1->Items(), "wordlist.0", *probe);
    EXPECT_EQ(Form1->ListBox1->Items().GetAll(), std::vector<std::string>{"a"});
}

std::string SpecialName(const ::testing::TestParamInfo<Special>& info) {
    static const char* const names[] = {"Fifo", "LinkToDevZero", "LinkToFolder", "DanglingLink"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileTest,
                         ::testing::Values(Special::Fifo, Special::LinkToDevZero, Special::LinkToFolder,
                                           Special::DanglingLink),
                         SpecialName);

TEST_F(FilesTest, ALinkToARegularFileIsReadAndReplacedAtItsTarget) {
    dir->Write("real.w", "cat\r\n");
    Link("real.w", "wordlist.0");
    EXPECT_TRUE(ProbeFile("wordlist.0").has_value());
    LoadAfterProbe(Form1->ListBox1->Items(), "wordlist.0");
    EXPECT_EQ(Form1->ListBox1->Items().GetAll(), std::vector<std::string>{"cat"});
    Form1->ListBox1->Items().Add("dog");
    SaveLineFile(Form1->ListBox1->Items(), "wordlist.0");
    EXPECT_EQ(dir->Read("real.w"), "cat\r\ndog\r\n");
    struct stat st {};
    ASSERT_EQ(::lstat("wordlist.0", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// --- a load reads no more than it can use

TEST_F(FilesTest, AStoryLargerThanTheLimitIsRefusedFromItsSizeWithoutReading) {
    dir->Write("BIG.DAT", "");
    ASSERT_EQ(::truncate("BIG.DAT", 1LL << 30), 0); // a gigabyte, sparse
    Form1->Memo1->SetText("kept");
    FileFault reads(rtl::TFileCall::Read, "nothing");
    EXPECT_EQ(ErrorOf([] { Form1->Memo1->LoadFromFile("BIG.DAT"); }), "Text greater than 32K");
    EXPECT_EQ(reads.Seen[rtl::TFileCall::Read], 0);
    EXPECT_EQ(Form1->Memo1->Text(), "kept");
}

TEST_F(FilesTest, AStoryAtTheLimitIsReadWhole) {
    std::string text(static_cast<std::size_t>(TMemo::MaxFileText), 'a');
    dir->Write("FULL.DAT", text);
    Form1->Memo1->LoadFromFile("FULL.DAT");
    EXPECT_EQ(Form1->Memo1->Text().size(), text.size());
}

TEST_F(FilesTest, AHugeWordFileStopsAtTheItemLimitInFewPieces) {
    // 33,000 items of 200 bytes: more than the list takes, in more than one piece.
    std::string line(198, 'w');
    std::string bytes;
    for (int i = 0; i < 33000; ++i) bytes += line + "\r\n";
    bytes += std::string(50u << 20, 'x'); // a long tail the load must never read
    dir->Write("wordlist.0", bytes);
    FileFault reads(rtl::TFileCall::Read, "nothing");
    EXPECT_EQ(ErrorOf([] { LoadAfterProbe(Form1->ComboBox1->Items(), "wordlist.0"); }),
              "Unable to insert a line");
    EXPECT_EQ(Form1->ComboBox1->Items().Count(), 32767);
    EXPECT_LT(reads.Seen[rtl::TFileCall::Read], 40);
}

struct PieceCase {
    const char* name;
    std::size_t at; // where the first read ends, counted from the start of the case's bytes
    std::string bytes;
    std::vector<std::string> last; // the items the case's bytes give after the filler lines
};

void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.name;
}

class PieceBoundaryTest : public FilesTest, public ::testing::WithParamInterface<PieceCase> {
protected:
    // Filler lines of `length` bytes and CR LF up to where the first read ends, less what the
    // case puts before it; then the case's bytes. Loaded after the probe, the items of the bytes
    // read as the format reads them.
    void LoadAcross(std::size_t firstRead, std::size_t length, const std::optional<TProbe>& probe) {
        const PieceCase& c = GetParam();
        std::string bytes;
        std::size_t fillerEnd = firstRead - c.at;
        std::string filler = std::string(length, 'f') + "\r\n";
        while (bytes.size() + filler.size() + 2 <= fillerEnd) bytes += filler;
        bytes += std::string(fillerEnd - bytes.size() - 2, 'g') + "\r\n";
        std::size_t fillers = ReadLinesSlowly(bytes).size();
        bytes += c.bytes;
        dir->Write("wordlist.0", bytes);
        ASSERT_TRUE(probe.has_value());
        LoadLineFile(Form1->ComboBox1->Items(), "wordlist.0", *probe);
        std::vector<std::string> items = Form1->ComboBox1->Items().GetAll();
        ASSERT_GE(items.size(), fillers);
        EXPECT_EQ(std::vector<std::string>(items.begin() + static_cast<long>(fillers), items.end()), c.last);
        EXPECT_EQ(items, ReadLinesSlowly(bytes));
    }
};

// A file that grew after its probe: the first read is as long as the probe saw, and one byte more.
TEST_P(PieceBoundaryTest, ALineOrABreakAcrossTwoReadsReadsAsInOne) {
    const std::size_t firstRead = 256 * 1024;
    dir->Write("wordlist.0", std::string(firstRead - 1, 'p'));
    LoadAcross(firstRead, 63, ProbeFile("wordlist.0"));
}

// A file too large to hold whole (16 MiB and more) is read 16 MiB and a byte first; its lines are
// then cut to their first 255 characters before the next read.
TEST_P(PieceBoundaryTest, ALineOrABreakAcrossTheCutOfAHugeFileReadsAsInOne) {
    const std::size_t firstRead = (16u << 20) + 1;
    dir->Write("wordlist.0", std::string(firstRead, 'p'));
    LoadAcross(firstRead, 4093, ProbeFile("wordlist.0"));
}

INSTANTIATE_TEST_SUITE_P(Splits, PieceBoundaryTest,
                         ::testing::Values(PieceCase{"CrLfSplit", 4, "abc\r\nxyz\r\n", {"abc", "xyz"}},
                                           PieceCase{"LoneCrAtTheEnd", 4, "abc\rxyz", {"abc", "xyz"}},
                                           PieceCase{"LineAcross", 2, "abcdef\r\n", {"abcdef"}},
                                           PieceCase{"LastLineWithNoEnd", 2, "abcdef", {"abcdef"}},
                                           PieceCase{"LongLineCutAcross",
                                                     100,
                                                     std::string(400, 'L') + "\r\nz",
                                                     {std::string(255, 'L'), "z"}},
                                           PieceCase{"NulInTheSecondPiece",
                                                     3,
                                                     "ab"
                                                     "c\0d\r\n",
                                                     {"abc"}},
                                           PieceCase{"CtrlZRightAfter",
                                                     0,
                                                     "\x1A"
                                                     "more\r\n",
                                                     {}},
                                           PieceCase{"EmptyLinesAcross", 1, "\r\n\r\n", {"", ""}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a save reaches the disk whole or leaves the old file

struct SaveFault {
    const char* name;
    rtl::TFileCall call;
    const char* wordsMessage;
    const char* storyMessage;
};

void PrintTo(const SaveFault& c, std::ostream* os) {
    *os << c.name;
}

class SaveFaultTest : public FilesTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFaultTest, LeavesTheOldWordFileAndNoTemporaryFile) {
    dir->Write("wordlist.0", "cat\r\n");
    Form1->ListBox1->Items().SetAll({"cat", "dog"});
    FileFault fault(GetParam().call, "wordlist.0");
    EXPECT_EQ(ErrorOf([] { SaveLineFile(Form1->ListBox1->Items(), "wordlist.0"); }), GetParam().wordsMessage);
    EXPECT_EQ(dir->Read("wordlist.0"), "cat\r\n");
}

TEST_P(SaveFaultTest, LeavesTheOldStoryFile) {
    dir->Write("ZOO.DAT", "old story");
    Form1->Memo1->SetText("new story");
    FileFault fault(GetParam().call, "ZOO.DAT");
    EXPECT_EQ(ErrorOf([] { Form1->Memo1->SaveToFile("ZOO.DAT"); }), GetParam().storyMessage);
    EXPECT_EQ(dir->Read("ZOO.DAT"), "old story");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SaveFaultTest,
    ::testing::Values(SaveFault{"Write", rtl::TFileCall::Write, "Stream write error", "Stream write error"},
                      SaveFault{"FlushToDisk", rtl::TFileCall::Sync, "Stream write error",
                                "Stream write error"},
                      SaveFault{"Move", rtl::TFileCall::Rename, "Stream write error", "Stream write error"},
                      SaveFault{"CannotReadTheOldFile", rtl::TFileCall::Open, "Cannot create file wordlist.0",
                                "Cannot create file ZOO.DAT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, AFailedSaveLeavesNoFileBehindInTheFolder) {
    dir->Write("wordlist.0", "cat\r\n");
    Form1->ListBox1->Items().SetAll({"dog"});
    FileFault fault(rtl::TFileCall::Sync, "wordlist.0");
    ErrorOf([] { SaveLineFile(Form1->ListBox1->Items(), "wordlist.0"); });
    rtl::TSearchRec rec;
    std::vector<std::string> names;
    for (int r = rtl::FindFirst("*", rtl::faAnyFile, rec); r == 0; r = rtl::FindNext(rec))
        names.push_back(rec.Name);
    rtl::FindClose(rec);
    EXPECT_EQ(names, std::vector<std::string>{"wordlist.0"});
}

// A kill after a rewrite in place wrote its shorter text but before it cut the file to length
// (the seam stops the save there, as the kill would): the next start reads the new text only.
TEST_F(FilesTest, ARewriteInPlaceKilledBeforeItsCutReadsAsTheNewText) {
    dir->Write("wordlist.0", "ant\r\nbee\r\ncat\r\ndog\r\nemu\r\n");
    dir->Write("ZOO.DAT", "An old story, with an old ending.");
    rtl::SetFileFaultSeam([](rtl::TFileCall call, const std::string&) {
        return call == rtl::TFileCall::CreateBeside ? EACCES : call == rtl::TFileCall::Cut ? EIO : 0;
    });
    Form1->ListBox1->Items().SetAll({"fox"});
    Form1->Memo1->SetText("A new one.");
    EXPECT_EQ(ErrorOf([] { SaveLineFile(Form1->ListBox1->Items(), "wordlist.0"); }), "Stream write error");
    EXPECT_EQ(ErrorOf([] { Form1->Memo1->SaveToFile("ZOO.DAT"); }), "Stream write error");
    rtl::SetFileFaultSeam({});

    Form1->Memo1->Clear();
    Form1->Memo1->LoadFromFile("ZOO.DAT");
    EXPECT_EQ(Form1->Memo1->Text(), "A new one.");
    Form1->ListBox1->Items().Clear();
    EXPECT_TRUE(LoadWords(*Form1->ListBox1, 0));
    EXPECT_EQ(Form1->ListBox1->Items().GetAll(), std::vector<std::string>{"fox"});
}

TEST_F(FilesTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
    dir->Write("wordlist.0", "cat\r\n");
    dir->SetMode("wordlist.0", 0640);
    Form1->ListBox1->Items().SetAll({"dog"});
    SaveLineFile(Form1->ListBox1->Items(), "wordlist.0");
    SaveLineFile(Form1->ListBox1->Items(), "wordlist.1");
    struct stat st {};
    ASSERT_EQ(::stat("wordlist.0", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(::stat("wordlist.1", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

// --- the words of an unreadable file are never replaced by an add

TEST_F(FilesTest, AnAddToAWordFileThatCannotBeReadIsRefusedAndTheFileKept) {
    dir->Write("wordtype.w", "noun\r\n");
    dir->Write("wordlist.0", "cat\r\ndog\r\n");
    LoadTypes(*Form1->ComboBox1);
    Form1->ComboBox1->SetItemIndex(0);
    // As for a file of mode 0200 or of another user: the probe finds it absent, the list is empty.
    FileFault unreadable(rtl::TFileCall::Open, "wordlist.0", EACCES);
    EXPECT_FALSE(LoadWords(*Form1->ListBox1, 0));
    Form1->Edit2->SetText("emu");
    EXPECT_EQ(ErrorOf([] { AddWord(*Form1->ComboBox1, *Form1->ListBox1, *Form1->Edit2); }),
              "Cannot create file wordlist.0");
    EXPECT_EQ(dir->Read("wordlist.0"), "cat\r\ndog\r\n");
}

TEST_F(FilesTest, AnAddToATypeFileThatCannotBeReadIsRefusedAndTheFileKept) {
    dir->Write("wordtype.w", "noun\r\nverb\r\n");
    FileFault unreadable(rtl::TFileCall::Open, "wordtype.w", EACCES);
    LoadTypes(*Form1->ComboBox1);
    EXPECT_EQ(Form1->ComboBox1->Items().Count(), 0);
    EXPECT_EQ(ErrorOf([] { AddType(*Form1->ComboBox1, *Form1->ListBox1, "place"); }),
              "Cannot create file wordtype.w");
    EXPECT_EQ(dir->Read("wordtype.w"), "noun\r\nverb\r\n");
}

// --- a type list that did not load whole is not written back

class TypeLoadFailureTest : public FilesTest {
protected:
    void LoadWithAReadFault() {
        dir->Write("wordtype.w", "noun\r\nverb\r\n");
        dir->Write("wordlist.0", "cat\r\n");
        FileFault fault(rtl::TFileCall::Read, "wordtype.w");
        EXPECT_EQ(ErrorOf([] { LoadTypes(*Form1->ComboBox1); }), "Cannot open file wordtype.w");
    }
};

TEST_F(TypeLoadFailureTest, NoAddWritesTheTypeFile) {
    LoadWithAReadFault();
    EXPECT_EQ(ErrorOf([] { AddType(*Form1->ComboBox1, *Form1->ListBox1, "place"); }),
              "Cannot create file wordtype.w");
    EXPECT_EQ(dir->Read("wordtype.w"), "noun\r\nverb\r\n");
    EXPECT_EQ(Form1->ComboBox1->Items().IndexOf("place"), -1);
    EXPECT_EQ(Form1->ListBox1->Items().Count(), 0);
}

TEST_F(TypeLoadFailureTest, ALoadThatGoesThroughAllowsAddsAgain) {
    LoadWithAReadFault();
    LoadTypes(*Form1->ComboBox1);
    EXPECT_EQ(AddType(*Form1->ComboBox1, *Form1->ListBox1, "place"), TAddTypeResult::Added);
    EXPECT_EQ(dir->Read("wordtype.w"), "noun\r\nverb\r\nplace\r\n");
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 2);
}

TEST_F(TypeLoadFailureTest, TheListCanStillBeErasedOnPurposeAndThenAddedTo) {
    LoadWithAReadFault();
    EraseTypes(*Form1->ComboBox1, *Form1->ListBox1);
    EXPECT_EQ(dir->Read("wordtype.w"), "");
    EXPECT_EQ(AddType(*Form1->ComboBox1, *Form1->ListBox1, "place"), TAddTypeResult::Added);
    EXPECT_EQ(dir->Read("wordtype.w"), "place\r\n");
}

TEST_F(TypeLoadFailureTest, ALoadCutAtTheItemLimitWritesNothingBack) {
    std::string bytes = NumberedLines("t", 0, 32768);
    dir->Write("wordtype.w", bytes);
    EXPECT_EQ(ErrorOf([] { LoadTypes(*Form1->ComboBox1); }), "Unable to insert a line");
    AddType(*Form1->ComboBox1, *Form1->ListBox1, "place");
    EXPECT_EQ(dir->Read("wordtype.w"), bytes);
}

} // namespace

// --- the same, for real: a file of mode 0200 read by an ordinary user (root reads every file)

namespace {

// Runs the call as the user "nobody" in a child process; its exit status is the call's result.
int AsNobody(const std::function<int()>& call) {
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
        ::_exit(call());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(UnreadableFileTest, AnOrdinaryUserCannotReplaceAWordFileItCouldNotRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0777);
    dir.Write("wordlist.0", "cat\r\ndog\r\n");
    ASSERT_EQ(::chown("wordlist.0", 65534, 65534), 0);
    dir.SetMode("wordlist.0", 0200);
    int result = AsNobody([] {
        if (ProbeFile("wordlist.0")) return 1; // the list would not show empty
        try {
            rtl::ReplaceWholeFile("wordlist.0", "emu\r\n");
        } catch (const EPlatformError& e) {
            return std::string(e.what()) == "Cannot create file wordlist.0" ? 0 : 2;
        }
        return 3;
    });
    ASSERT_NE(result, 77) << "could not become nobody";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dir.Read("wordlist.0"), "cat\r\ndog\r\n");
}

} // namespace

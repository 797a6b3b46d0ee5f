// The working folder: made when missing, found new or not, and given the samples without ever
// replacing a file; where the samples are found, installed or in the source tree.

#include "tests/TestSupport.h"

#include "app/Folder.h"
#include "runtime/RunTime.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// A few bytes stand in for each sample; the last ones are not the program's and stay behind.
const Files kSamples = {
    {"SAMPLEA.DAT", "A *noun*.\r\n"},  {"SAMPLEB.DAT", "B *verb*.\r\n"}, {"wordtype.w", "noun\r\nverb\r\n"},
    {"wordlist.0", "dog\r\ncat\r\n"},  {"wordlist.1", "run\r\n"},        {"README", "not a sample"},
    {"wordlist.x", "not a word file"},
};
// The names are in byte order, capitals first, because the tests compare this list directly with
// what Sorted returns. README and wordlist.x are left out, so a seeding that copied either would
// fail the comparison.
const std::vector<std::string> kCopiedNames = {"SAMPLEA.DAT", "SAMPLEB.DAT", "wordlist.0", "wordlist.1",
                                               "wordtype.w"};

// A file that cannot be opened gives a marker instead of an empty string, so a missing file never
// passes for an empty one such as the seeding mark.
std::string Read(const fs::path& file) {
    QFile f(QString::fromStdString(file.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<unreadable>");
}

// Every entry of a folder: files with their bytes, folders and links by what they are.
Files Listing(const fs::path& folder) {
    // Only the folder's own entries are listed, not what lies in its subfolders. Hidden names are
    // included, so a leftover mark or temporary file shows up in every comparison of a whole
    // listing.
    Files all;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // The link test has to come first: is_directory follows links, so a link to a folder would
        // be listed as a folder, and a dead link would be read as a file.
        if (entry.is_symlink())
            all[name] = "<link>";
        else if (entry.is_directory())
            all[name] = "<folder>";
        else
            all[name] = Read(entry.path());
    }
    return all;
}

// The order in which files were copied is no part of what the tests demand, so names are sorted
// before they are compared.
std::vector<std::string> Sorted(const QStringList& names) {
    std::vector<std::string> out;
    for (const QString& name : names) out.push_back(name.toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

// Fixture with a folder of samples and an empty working folder side by side. SeedCurrentFolder,
// HoldsNoProgramFile and SeedingPending take no target and act on the process's current folder, so
// a test must be in the right folder before it calls them.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        samples = fs::path(dir.Path()) / "samples";
        fs::create_directory(samples);
        for (const auto& [name, bytes] : kSamples) dir.Write("samples/" + name, bytes);
        // A folder bearing a story's name. It is not in kCopiedNames, so a seeding that went by
        // the name alone and took it for a story would fail the tests.
        fs::create_directory(samples / "sub.DAT");
        work = fs::path(dir.Path()) / "work";
        fs::create_directory(work);
        // The current folder belongs to the whole process and some tests change it, so each test
        // starts by entering its own.
        if (::chdir(work.c_str()) != 0) ADD_FAILURE() << "cannot enter " << work;
    }
    QString Samples() const { return QString::fromStdString(samples.string()); }
    // A folder the program has just made, entered.
    void MakeMarked() {
        // Making and entering are separate steps: MakeFolder leaves the current folder alone, and
        // made tells a folder created by this call from one that was already there. The new folder
        // carries .quazzle-seeding, which is what SeedingPending answers for once the folder is
        // entered.
        marked = work / "made";
        QString error;
        bool made = false;
        ASSERT_TRUE(MakeFolder(QString::fromStdString(marked.string()), error, &made)) << error.toStdString();
        ASSERT_TRUE(made);
        ASSERT_TRUE(EnterFolder(QString::fromStdString(marked.string()), error)) << error.toStdString();
    }

    TempDir dir;
    fs::path samples, work, marked;
};

// Takes a full path, and an existing file is emptied first. A short write is reported too, since a
// test starting from half a file would prove nothing.
void Put(const fs::path& file, const std::string& bytes) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        ADD_FAILURE() << "cannot write " << file;
}

// Understands the same "<folder>" and "<link>" markers that Listing produces, so one table can
// both set up a folder and be compared with it later. The link's target does not exist, which
// makes it a dead link. Parent folders are not created.
void Place(const fs::path& folder, const Files& entries) {
    for (const auto& [name, bytes] : entries) {
        if (bytes == "<folder>")
            fs::create_directory(folder / name);
        else if (bytes == "<link>")
            fs::create_symlink("nowhere", folder / name);
        else
            Put(folder / name, bytes);
    }
}

// --- which folder holds none of the program's files (only such a one is seeded on request)

struct HoldsCase {
    const char* name;
    Files before; // "<folder>" makes a folder, "<link>" a link to nowhere
    bool holdsNone;
};

// GoogleTest finds this through the argument's namespace, so it must stay in the same namespace as
// the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const HoldsCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const HoldsCase kHoldsCases[] = {
    {"Empty", {}, true},
    {"OtherFilesOnly", {{"notes.txt", "hello"}, {"wordtype.bak", "x"}, {".hidden", "x"}}, true},
    {"OwnWordFileOnly", {{"wordlist.0", "mine\r\n"}}, false},
    {"TypeFileOnly", {{"wordtype.w", "place\r\n"}}, false},
    {"EmptyTypeFile", {{"wordtype.w", ""}}, false},
    {"StoryOnly", {{"MINE.DAT", "My *noun*.\r\n"}}, false},
    {"StoryInLowerCase", {{"mine.dat", "My *noun*.\r\n"}}, false},
    {"StoryWithADigit", {{"STORY1.DAT", "x"}}, false},
};
// clang-format on

class HoldsTest : public FolderTest, public ::testing::WithParamInterface<HoldsCase> {};

// Names decide here, not contents: an empty wordtype.w counts as a program file, while
// wordtype.bak does not. The rule is wider than IsSampleFileName, which refuses A1.DAT for its
// digit, whereas STORY1.DAT counts here and keeps a user's folder from being seeded.
TEST_P(HoldsTest, OnlyAFolderWithoutTheProgramsFilesHoldsNone) {
    Place(work, GetParam().before);
    EXPECT_EQ(HoldsNoProgramFile(), GetParam().holdsNone);
}

INSTANTIATE_TEST_SUITE_P(Folder, HoldsTest, ::testing::ValuesIn(kHoldsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the seeding: whole files only, nothing replaced, the word list only where it has no type file

struct SeedCase {
    const char* name;
    Files before;
    // Must be written in byte order, since it is compared with a sorted list.
    std::vector<std::string> copied;
};

void PrintTo(const SeedCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const SeedCase kSeedCases[] = {
    {"Empty", {}, kCopiedNames},
    {"OtherFilesStay", {{"notes.txt", "hello"}}, kCopiedNames},
    {"FolderAndDeadLinkInPlaceOfSamples", {{"wordlist.1", "<folder>"}, {"wordlist.0", "<link>"}},
     {"SAMPLEA.DAT", "SAMPLEB.DAT", "wordtype.w"}},
    {"ChangedStoryStays", {{"SAMPLEA.DAT", "mine"}}, {"SAMPLEB.DAT", "wordlist.0", "wordlist.1", "wordtype.w"}},
    // The user's own types keep their word files to themselves.
    {"UsersTypeFile", {{"wordtype.w", "place\r\n"}}, {"SAMPLEA.DAT", "SAMPLEB.DAT"}},
};
// clang-format on

class SeedTest : public FolderTest, public ::testing::WithParamInterface<SeedCase> {};

// Each table is placed in the working folder, seeded once, and then checked for three things: the
// reported names, the bytes of old and new files, and the total number of entries.
TEST_P(SeedTest, CopiesWhatIsMissingAndReplacesNothing) {
    const SeedCase& c = GetParam();
    Place(work, c.before);
    TSeedResult result = SeedCurrentFolder(Samples());

    // A name already taken is skipped, not failed: with a folder at wordlist.1 and a dead link at
    // wordlist.0 the other three samples are copied and no failure is reported.
    EXPECT_TRUE(result.Failed.isEmpty()) << result.Failed.join("; ").toStdString();
    // Despite the variable's name, this is the folder as the seeding left it.
    Files expected = Listing(work);
    EXPECT_EQ(Sorted(result.Copied), c.copied);
    for (const auto& [name, bytes] : c.before)
        if (bytes != "<folder>" && bytes != "<link>") {
            EXPECT_EQ(expected[name], bytes) << name;
        }
    for (const std::string& name : c.copied) EXPECT_EQ(expected[name], kSamples.at(name)) << name;
    // Catches anything extra, such as a temporary file. With the user's own type file the sum is 1
    // + 2 = 3 entries; with the folder and the dead link it is 2 + 3 = 5.
    EXPECT_EQ(expected.size(), c.before.size() + c.copied.size());
}

INSTANTIATE_TEST_SUITE_P(Folder, SeedTest, ::testing::ValuesIn(kSeedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderTest, SeedingTwiceCopiesNothingTheSecondTime) {
    ASSERT_EQ(SeedCurrentFolder(Samples()).Copied.size(), 5);
    dir.Write("work/wordlist.0", "changed\r\n");
    fs::remove(work / "SAMPLEB.DAT");
    // Only what is missing comes back; the changed word file stays as the user left it.
    EXPECT_EQ(Sorted(SeedCurrentFolder(Samples()).Copied), std::vector<std::string>{"SAMPLEB.DAT"});
    EXPECT_EQ(Read(work / "wordlist.0"), "changed\r\n");
}

TEST_F(FolderTest, ACopyCutShortByAFullDiskLeavesNoPartOfAFileAndTheNextSeedingFinishes) {
    // The folder has to be one the program made, because the test follows its mark: still there
    // after the failed seeding, gone after the complete one.
    MakeMarked();
    TSeedResult result;
    {
        // Room for the word files only (10 and 5 bytes); the stories (11) do not fit.
        FileSizeLimit limit(10);
        result = SeedCurrentFolder(Samples());
    }
    // No type file while a part of the list is missing; the folder still waits for its samples.
    Files expected = {{".quazzle-seeding", ""},
                      {"wordlist.0", kSamples.at("wordlist.0")},
                      {"wordlist.1", kSamples.at("wordlist.1")}};
    // The whole listing is compared, so a truncated sample or a temporary file left by a failed
    // copy would show.
    EXPECT_EQ(Listing(marked), expected);
    // Three samples are absent at this point but only two failures are expected, so the number of
    // failures is not the number of missing files.
    ASSERT_EQ(result.Failed.size(), 2);
    for (const QString& failure : result.Failed) EXPECT_TRUE(failure.contains(": ")) << failure.toStdString();
    EXPECT_TRUE(SeedingPending());

    // The limit applied only inside the block above, so this second call can write the rest. The
    // two word files already copied are not reported again.
    EXPECT_EQ(Sorted(SeedCurrentFolder(Samples()).Copied),
              (std::vector<std::string>{"SAMPLEA.DAT", "SAMPLEB.DAT", "wordtype.w"}));
    EXPECT_FALSE(SeedingPending());
    // The five samples account for every entry, which leaves no room for the mark or for a
    // leftover.
    EXPECT_EQ(Listing(marked).size(), kCopiedNames.size());
}

TEST_F(FolderTest, MissingSamplesCopyNothing) {
    // Only the effect on the working folder is checked: nothing copied and nothing created.
    // Whether a missing sample folder is listed under Failed is left open.
    TSeedResult result = SeedCurrentFolder(QString::fromStdString((samples / "none").string()));
    EXPECT_TRUE(result.Copied.isEmpty());
    EXPECT_TRUE(Listing(work).empty());
}

TEST(FolderNames, OnlyTheProgramsOwnFilesAreSamples) {
    // The story ending may be in any case, and a word file's number may have more than one digit.
    for (const char* name :
         {"SAMPLEA.DAT", "mine.dat", "Story.Dat", "wordtype.w", "wordlist.0", "wordlist.19"})
        EXPECT_TRUE(IsSampleFileName(name)) << name;
    // Near misses: a story name needs at least one letter before .DAT and takes no digit, a word
    // file needs a number and nothing after it, and the type file's name must match in case.
    for (const char* name : {"README", "wordtype.w~", "wordlist.", "wordlist.x", "wordlist.1.bak", ".DAT",
                             "A1.DAT", "notes.txt", "WORDTYPE.W"})
        EXPECT_FALSE(IsSampleFileName(name)) << name;
}

TEST_F(FolderTest, AMissingFolderIsMadeWithItsParents) {
    QString path = QString::fromStdString((work / "a" / "b" / "c").string());
    QString error;
    ASSERT_TRUE(MakeFolder(path, error)) << error.toStdString();
    EXPECT_TRUE(fs::is_directory(work / "a" / "b" / "c"));
    EXPECT_TRUE(MakeFolder(path, error)) << "an existing folder is fine";
    ASSERT_TRUE(EnterFolder(path, error)) << error.toStdString();
    // The system reports the current folder with links resolved, so the expected path is resolved
    // as well; a temporary folder reached through a link would otherwise compare unequal.
    EXPECT_EQ(fs::current_path(), fs::canonical(work / "a" / "b" / "c"));
}

TEST_F(FolderTest, AFileOrALinkToNowhereIsNoFolder) {
    dir.Write("work/file", "x");
    fs::create_symlink("nowhere", work / "dead");
    // Three ways to fail: the name is a file, the name is a link whose target is missing, and the
    // parent is a file so nothing can be made below it.
    for (const char* name : {"file", "dead", "file/below"}) {
        QString path = QString::fromStdString((work / name).string());
        QString error;
        EXPECT_FALSE(MakeFolder(path, error)) << name;
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_FALSE(EnterFolder(path, error)) << name;
        EXPECT_TRUE(error.startsWith("cannot enter the folder " + path)) << error.toStdString();
    }
    // A refused EnterFolder must leave the process where it was, which is the folder SetUp
    // entered.
    EXPECT_EQ(fs::current_path(), fs::canonical(work));
}

TEST_F(FolderTest, InstalledSamplesBesideTheProgramComeFirst) {
    fs::create_directories(work / "prefix" / "bin");
    fs::create_directories(work / "prefix" / "share" / "quazzle");
    // The argument is the folder of the program itself, and share/quazzle is looked for beside it.
    // The result is compared as text, so it must come back without a ".." in it. An empty sample
    // folder is enough to be chosen.
    QString found = FindSamples(QString::fromStdString((work / "prefix" / "bin").string()));
    EXPECT_EQ(found.toStdString(), (work / "prefix" / "share" / "quazzle").string());
}

TEST_F(FolderTest, WithoutAnInstallTheSourceSamplesAreUsed) {
    fs::create_directories(work / "build" / "app");
    QString found = FindSamples(QString::fromStdString((work / "build" / "app").string()));
    EXPECT_EQ(found.toStdString(), fs::path(QUAZZLE_SOURCE_SAMPLES_DIR).lexically_normal().string());
    // The source samples are the set a new folder needs: a type file, its word files, stories.
    QString error;
    // HoldsNoProgramFile looks at the current folder, so the samples are entered before it is
    // asked.
    ASSERT_TRUE(EnterFolder(found, error)) << error.toStdString();
    EXPECT_FALSE(HoldsNoProgramFile());
    int words = 0, stories = 0;
    for (const auto& entry : fs::directory_iterator(found.toStdString())) {
        QString name = QString::fromStdString(entry.path().filename().string());
        EXPECT_TRUE(IsSampleFileName(name)) << name.toStdString();
        words += name.startsWith("wordlist.");
        stories += name.endsWith(".DAT");
    }
    EXPECT_EQ(stories, 3);
    // There must be one word file per type. The text after the last line break is an empty part
    // and has to be skipped: "noun\r\nverb\r\n" would otherwise count as three types.
    EXPECT_EQ(words, static_cast<int>(QString::fromStdString(Read(found.toStdString() + "/wordtype.w"))
                                          .split("\r\n", Qt::SkipEmptyParts)
                                          .size()));
}

} // namespace

// --- making a folder ready: only a folder the program made is seeded, and what killed starts
// and saves left is swept away

namespace {

enum class Before { Missing, Empty, EmptyMarked, Unfinished, WithStory };

struct PrepareCase {
    const char* name;
    Before place;
    bool named; // the folder given by name, not the current one
    bool init;
    bool seeded;
};

std::ostream& operator<<(std::ostream& os, const PrepareCase& c) {
    return os << c.name;
}

// clang-format off
const PrepareCase kPrepareCases[] = {
    {"NewFolder",                  Before::Missing,     true,  false, true},
    {"ExistingEmptyFolder",        Before::Empty,       true,  false, false},
    {"CutShortRightAfterMaking",   Before::EmptyMarked, true,  false, true},
    {"KilledWhileMadeUnderItsName", Before::Unfinished, true,  false, true},
    {"MarkedButTheCurrentFolder",  Before::EmptyMarked, false, false, false},
    {"InitOfAnEmptyFolder",        Before::Empty,       true,  true,  true},
    {"InitOfTheCurrentFolder",     Before::Empty,       false, true,  true},
    {"InitOfAFolderWithAStory",    Before::WithStory,   true,  true,  false},
};
// clang-format on

class PrepareTest : public FolderTest, public ::testing::WithParamInterface<PrepareCase> {};

TEST_P(PrepareTest, SeedsOnlyWhatTheProgramMadeOrWasAskedTo) {
    const PrepareCase& c = GetParam();
    fs::path target = work / "stories";
    if (c.place != Before::Missing) fs::create_directory(target);
    if (c.place == Before::EmptyMarked) Put(target / ".quazzle-seeding", "");
    if (c.place == Before::WithStory) Put(target / "MINE.DAT", "My *noun*.\r\n");
    // What a making under the folder's own name leaves when killed before its mark went in.
    if (c.place == Before::Unfinished) {
        ASSERT_EQ(::chmod(target.c_str(), 01700), 0);
    }
    Files before = Listing(work);
    if (!c.named) {
        ASSERT_EQ(::chdir(target.c_str()), 0);
    }

    TFolderReady ready =
        PrepareFolder(c.named ? QString::fromStdString(target.string()) : QString(), c.init, Samples());

    EXPECT_EQ(ready.Status, 0);
    EXPECT_TRUE(ready.Messages.isEmpty()) << ready.Messages.join("; ").toStdString();
    EXPECT_EQ(fs::current_path(), fs::canonical(target));
    Files after = Listing(target);
    if (c.seeded) {
        EXPECT_EQ(after.count(".quazzle-seeding"), 0u);
        for (const std::string& name : kCopiedNames) EXPECT_EQ(after[name], kSamples.at(name)) << name;
    }
    if (!c.seeded) {
        Files expected;
        if (c.place == Before::EmptyMarked) expected[".quazzle-seeding"] = "";
        if (c.place == Before::WithStory) expected["MINE.DAT"] = "My *noun*.\r\n";
        EXPECT_EQ(after, expected);
    }
    // Nothing is left beside the folder.
    Files beside = Listing(work);
    beside.erase("stories");
    before.erase("stories");
    EXPECT_EQ(beside, before);
}

INSTANTIATE_TEST_SUITE_P(Folder, PrepareTest, ::testing::ValuesIn(kPrepareCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderTest, WithoutSamplesAWindowStartsAndInitFails) {
    for (bool init : {false, true}) {
        // Each round needs a folder that does not exist yet, since the first round leaves its own
        // behind, made and marked.
        QString target = QString::fromStdString((work / (init ? "b" : "a")).string());
        TFolderReady ready = PrepareFolder(target, init, QString());
        // The same shortage is a failure only when seeding was asked for: a plain start goes on
        // with status 0, init ends with 1, and both give the same message.
        EXPECT_EQ(ready.Status, init ? 1 : 0);
        EXPECT_EQ(ready.Messages, QStringList{"the sample stories are not installed; starting without them"});
        // The samples come with the first start that finds them.
        EXPECT_TRUE(SeedingPending());
    }
}

TEST_F(FolderTest, AFolderThatCannotBeMadeIsUnusable) {
    Put(work / "taken", "a file");
    TFolderReady ready = PrepareFolder(QString::fromStdString((work / "taken").string()), false, Samples());
    // Status 2 stands for a folder that cannot be used, apart from the 1 of an init that finds no
    // samples in a folder it could make.
    EXPECT_EQ(ready.Status, 2);
    EXPECT_EQ(Read(work / "taken"), "a file");
}

TEST_F(FolderTest, AFolderMadeBeforeAKillTookItsNameIsSweptAwayByTheNextMaking) {
    // What a start killed between building the folder and naming it leaves: a hidden folder
    // of the program's temporary shape holding the mark at most.
    fs::create_directory(work / ".stories.quazzle-temp-AbC123");
    Put(work / ".stories.quazzle-temp-AbC123" / ".quazzle-seeding", "");
    fs::create_directory(work / ".stories.quazzle-temp-XyZ789");
    // Not the program's: it holds something else, or has a name of the user's.
    fs::create_directory(work / ".stories.quazzle-temp-Other1");
    Put(work / ".stories.quazzle-temp-Other1" / "keep", "x");
    fs::create_directory(work / ".stories.AbC123");
    fs::create_directory(work / ".stories.old");
    QString error;
    bool made = false;
    ASSERT_TRUE(MakeFolder(QString::fromStdString((work / "stories").string()), error, &made))
        << error.toStdString();
    EXPECT_TRUE(made);
    Files left = Listing(work);
    EXPECT_EQ(left.count(".stories.quazzle-temp-AbC123"), 0u);
    EXPECT_EQ(left.count(".stories.quazzle-temp-XyZ789"), 0u);
    EXPECT_EQ(left.count(".stories.quazzle-temp-Other1"), 1u);
    EXPECT_EQ(left.count(".stories.AbC123"), 1u);
    EXPECT_EQ(left.count(".stories.old"), 1u);
    EXPECT_EQ(Listing(work / "stories"), (Files{{".quazzle-seeding", ""}}));
}

TEST_F(FolderTest, LeftoversOfKilledSavesGoAtTheNextStartAndNothingElse) {
    const Files leftovers = {{".wordlist.0.quazzle-temp-AbC123", "cat\r\n"},
                             {".wordtype.w.quazzle-temp-zzzzzz", "noun\r\n"},
                             {".ZOO.DAT.quazzle-temp-q1w2e3", "story"}};
    // The user's own names, those of a program file and six letters or digits among them.
    const Files others = {{".ZOO.DAT.backup", "mine"},
                          {".wordlist.0.Copy01", "mine"},
                          {".wordtype.w.before", "mine"},
                          {".wordlist.0.AbC123", "mine"},
                          {".notes.txt.quazzle-temp-AbC123", "not a program file"},
                          {".wordlist.0.quazzle-temp-AbC12", "short tag"},
                          {".wordlist.0.quazzle-temp-AbC1234", "long tag"},
                          {"wordlist.0", "dog\r\n"},
                          {".wordlist.0.quazzle-temp-Held00", "a save under way"}};
    Place(work, leftovers);
    Place(work, others);
    // A save under way in another instance holds its file locked.
    int held = ::open((work / ".wordlist.0.quazzle-temp-Held00").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    fs::create_directory(work / ".wordlist.1.quazzle-temp-Folder");

    pid_t child = ::fork(); // another process, as another instance of the program would be
    if (child == 0) {
        TFolderReady ready = PrepareFolder(QString(), false, Samples());
        ::_exit(ready.Status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(held);

    Files expected = others;
    expected[".wordlist.1.quazzle-temp-Folder"] = "<folder>";
    EXPECT_EQ(Listing(work), expected);
}

TEST_F(FolderTest, AFileSystemThatRefusesTheRenameStillGetsItsFolderMadeAndSeeded) {
    rtl::SetFileFaultSeam([](rtl::TFileCall call, const std::string& name) {
        return call == rtl::TFileCall::Rename && name.ends_with("/stories") ? EINVAL : 0;
    });
    TFolderReady ready = PrepareFolder(QString::fromStdString((work / "stories").string()), true, Samples());
    rtl::SetFileFaultSeam({});
    EXPECT_EQ(ready.Status, 0) << ready.Messages.join("; ").toStdString();
    Files after = Listing(work / "stories");
    for (const std::string& name : kCopiedNames) EXPECT_EQ(after[name], kSamples.at(name)) << name;
    EXPECT_EQ(after.count(".quazzle-seeding"), 0u);
    EXPECT_EQ(Listing(work), (Files{{"stories", "<folder>"}}));
}

// A start as root in a folder of another user's that holds a mark: the mark is not the
// program's to act on, and nothing is put in.
TEST_F(FolderTest, AMarkInAFolderOfAnotherUserIsNotTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a folder as another user";
    fs::path target = work / "theirs";
    fs::create_directory(target);
    Put(target / ".quazzle-seeding", "");
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    TFolderReady ready = PrepareFolder(QString::fromStdString(target.string()), false, Samples());
    EXPECT_EQ(ready.Status, 0);
    EXPECT_EQ(Listing(target), (Files{{".quazzle-seeding", ""}}));
}

} // namespace

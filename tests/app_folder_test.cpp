// The working folder: made when missing, found new or not, and given the samples without ever
// replacing a file; where the samples are found, installed or in the source tree.

#include "tests/TestSupport.h"

#include "app/Folder.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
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
const std::vector<std::string> kCopiedNames = {"SAMPLEA.DAT", "SAMPLEB.DAT", "wordlist.0", "wordlist.1",
                                               "wordtype.w"};

std::string Read(const fs::path& file) {
    QFile f(QString::fromStdString(file.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<unreadable>");
}

// Every entry of a folder: files with their bytes, folders and links by what they are.
Files Listing(const fs::path& folder) {
    Files all;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            all[name] = "<link>";
        else if (entry.is_directory())
            all[name] = "<folder>";
        else
            all[name] = Read(entry.path());
    }
    return all;
}

std::vector<std::string> Sorted(const QStringList& names) {
    std::vector<std::string> out;
    for (const QString& name : names) out.push_back(name.toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        samples = fs::path(dir.Path()) / "samples";
        fs::create_directory(samples);
        for (const auto& [name, bytes] : kSamples) dir.Write("samples/" + name, bytes);
        fs::create_directory(samples / "sub.DAT");
        work = fs::path(dir.Path()) / "work";
        fs::create_directory(work);
        if (::chdir(work.c_str()) != 0) ADD_FAILURE() << "cannot enter " << work;
    }
    QString Samples() const { return QString::fromStdString(samples.string()); }

    TempDir dir;
    fs::path samples, work;
};

struct SeedCase {
    const char* name;
    Files before; // "<folder>" makes a folder, "<link>" a link to nowhere
    bool isNew;
};

void PrintTo(const SeedCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const SeedCase kSeedCases[] = {
    {"Empty", {}, true},
    {"OwnWordFileOnly", {{"wordlist.0", "mine\r\n"}}, true},
    {"OtherFilesOnly", {{"notes.txt", "hello"}, {"wordtype.bak", "x"}}, true},
    {"FolderAndDeadLinkInPlaceOfSamples", {{"wordlist.1", "<folder>"}, {"wordlist.0", "<link>"}}, true},
    {"TypeFileOnly", {{"wordtype.w", "place\r\n"}}, false},
    {"EmptyTypeFile", {{"wordtype.w", ""}}, false},
    {"StoryOnly", {{"MINE.DAT", "My *noun*.\r\n"}}, false},
    {"StoryInLowerCase", {{"mine.dat", "My *noun*.\r\n"}}, false},
};
// clang-format on

class SeedTest : public FolderTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(SeedTest, OnlyANewFolderIsSeededAndNothingIsReplaced) {
    const SeedCase& c = GetParam();
    for (const auto& [name, bytes] : c.before) {
        if (bytes == "<folder>")
            fs::create_directory(work / name);
        else if (bytes == "<link>")
            fs::create_symlink("nowhere", work / name);
        else
            dir.Write("work/" + name, bytes);
    }

    ASSERT_EQ(CurrentFolderIsNew(), c.isNew);
    if (!c.isNew) return;
    TSeedResult result = SeedCurrentFolder(Samples());

    EXPECT_TRUE(result.Failed.isEmpty()) << result.Failed.join("; ").toStdString();
    Files expected = c.before;
    std::vector<std::string> copied;
    for (const std::string& name : kCopiedNames) {
        if (c.before.count(name)) continue;
        expected[name] = kSamples.at(name);
        copied.push_back(name);
    }
    EXPECT_EQ(Sorted(result.Copied), copied);
    EXPECT_EQ(Listing(work), expected);
    EXPECT_FALSE(CurrentFolderIsNew());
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

TEST_F(FolderTest, ACopyCutShortByAFullDiskLeavesNoPartOfTheFile) {
    TSeedResult result;
    {
        // Room for the short samples only.
        FileSizeLimit limit(10);
        result = SeedCurrentFolder(Samples());
    }
    Files expected;
    std::vector<std::string> failed;
    for (const std::string& name : kCopiedNames) {
        if (kSamples.at(name).size() <= 10)
            expected[name] = kSamples.at(name);
        else
            failed.push_back(name);
    }
    ASSERT_FALSE(failed.empty());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Listing(work), expected);
    ASSERT_EQ(result.Failed.size(), static_cast<qsizetype>(failed.size()));
    for (const QString& failure : result.Failed) EXPECT_TRUE(failure.contains(": ")) << failure.toStdString();
    // The next start finishes the job.
    EXPECT_EQ(Sorted(SeedCurrentFolder(Samples()).Copied), failed);
}

TEST_F(FolderTest, MissingSamplesCopyNothing) {
    TSeedResult result = SeedCurrentFolder(QString::fromStdString((samples / "none").string()));
    EXPECT_TRUE(result.Copied.isEmpty());
    EXPECT_TRUE(Listing(work).empty());
}

TEST(FolderNames, OnlyTheProgramsOwnFilesAreSamples) {
    for (const char* name :
         {"SAMPLEA.DAT", "mine.dat", "Story.Dat", "wordtype.w", "wordlist.0", "wordlist.19"})
        EXPECT_TRUE(IsSampleFileName(name)) << name;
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
    EXPECT_EQ(fs::current_path(), fs::canonical(work / "a" / "b" / "c"));
}

TEST_F(FolderTest, AFileOrALinkToNowhereIsNoFolder) {
    dir.Write("work/file", "x");
    fs::create_symlink("nowhere", work / "dead");
    for (const char* name : {"file", "dead", "file/below"}) {
        QString path = QString::fromStdString((work / name).string());
        QString error;
        EXPECT_FALSE(MakeFolder(path, error)) << name;
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_FALSE(EnterFolder(path, error)) << name;
        EXPECT_TRUE(error.startsWith("cannot enter the folder " + path)) << error.toStdString();
    }
    EXPECT_EQ(fs::current_path(), fs::canonical(work));
}

TEST_F(FolderTest, InstalledSamplesBesideTheProgramComeFirst) {
    fs::create_directories(work / "prefix" / "bin");
    fs::create_directories(work / "prefix" / "share" / "quazzle");
    QString found = FindSamples(QString::fromStdString((work / "prefix" / "bin").string()));
    EXPECT_EQ(found.toStdString(), (work / "prefix" / "share" / "quazzle").string());
}

TEST_F(FolderTest, WithoutAnInstallTheSourceSamplesAreUsed) {
    fs::create_directories(work / "build" / "app");
    QString found = FindSamples(QString::fromStdString((work / "build" / "app").string()));
    EXPECT_EQ(found.toStdString(), fs::path(QUAZZLE_SOURCE_SAMPLES_DIR).lexically_normal().string());
    // The source samples are the set a new folder needs: a type file, its word files, stories.
    QString error;
    ASSERT_TRUE(EnterFolder(found, error)) << error.toStdString();
    EXPECT_FALSE(CurrentFolderIsNew());
    int words = 0, stories = 0;
    for (const auto& entry : fs::directory_iterator(found.toStdString())) {
        QString name = QString::fromStdString(entry.path().filename().string());
        EXPECT_TRUE(IsSampleFileName(name)) << name.toStdString();
        words += name.startsWith("wordlist.");
        stories += name.endsWith(".DAT");
    }
    EXPECT_EQ(stories, 3);
    EXPECT_EQ(words, static_cast<int>(QString::fromStdString(Read(found.toStdString() + "/wordtype.w"))
                                          .split("\r\n", Qt::SkipEmptyParts)
                                          .size()));
}

} // namespace

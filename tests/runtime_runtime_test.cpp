// The run-time library: file handles, erasing, directory search, number text, random numbers.

#include "runtime/RunTime.h"
#include "tests/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace {

class PlatformRunTime : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(PlatformRunTime, OpenReadWriteLeavesAPlainFileAsItWas) {
    dir.Write("wordlist.0", "dog\r\n");
    struct utimbuf old {
        1000000000, 1000000000
    };
    ASSERT_EQ(::utime("wordlist.0", &old), 0);

    int handle = rtl::OpenReadWrite("wordlist.0");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(rtl::CloseFile(handle), 0);

    struct stat st {};
    ASSERT_EQ(::stat("wordlist.0", &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    EXPECT_EQ(dir.Read("wordlist.0"), "dog\r\n");
}

TEST_F(PlatformRunTime, OpenReadWriteRefusesWhatCannotBeWritten) {
    dir.Write("ro", "x");
    dir.SetMode("ro", 0444);
    dir.Write("rx", "x");
    dir.SetMode("rx", 0555);
    dir.Write("none", "x");
    dir.SetMode("none", 0000);
    dir.MakeDir("folder");
    // Decided from the mode bits, so it holds for root too.
    for (const char* name : {"missing", "ro", "rx", "none", "folder"}) {
        int handle = rtl::OpenReadWrite(name);
        EXPECT_LT(handle, 0) << name;
        if (handle >= 0) rtl::CloseFile(handle);
    }
    for (const char* name : {"missing", "ro", "rx", "none", "folder"})
        EXPECT_FALSE(rtl::MayWrite(name)) << name;
    EXPECT_EQ(dir.Read("ro"), "x");
}

TEST_F(PlatformRunTime, OpenReadWriteCreatesNothing) {
    EXPECT_LT(rtl::OpenReadWrite("wordtype.w"), 0);
    EXPECT_FALSE(dir.Exists("wordtype.w"));
}

TEST_F(PlatformRunTime, CloseFileReportsABadHandle) {
    EXPECT_NE(rtl::CloseFile(-1), 0);
}

TEST_F(PlatformRunTime, EraseFileRemovesOnlyFiles) {
    dir.Write("GONE.DAT", "x");
    dir.MakeDir("OLD.DAT");
    EXPECT_EQ(rtl::EraseFile("GONE.DAT"), rtl::TErased::Yes);
    EXPECT_FALSE(dir.Exists("GONE.DAT"));
    EXPECT_EQ(rtl::EraseFile("GONE.DAT"), rtl::TErased::No);
    EXPECT_EQ(rtl::EraseFile("OLD.DAT"), rtl::TErased::No);
    EXPECT_TRUE(dir.Exists("OLD.DAT"));
}

// Every entry a search gives, name to attributes.
std::map<std::string, int> SearchAll(const std::string& pattern, int mask) {
    std::map<std::string, int> found;
    rtl::TSearchRec rec;
    for (int r = rtl::FindFirst(pattern, mask, rec); r == 0; r = rtl::FindNext(rec)) {
        EXPECT_TRUE(found.emplace(rec.Name, rec.Attr).second) << "twice: " << rec.Name;
    }
    rtl::FindClose(rec);
    return found;
}

class PlatformFind : public PlatformRunTime {
protected:
    void SetUp() override {
        dir.Write("ANT.DAT", "a");
        dir.Write("zoo.dat", "z");
        dir.Write("Mixed.Dat", "m");
        dir.Write("notes.txt", "n");
        dir.Write("dat", "n");
        dir.Write("x.data", "n");
        dir.Write(".secret.dat", "h");
        dir.Write("RO.DAT", "r");
        dir.SetMode("RO.DAT", 0444);
        dir.MakeDir("OLD.DAT");
    }
};

TEST_F(PlatformFind, AllAttributesFindEveryMatchWithoutRegardToCase) {
    auto found = SearchAll("*.dat", rtl::faAnyFile);
    std::set<std::string> names;
    for (const auto& [name, attr] : found) names.insert(name);
    EXPECT_EQ(names,
              (std::set<std::string>{".secret.dat", "ANT.DAT", "Mixed.Dat", "OLD.DAT", "RO.DAT", "zoo.dat"}));
    EXPECT_NE(found["OLD.DAT"] & rtl::faDirectory, 0);
    EXPECT_NE(found["RO.DAT"] & rtl::faReadOnly, 0);
    EXPECT_EQ(found["RO.DAT"] & rtl::faDirectory, 0);
    EXPECT_NE(found[".secret.dat"] & rtl::faHidden, 0);
    EXPECT_EQ(found["ANT.DAT"] & (rtl::faDirectory | rtl::faHidden | rtl::faReadOnly), 0);
}

TEST_F(PlatformFind, TheMaskLeavesOutDirectoriesAndHiddenFiles) {
    auto plain = SearchAll("*.dat", 0);
    std::set<std::string> names;
    for (const auto& [name, attr] : plain) names.insert(name);
    // Read-only files are found whatever the mask says.
    EXPECT_EQ(names, (std::set<std::string>{"ANT.DAT", "Mixed.Dat", "RO.DAT", "zoo.dat"}));

    auto withDirs = SearchAll("*.dat", rtl::faDirectory);
    EXPECT_EQ(withDirs.count("OLD.DAT"), 1u);
    EXPECT_EQ(withDirs.count(".secret.dat"), 0u);

    auto withHidden = SearchAll("*.dat", rtl::faHidden);
    EXPECT_EQ(withHidden.count("OLD.DAT"), 0u);
    EXPECT_EQ(withHidden.count(".secret.dat"), 1u);
}

TEST_F(PlatformFind, QuestionMarkStandsForOneCharacter) {
    auto found = SearchAll("??.dat", rtl::faAnyFile);
    std::set<std::string> names;
    for (const auto& [name, attr] : found) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"RO.DAT"}));
}

TEST_F(PlatformRunTime, ASearchWithoutMatchEndsAtOnce) {
    dir.Write("notes.txt", "n");
    rtl::TSearchRec rec;
    EXPECT_NE(rtl::FindFirst("*.dat", rtl::faAnyFile, rec), 0);
    EXPECT_NE(rtl::FindNext(rec), 0);
    rtl::FindClose(rec);
    rtl::FindClose(rec);
}

TEST_F(PlatformRunTime, ASearchEndsAndStaysEnded) {
    dir.Write("ONE.DAT", "1");
    rtl::TSearchRec rec;
    ASSERT_EQ(rtl::FindFirst("*.DAT", rtl::faAnyFile, rec), 0);
    EXPECT_EQ(rec.Name, "ONE.DAT");
    EXPECT_NE(rtl::FindNext(rec), 0);
    EXPECT_NE(rtl::FindNext(rec), 0);
    rtl::FindClose(rec);
}

TEST_F(PlatformRunTime, FoundNamesAreInTheCodePageAndOpenAgain) {
    dir.Write("Caf\xC3\xA9.dat", "story");  // UTF-8 on disk
    dir.Write("\xE4\xB8\xAD.dat", "story"); // a name the code page cannot hold
    auto found = SearchAll("*.dat", rtl::faAnyFile);
    ASSERT_EQ(found.size(), 1u);
    const std::string name = found.begin()->first;
    EXPECT_EQ(name, "Caf\xE9.dat");
    // A name the search gave is a name the other file operations take.
    EXPECT_TRUE(rtl::Exists(name));
    int handle = rtl::OpenReadWrite(name);
    EXPECT_GE(handle, 0);
    if (handle >= 0) {
        EXPECT_EQ(rtl::CloseFile(handle), 0);
    }
    EXPECT_EQ(rtl::EraseFile(name), rtl::TErased::Yes);
    EXPECT_FALSE(dir.Exists("Caf\xC3\xA9.dat"));
}

// A name with a character of the upper half anywhere (in the first eight bytes, after them, last)
// opens, reads and goes as the file of its UTF-8 name on disk; an ASCII name as itself.
TEST_F(PlatformRunTime, EveryFileOperationTakesTheNameInTheCodePage) {
    struct Case {
        std::string name;   // in the code page
        std::string onDisk; // UTF-8
    };
    for (const Case& c :
         {Case{"\xE9t\xE9.dat", "\xC3\xA9t\xC3\xA9.dat"}, Case{"wordlist\xE9", "wordlist\xC3\xA9"},
          Case{"my long story \x80.DAT", "my long story \xE2\x82\xAC.DAT"},
          Case{"plain ascii name.DAT", "plain ascii name.DAT"}}) {
        SCOPED_TRACE(c.onDisk);
        dir.Write(c.onDisk, "some words\r\n");
        long long size = -1;
        int handle = rtl::OpenReadWrite(c.name, &size);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(rtl::CloseFile(handle), 0);
        EXPECT_EQ(size, 12);
        rtl::TFileReader reader(c.name, size);
        char bytes[32];
        EXPECT_EQ(std::string(bytes, reader.Read(bytes, sizeof bytes)), "some words\r\n");
        EXPECT_EQ(rtl::EraseFile(c.name), rtl::TErased::Yes);
        EXPECT_FALSE(dir.Exists(c.onDisk));
    }
}

TEST(PlatformIntToStr, GivesPlainDecimalText) {
    EXPECT_EQ(rtl::IntToStr(0), "0");
    EXPECT_EQ(rtl::IntToStr(7), "7");
    EXPECT_EQ(rtl::IntToStr(19), "19");
    EXPECT_EQ(rtl::IntToStr(-5), "-5");
}

std::vector<int> Draws(std::uint64_t seed, int count, int n) {
    rtl::RandSeed(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(rtl::Random(count));
    return out;
}

TEST(PlatformRandom, ASeedGivesARepeatableSequence) {
    EXPECT_EQ(Draws(42, 1000, 50), Draws(42, 1000, 50));
    EXPECT_NE(Draws(42, 1000, 50), Draws(43, 1000, 50));
}

TEST(PlatformRandom, StaysWithinTheCount) {
    rtl::RandSeed(7);
    for (int count : {1, 2, 3, 7, 100, 32767}) {
        for (int i = 0; i < 2000; ++i) {
            int r = rtl::Random(count);
            ASSERT_GE(r, 0) << count;
            ASSERT_LT(r, count) << count;
        }
    }
}

TEST(PlatformRandom, EachValueIsEquallyLikely) {
    rtl::RandSeed(2024);
    constexpr int kCount = 6;
    constexpr int kDraws = 60000;
    int seen[kCount] = {};
    for (int i = 0; i < kDraws; ++i) ++seen[rtl::Random(kCount)];
    for (int v = 0; v < kCount; ++v) {
        EXPECT_GT(seen[v], kDraws / kCount * 95 / 100) << v;
        EXPECT_LT(seen[v], kDraws / kCount * 105 / 100) << v;
    }
}

TEST(PlatformRandom, EveryCallIsOneDraw) {
    std::uint64_t before = rtl::RandomDraws();
    rtl::Random(1);
    rtl::Random(5);
    EXPECT_EQ(rtl::RandomDraws(), before + 2);
}

TEST(PlatformRandom, RandomizeSeedsFromTheClock) {
    rtl::Randomize();
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(rtl::Random(1000000));
    EXPECT_NE(first, Draws(5489u, 1000000, 20));
}

} // namespace

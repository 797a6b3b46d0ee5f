// The names the program keeps in its working folder, and the refusal of a path that would write
// over one of those files: by its name in the folder, or as another name of the file itself.

#include "tests/TestSupport.h"

#include "store/KeptFiles.h"
#include "store/WordStore.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct KeptNameCase : NamedCase {
    const char* file;
    bool kept;
};

const KeptNameCase kKeptNames[] = {
    {{"Story"}, "TEST.DAT", true},
    {{"StoryInLowerCase"}, "test.dat", true},
    {{"StoryInMixedCase"}, "Picnic.Dat", true},
    {{"OnlyTheEnding"}, ".DAT", true},
    {{"TypeFile"}, "wordtype.w", true},
    {{"TypeFileInUpperCase"}, "WORDTYPE.W", true},
    {{"WordFile"}, "wordlist.0", true},
    {{"WordFileInUpperCase"}, "WORDLIST.19", true},
    {{"WordFileWithLeadingZeros"}, "wordlist.007", true},
    {{"WordFileWithoutNumber"}, "wordlist.", false},
    {{"WordFileWithLetters"}, "wordlist.1a", false},
    {{"WordFileWithSign"}, "wordlist.-1", false},
    {{"TypeFileWithMore"}, "wordtype.w2", false},
    {{"PdfOfAStory"}, "TEST.DAT.pdf", false},
    {{"DatWithoutItsDot"}, "DAT", false},
    {{"Pdf"}, "TEST.pdf", false},
    {{"Empty"}, "", false},
};

class KeptNameTest : public ::testing::TestWithParam<KeptNameCase> {};

TEST_P(KeptNameTest, TellsTheProgramsOwnFiles) {
    EXPECT_EQ(IsKeptName(GetParam().file), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Kept, KeptNameTest, ::testing::ValuesIn(kKeptNames), CaseName());

// The rule knows every name the word store writes.
TEST(KeptNames, EveryFileTheWordStoreWritesIsKept) {
    EXPECT_TRUE(IsKeptName(TypeFileName));
    for (int position : {0, 1, 9, 10, MaxTypes - 1, 12345}) EXPECT_TRUE(IsKeptName(WordFileName(position)));
}

struct RefusedCase : NamedCase {
    const char* path;    // in the working folder
    const char* refused; // the kept file it names; nullptr when the path may be written
};

const RefusedCase kRefused[] = {
    {{"AStory"}, "TEST.DAT", "TEST.DAT"},
    {{"ANewStoryName"}, "NEW.DAT", "NEW.DAT"},
    {{"TheTypeFile"}, "wordtype.w", "wordtype.w"},
    {{"AWordFile"}, "wordlist.0", "wordlist.0"},
    {{"AHardLinkOfAStory"}, "out/picnic.pdf", "TEST.DAT"},
    {{"AHardLinkOfAWordFile"}, "words.pdf", "wordlist.0"},
    {{"ASymbolicLinkToAStory"}, "out/story.pdf", "TEST.DAT"},
    {{"AStoryNameInAnotherFolder"}, "out/TEST.DAT", nullptr},
    {{"APdfBesideThem"}, "TEST.pdf", nullptr},
    {{"APdfThatIsThere"}, "out/old.pdf", nullptr},
};

class RefusedNameTest : public ::testing::TestWithParam<RefusedCase> {
protected:
    TempDir dir;
};

TEST_P(RefusedNameTest, APathToAKeptFileIsRefused) {
    dir.Write("TEST.DAT", "A *noun*.");
    dir.Write("wordtype.w", "noun\r\n");
    dir.Write("wordlist.0", "dog\r\n");
    dir.MakeDir("out");
    dir.Write("out/old.pdf", "an old PDF");
    fs::create_hard_link(dir.Path() + "/TEST.DAT", dir.Path() + "/out/picnic.pdf");
    fs::create_hard_link(dir.Path() + "/wordlist.0", dir.Path() + "/words.pdf");
    fs::create_symlink(dir.Path() + "/TEST.DAT", dir.Path() + "/out/story.pdf");
    std::string expected = GetParam().refused ? std::string(GetParam().refused) +
                                                    " is one of Quazzle's own files: choose another name"
                                              : std::string();
    EXPECT_EQ(RefusedStoryFileName(dir.Path() + "/" + GetParam().path), expected);
}

INSTANTIATE_TEST_SUITE_P(Kept, RefusedNameTest, ::testing::ValuesIn(kRefused), CaseName());

} // namespace

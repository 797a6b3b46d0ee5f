// The main window's story filler: what a story line becomes once its star-words are filled, and
// what its controls hold between fill steps and after them.

#include "tests/TestSupport.h"

#include "runtime/CodePage.h"
#include "runtime/RunTime.h"
#include "ui/Unit1.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <map>
#include <optional>
#include <utility>

namespace {

const std::string kLongWord(200, 'w');
const std::string kLongUpper(200, 'W');

// Word types in file order; a type without bytes has no word file at all.
using WordStore = std::vector<std::pair<std::string, std::optional<std::string>>>;

class FillerTest : public ProgramTest {
protected:
    void Words(const WordStore& types) {
        std::string typeFile;
        for (std::size_t i = 0; i < types.size(); ++i) {
            typeFile += types[i].first + "\r\n";
            if (types[i].second) dir->Write(Numbered("wordlist.", static_cast<long>(i)), *types[i].second);
        }
        dir->Write("wordtype.w", typeFile);
    }

    // Plays the story from Memo1 and gives the filled lines the result screen shows.
    std::vector<std::string> Fill(const std::string& story) {
        Form1->Memo1->SetText(story);
        Form1->PlayStory("TEST.DAT");
        EXPECT_TRUE(Form1->Memo1->Visible());
        EXPECT_EQ(Form1->Memo1->Text(), Form1->Memo2->Text());
        return TextLines(Form1->Memo1->Text());
    }

    // Starts the program and runs the first scan only.
    void FirstScan(const std::string& story) {
        Form1->Memo1->SetText(story);
        Form1->Memo2->Clear();
        LineNo = 1;
        CharPos = 1;
        OutLine.clear();
        StoryDone = false;
        Form1->ScanStory();
    }
};

// clang-format off
const WordStore kStore = {
    {"noun", "dog\r\n"},
    {"verb", "jump\r\n"},
    {"adj", "big\r\n"},
    {"food", "caf\xE9\r\n"},
    {"dessert", "Ice Cream\r\n"},
    {"empty", ""},
    {"blank", "   \r\n\r\n \r\n"},
    {"missing", std::nullopt},
    {"long", kLongWord + "\r\n"},
};
// clang-format on

struct FillCase : NamedCase {
    std::string Story;
    std::vector<std::string> Lines;
};

class FillTable : public FillerTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTable, GivesTheFilledLines) {
    Words(kStore);
    StartProgram();
    EXPECT_EQ(Fill(GetParam().Story), GetParam().Lines);
    EXPECT_TRUE(dialogs->Calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Filler, FillTable,
    ::testing::Values(
        FillCase{"TwoStarWords",
                 "Sam bought a *noun*. He liked to *verb*.",
                 {"Sam bought a  DOG . He liked to  JUMP ."}},
        FillCase{"AdjacentStarWords", "*adj**noun*", {" BIG  DOG "}},
        FillCase{"EmptyStarWord", "a **.", {"a  UNKNOWN ."}},
        FillCase{"TrimmedAnyCase", "* Noun *", {" DOG "}},
        FillCase{"LettersBeyondAToZKeepTheirCase", "*food*", {" CAF\xE9 "}},
        FillCase{"BlankInsideWord", "*dessert*", {" ICE CREAM "}},
        FillCase{"UnknownType", "*colour*", {" UNKNOWN "}},
        FillCase{"EmptyWordFile", "*empty*", {" UNKNOWN "}},
        FillCase{"BlankOnlyWordFile", "*blank*", {" UNKNOWN "}},
        FillCase{"MissingWordFile", "*missing*", {" UNKNOWN "}},
        FillCase{"LineWithoutStars", "No stars here.\r\n*noun*", {"No stars here.", " DOG "}},
        FillCase{"EmptyLine", "*noun*\r\n\r\nend", {" DOG ", "", "end"}},
        FillCase{"StarEndsLine", "Big *\r\nend *noun*", {"Big  UNKNOWN end  DOG "}},
        FillCase{"LineEndClosesStarWord", "The *noun\r\nwent home.", {"The  DOG went home."}},
        FillCase{"OutputCutAt255",
                 "*long**long*tail\r\nnext",
                 {(" " + kLongUpper + "  " + kLongUpper).substr(0, 255), "next"}},
        FillCase{"LastLineWithoutBreak", "*noun*\r\nlast", {" DOG ", "last"}},
        FillCase{"FinalBreakAddsNoLine", "*noun*\r\nlast\r\n", {" DOG ", "last"}},
        FillCase{"TextAfterLastStarWord", "*noun* end.", {" DOG  end."}},
        // The story ends inside a star-word: the last line is kept and the star-word filled.
        FillCase{"UnclosedLastStarWord", "*noun* and *verb", {" DOG  and  JUMP "}},
        FillCase{"UnclosedLastStarWordOnOwnLine", "*noun*\r\nThe end: *verb", {" DOG ", "The end:  JUMP "}},
        FillCase{"StarEndsStory", "*noun*\r\n*", {" DOG ", " UNKNOWN "}}),
    CaseName());

TEST_F(FillerTest, EmptyTypeListGivesUnknown) {
    StartProgram();
    EXPECT_EQ(Fill("A *noun* and a *verb*."), std::vector<std::string>{"A  UNKNOWN  and a  UNKNOWN ."});
}

// The story, and where the first scan stands: the star-word in Label2, the reading's line and
// character, the output line.
struct ScanRow {
    std::string Story;
    std::string StarWord;
    unsigned Line;
    unsigned Char;
    std::string Out;
};
using ScanCase = Named<ScanRow>;

class ScanTable : public FillerTest, public ::testing::WithParamInterface<ScanCase> {};

// Between fill steps the reading stands just past the star-word, the output line open before it.
TEST_P(ScanTable, StopsAfterTheStarWord) {
    StartProgram();
    FirstScan(GetParam().Story);
    EXPECT_FALSE(StoryDone);
    EXPECT_EQ(Form1->Label2->Caption().str(), GetParam().StarWord);
    EXPECT_EQ(LineNo, GetParam().Line);
    EXPECT_EQ(CharPos, GetParam().Char);
    EXPECT_EQ(OutLine.str(), GetParam().Out);
    EXPECT_EQ(TextLines(Form1->Memo2->Text()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Filler, ScanTable,
    ::testing::Values(
        ScanCase{"ClosingStar",
                 {.Story = "The *noun* ran", .StarWord = "NOUN", .Line = 1, .Char = 11, .Out = "The "}},
        ScanCase{"LineEnd",
                 {.Story = "The *Noun\r\nwent", .StarWord = "NOUN", .Line = 2, .Char = 1, .Out = "The "}},
        ScanCase{"TrimmedUpper",
                 {.Story = "* ice Cream *", .StarWord = "ICE CREAM", .Line = 1, .Char = 14, .Out = ""}}),
    CaseName());

TEST_F(FillerTest, FirstScanCopiesFinishedLines) {
    StartProgram();
    FirstScan("one\r\n\r\ntwo *noun*");
    EXPECT_EQ(TextLines(Form1->Memo2->Text()), (std::vector<std::string>{"one", ""}));
    EXPECT_EQ(OutLine, "two ");
}

// A stored line wider than Memo1 reaches the filler as the lines the memo wraps it into.
TEST_F(FillerTest, WideLineGivesSeveralOutputLines) {
    Words(kStore);
    StartProgram();
    std::string wide;
    for (int i = 0; i < 30; ++i) wide += Numbered("word", i) + " ";
    wide += "*noun*";
    auto lines = Fill(wide + "\r\nend");

    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "end");
    std::string joined;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) joined += lines[i];
    std::string filled = wide.substr(0, wide.size() - 6) + " DOG ";
    EXPECT_EQ(joined, filled);

    QFontMetricsF metrics(Form1->Memo1->Editor()->document()->defaultFont());
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        QString shown = AnsiToQt(lines[i]).trimmed();
        EXPECT_LE(metrics.horizontalAdvance(shown), Form1->Memo1->WrapWidth()) << lines[i];
    }
}

// A word file that is mostly blank lines costs one draw per star-word, and blank items never win.
TEST_F(FillerTest, BlankItemsCostNoExtraDraws) {
    std::string file;
    for (int i = 0; i < 30; ++i) file += "  \r\n";
    file += "zebra\r\n";
    for (int i = 0; i < 30; ++i) file += "\r\n";
    Words({{"animal", file}});
    StartProgram();
    std::string story;
    for (int i = 0; i < 20; ++i) story += "*animal*\r\n";

    auto before = rtl::RandomDraws();
    auto lines = Fill(story);
    EXPECT_EQ(rtl::RandomDraws() - before, 20u);
    EXPECT_EQ(lines, std::vector<std::string>(20, " ZEBRA "));
}

TEST_F(FillerTest, UsableWordsAreEquallyLikely) {
    Words({{"animal", "\r\nant\r\n \r\nbee\r\n  \r\n\r\ncat\r\ndoe\r\n   \r\n"}});
    StartProgram();
    std::string story;
    for (int i = 0; i < 200; ++i) story += "*animal*\r\n";

    std::map<std::string, int> seen;
    auto before = rtl::RandomDraws();
    for (int play = 0; play < 10; ++play)
        for (const auto& line : Fill(story)) ++seen[line];
    EXPECT_EQ(rtl::RandomDraws() - before, 2000u);
    ASSERT_EQ(seen.size(), 4u);
    for (const char* word : {" ANT ", " BEE ", " CAT ", " DOE "}) EXPECT_NEAR(seen[word], 500, 80) << word;
}

// The list box keeps the words of the last type that was found, none when its file was missing.
TEST_F(FillerTest, ListBoxKeepsLastTypeWords) {
    Words(kStore);
    StartProgram();
    Fill("*noun* *colour*");
    EXPECT_EQ(Form1->ListBox1->Items().GetAll(), std::vector<std::string>{"dog"});
    EXPECT_EQ(LookupType, "colour");
    Fill("*noun* *missing*");
    EXPECT_EQ(Form1->ListBox1->Items().Count(), 0);
}

// A word file that passes the probe but cannot be opened or read ends the play there, with the
// list left empty as if it had been emptied before the probe.
TEST_F(FillerTest, AWordFileUnreadableAfterItsProbeEndsThePlayWithTheListEmpty) {
    Words(kStore);
    StartProgram();
    for (rtl::TFileCall failing : {rtl::TFileCall::Open, rtl::TFileCall::Read}) {
        Fill("*verb*");
        ASSERT_EQ(Form1->ListBox1->Items().Count(), 1);
        int opens = 0;
        rtl::SetFileFaultSeam([&](rtl::TFileCall call, const std::string& name) {
            if (name != "wordlist.0") return 0;
            // The probe opens the file; the load's open after it, or its read, fails.
            if (call == rtl::TFileCall::Open) ++opens;
            return call == failing && opens == 2 ? EIO : 0;
        });
        Form1->Memo1->Hide();
        Form1->Memo1->SetText("*noun* and more");
        std::string error = ErrorOf([] { Form1->PlayStory("TEST.DAT"); });
        rtl::SetFileFaultSeam({});
        EXPECT_EQ(error, "Cannot open file wordlist.0");
        EXPECT_EQ(opens, 2);
        EXPECT_EQ(Form1->ListBox1->Items().Count(), 0);
        EXPECT_EQ(Form1->ListBox1->Items().UsableCount(), 0);
        EXPECT_FALSE(Form1->Memo1->Visible());
    }
}

} // namespace

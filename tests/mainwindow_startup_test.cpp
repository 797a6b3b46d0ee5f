// Start-up and the end of the program: the help screen with the help text, the type list and the
// story list loaded once, "&Purchase", and "&Exit" or the close box ending the message loop.

#include "tests/TestSupport.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct HelpLine {
    int leading;
    const char* text;
    int trailing;
    int length;
};

// The help text, line by line, with the blanks at either end counted out.
// clang-format off
const HelpLine kHelp[] = {
    {0, "This program helps you make stories. First you need to", 0, 54},
    {0, "get a list of words up. Don't worry, everything's saved from", 0, 60},
    {0, "one session to another.", 0, 23},
    {0, "", 0, 0},
    {5, "     1. Wordlist: enter a dictionary of words ", 1, 46},
    {12, "            Type a category in the top white window. This could", 0, 63},
    {12, "            be noun or verb or adjective. Word types.", 0, 53},
    {8, "        Click on Add New Type.", 0, 30},
    {8, "        Add words to the type. If it was noun, you might add", 0, 60},
    {8, "        dog, cat, house etc. ", 1, 29},
    {8, "        You can have up to 20 types of words. ", 1, 46},
    {0, "", 0, 0},
    {4, "    2. File/New: Make up a story. ", 1, 34},
    {7, "       The software will substitute certain words from your word list.", 0, 70},
    {7, "       When writing your storie, put the word type names inside of ", 1, 67},
    {7, "       stars.", 0, 13},
    {7, "       ", 0, 7},
    {6, "      For example, the first line might read ", 1, 45},
    {14, "              Sam bought a *noun*. He liked to *verb*.", 0, 54},
    {7, "       The words between the stars are word types you set up", 0, 60},
    {8, "        at any time in the word list. Keep the star-words entirely", 0, 66},
    {7, "       on a single line, please.", 0, 32},
    {0, "", 0, 0},
    {7, "       You can have up to 100 stories.", 0, 38},
    {7, "       Select File/Open and the \"sample\" files to see examples", 0, 62},
    {7, "       of how to write stories that work. The words inside stars", 0, 64},
    {7, "       are word types, like noun or verb, that you have built", 0, 61},
    {7, "       in your word list.", 0, 25},
    {3, "   ", 0, 3},
    {4, "    3. To see the results, click on Random Story (software ", 1, 59},
    {8, "        picks a story) or List Story (you choose from the", 0, 57},
    {8, "        story list. ", 1, 20},
    {8, "        The software will look up the word types and choose ", 1, 60},
    {8, "        words to fill in the story.", 0, 35},
    {0, "-------------------------------------------"
        "-------------------------------------------", 0, 86},
    {0, "A word type is like noun or verb or place.", 0, 42},
    {0, "You define the types and lists of each type in Wordlist.", 0, 56},
    {0, "", 0, 0},
    {0, "When writing your stories (File/New) substitute words for", 0, 57},
    {0, "word type names between stars.", 0, 30},
    {0, "", 0, 0},
    {0, "See File/Open (choose samplea or sampleb) to see examples", 0, 57},
    {0, "of stories.", 0, 11},
};
// clang-format on

std::vector<std::string> ExpectedHelp() {
    std::vector<std::string> lines;
    for (const HelpLine& line : kHelp) {
        // The table checks itself: its counts of blanks and its lengths agree with its texts.
        std::string text = line.text;
        std::size_t first = text.find_first_not_of(' ');
        int leading = first == std::string::npos ? static_cast<int>(text.size()) : static_cast<int>(first);
        int trailing =
            first == std::string::npos ? 0 : static_cast<int>(text.size() - 1 - text.find_last_not_of(' '));
        EXPECT_EQ(static_cast<int>(text.size()), line.length) << text;
        EXPECT_EQ(leading, line.leading) << text;
        EXPECT_EQ(trailing, line.trailing) << text;
        lines.push_back(text);
    }
    return lines;
}

class MainWindowStart : public ProgramTest {
protected:
    // A new run in a new working directory, for the next case of a table.
    void Fresh() {
        TearDown();
        SetUp();
    }
};

} // namespace

TEST_F(MainWindowStart, HelpBoxHoldsTheHelpTextExactly) {
    StartProgram();
    std::vector<std::string> expected = ExpectedHelp();
    ASSERT_EQ(expected.size(), 43u);
    EXPECT_EQ(TextLines(Form1->helpmemo->Text()), expected);
    // Form4 keeps the text too, and is never shown.
    EXPECT_EQ(TextLines(Form4->Memo1->Text()), expected);
    EXPECT_FALSE(Form4->Visible());
    // A line wider than the box wraps on screen and stays one line of the text.
    EXPECT_GE(Form1->helpmemo->Lines().Count(), 43);
    EXPECT_EQ(Form1->helpmemo->Lines().Get(Form1->helpmemo->Lines().Count() - 1), "of stories.");
}

TEST_F(MainWindowStart, StartsOnTheHelpScreen) {
    StartProgram();
    EXPECT_EQ(ShownControls(), (std::vector<std::string>{"Label1", "helpmemo"}));
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle");
    EXPECT_EQ(Form1->Caption(), "Quazzle");
    EXPECT_EQ(app->Title(), "Quazzle");
    EXPECT_TRUE(Form1->Active());
    EXPECT_FALSE(Form2->Visible());
    EXPECT_FALSE(Form3->Visible());
    EXPECT_FALSE(Form4->Visible());
    // Nothing at start-up is worth a message, not even an empty directory.
    EXPECT_TRUE(dialogs->Calls.empty());
    EXPECT_EQ(Form2->ListBox1->Items().Count(), 0);
}

TEST_F(MainWindowStart, LoadsTheTypeListAndSelectsTheFirstType) {
    struct Case {
        const char* name;
        const char* typeFile; // nullptr: no type file
        std::vector<std::string> types;
    };
    const Case cases[] = {
        {"no type file", nullptr, {}},
        {"empty type file", "", {}},
        {"three types", "noun\r\nverb\r\nplace\r\n", {"noun", "verb", "place"}},
        {"lone line breaks", "place\nnoun\rverb", {"place", "noun", "verb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.typeFile) dir->Write("wordtype.w", c.typeFile);
        // The first type's words are there, but start-up leaves them in their file.
        dir->Write("wordlist.0", "dog\r\ncat\r\n");
        StartProgram();
        EXPECT_EQ(Form1->ComboBox1->Items().GetAll(), c.types);
        if (c.types.empty()) {
            EXPECT_EQ(Form1->ComboBox1->ItemIndex(), -1);
            EXPECT_EQ(Form1->ComboBox1->Text(), "");
        } else {
            EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 0);
            EXPECT_EQ(Form1->ComboBox1->Text().str(), c.types.front());
        }
        EXPECT_EQ(Form1->ListBox1->Items().Count(), 0);
        EXPECT_FALSE(Form1->Label4->Visible());
        EXPECT_FALSE(Form1->ComboBox1->Visible());
    }
}

TEST_F(MainWindowStart, HelpTextAndStoryListAreLoadedAtTheFirstActivationOnly) {
    dir->Write("ZOO.DAT", "A *noun*.\r\n");
    dir->Write("CAT.DAT", "A *verb*.\r\n");
    int activations = 0;
    StartProgram(false);
    TNotifyEvent formActivate = Form1->OnActivate;
    Form1->OnActivate = [&](TObject* sender) {
        ++activations;
        formActivate(sender);
    };
    // Created, not yet shown: the designed line and no stories.
    EXPECT_EQ(Form1->helpmemo->Text(), "helpmemo");
    EXPECT_EQ(Form2->ListBox1->Items().Count(), 0);

    Form1->Show();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(Form2->ListBox1->Items().GetAll(), (std::vector<std::string>{"CAT", "ZOO"}));
    EXPECT_EQ(TextLines(Form1->helpmemo->Text()).size(), 43u);

    // The user types into the help box, and a story file turns up after the gathering.
    QPlainTextEdit* help = Form1->helpmemo->Editor();
    help->moveCursor(QTextCursor::Start);
    QTest::keyClicks(help, "Hello ");
    dir->Write("BEE.DAT", "A *noun*.\r\n");

    // Through the story chooser and back by its "E&xit": a second activation.
    Form1->ChooseGame1->Action()->trigger();
    ASSERT_TRUE(Form2->Visible());
    Form2->Button1->Click();
    EXPECT_FALSE(Form2->Visible());
    EXPECT_TRUE(Form1->Active());
    EXPECT_EQ(activations, 2);

    EXPECT_EQ(Form2->ListBox1->Items().GetAll(), (std::vector<std::string>{"CAT", "ZOO"}));
    Form1->Help1->Action()->trigger();
    EXPECT_TRUE(Form1->helpmemo->Visible());
    std::vector<std::string> lines = TextLines(Form1->helpmemo->Text());
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines.front(), "Hello This program helps you make stories. First you need to");
    EXPECT_TRUE(dialogs->Calls.empty());
}

namespace {

enum class Ending { ExitCommand, CloseBox };

} // namespace

TEST_F(MainWindowStart, ExitAndTheCloseBoxEndTheProgram) {
    for (Ending ending : {Ending::ExitCommand, Ending::CloseBox}) {
        SCOPED_TRACE(ending == Ending::ExitCommand ? "&Exit" : "close box");
        Fresh();
        StartProgram(false);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        bool ranInLoop = false;
        QTimer::singleShot(0, [&] {
            ranInLoop = true;
            // A story left in the editor is neither asked about nor saved.
            Form1->Open1->Action()->trigger();
            Form1->Memo1->SetText("A *noun* left unsaved.");
            if (ending == Ending::ExitCommand)
                Form1->Exit1->Action()->trigger();
            else
                Form1->Window()->close();
        });
        int result = app->Run();
        EXPECT_TRUE(ranInLoop);
        EXPECT_EQ(result, 0) << "the loop did not end";
        EXPECT_TRUE(app->Terminated());
        EXPECT_FALSE(Form1->Window()->isVisible());
        EXPECT_TRUE(dialogs->Calls.empty());
        EXPECT_FALSE(Form3->Visible());
        EXPECT_TRUE(std::filesystem::is_empty(dir->Path())) << "nothing is saved";
    }
}

// What each menu command shows, hides, moves and re-captions, written as that command's column:
// every control of the main window is named, "Same" where the command leaves it alone. Each column
// is checked from several starting screens, made-up ones (everything shown, everything hidden) that
// tell "Same" from "Show" and "Hide", and the real ones a user reaches.

#include "tests/TestSupport.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPoint>
#include <QTest>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// Everything a command may change on the main window, and the chooser beside it.
struct Screen {
    std::map<std::string, bool> visible;
    std::string title; // Label1
    std::string caption;
    bool readOnly;
    QPoint comboAt;
    std::string memo1, memo2, edit2, label4;
    int newStory;
    long tag;
    bool chooserShown;
};

Screen Snap() {
    Screen s;
    for (const char* name : kMainControls) s.visible[name] = ControlNamed(*Form1, name)->Visible();
    s.title = Form1->Label1->Caption().str();
    s.caption = Form1->Caption().str();
    s.readOnly = Form1->Memo1->ReadOnly();
    s.comboAt = {Form1->ComboBox1->Left(), Form1->ComboBox1->Top()};
    s.memo1 = Form1->Memo1->Text();
    s.memo2 = Form1->Memo2->Text();
    s.edit2 = Form1->Edit2->Text().str();
    s.label4 = Form1->Label4->Caption().str();
    s.newStory = NewStory;
    s.tag = Form1->Tag;
    s.chooserShown = Form2->Visible();
    return s;
}

enum Cell { Show, Hide, Same };
enum class Flag { On, Off, Same };

// One command's column: what it does to each control, and what it leaves behind.
struct Column {
    std::map<std::string, Cell> cells; // every control but Label1, whose caption is all it sets
    const char* title = "Quazzle";     // nullptr: the caption stays
    Flag readOnly = Flag::Same;        // of Memo1
    std::optional<QPoint> comboAt;     // where ComboBox1 is moved to
    bool emptiesMemo1 = false;
    bool emptiesEdit2 = false;
    std::optional<int> newStory;
    std::optional<long> tag;
    bool opensChooser = false;
    std::vector<std::string> messages;
    const char* label4 = nullptr; // Label4's caption afterwards; nullptr: it stays
    // A play loads Memo1 and fills Memo2: the lines they hold afterwards.
    std::optional<std::vector<std::string>> memo1Lines, memo2Lines;
};

void ExpectColumn(const Screen& before, const Screen& after, const Column& column,
                  const std::vector<std::string>& messages) {
    for (const char* name : kMainControls) {
        SCOPED_TRACE(name);
        if (std::string(name) == "Label1") {
            EXPECT_EQ(after.visible.at(name), before.visible.at(name));
            continue;
        }
        auto cell = column.cells.find(name);
        ASSERT_NE(cell, column.cells.end()) << "the column leaves out " << name;
        bool expected = cell->second == Show || (cell->second == Same && before.visible.at(name));
        EXPECT_EQ(after.visible.at(name), expected);
    }
    EXPECT_EQ(after.title, column.title ? column.title : before.title);
    EXPECT_EQ(after.caption, "Quazzle");
    EXPECT_EQ(after.readOnly, column.readOnly == Flag::Same ? before.readOnly : column.readOnly == Flag::On);
    EXPECT_EQ(after.comboAt, column.comboAt.value_or(before.comboAt));
    if (column.memo1Lines) {
        EXPECT_EQ(TextLines(after.memo1), *column.memo1Lines);
    } else {
        EXPECT_EQ(after.memo1, column.emptiesMemo1 ? "" : before.memo1);
    }
    if (column.memo2Lines) {
        EXPECT_EQ(TextLines(after.memo2), *column.memo2Lines);
    } else {
        EXPECT_EQ(after.memo2, before.memo2);
    }
    EXPECT_EQ(after.edit2, column.emptiesEdit2 ? "" : before.edit2);
    EXPECT_EQ(after.label4, column.label4 ? column.label4 : before.label4);
    EXPECT_EQ(after.newStory, column.newStory.value_or(before.newStory));
    EXPECT_EQ(after.tag, column.tag.value_or(before.tag));
    EXPECT_EQ(after.chooserShown, column.opensChooser);
    EXPECT_EQ(messages, column.messages);
}

// A column that hides every control but the ones listed, which it treats as given.
Column HidesAllBut(std::map<std::string, Cell> cells) {
    Column column;
    for (const char* name : kMainControls)
        if (std::string(name) != "Label1") column.cells[name] = Hide;
    for (const auto& [name, cell] : cells) column.cells[name] = cell;
    return column;
}

const char* const kFilledZoo = "A  CAT  sat.";

class MainWindowScreens : public ProgramTest {
protected:
    void Fresh() {
        TearDown();
        SetUp();
    }

    // Two word types with words, and one story that uses the first.
    void WriteFiles() {
        dir->Write("wordtype.w", "noun\r\nverb\r\n");
        dir->Write("wordlist.0", "cat\r\n");
        dir->Write("wordlist.1", "run\r\n");
        dir->Write("ZOO.DAT", "A *noun* sat.\r\n");
    }

    // Every control shown or every control hidden, with texts and places no command would give.
    static void Everything(bool shown) {
        for (const char* name : kMainControls) ControlNamed(*Form1, name)->SetVisible(shown);
        Form1->Label1->Show();
        Form1->Label1->SetCaption("Quazzle OLD");
        Form1->Memo1->SetText("old story");
        Form1->Memo1->SetReadOnly(shown);
        Form1->Memo2->SetText("old lines");
        Form1->Edit2->SetText("old word");
        Form1->Label4->SetCaption("old list");
        Form1->ComboBox1->SetLeft(3);
        Form1->ComboBox1->SetTop(4);
        NewStory = 7;
        Form1->Tag = 5;
    }

    struct Start {
        const char* name;
        std::function<void()> arrange;
    };

    // The screens a command is tried from.
    static std::vector<Start> Starts() {
        auto run = [](TMenuItem* item) { return [item] { item->Action()->trigger(); }; };
        return {
            {"everything shown", [] { Everything(true); }},
            {"everything hidden", [] { Everything(false); }},
            {"help screen", [] {}},
            {"word list screen", [run] { run(Form1->WordList1)(); }},
            {"editor screen", [run] { run(Form1->Open1)(); }},
            {"result screen", [run] { run(Form1->Playgame1)(); }},
        };
    }

    struct Case {
        const char* name;
        // Changes the program's state after the start screen is reached and before the command.
        std::function<void(const TempDir&)> prepare;
        Column column;
    };

    // Runs the command from every start screen, for every case, and checks its column.
    void CheckCommand(TMenuItem* TForm1::*command, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            for (const Start& start : Starts()) {
                SCOPED_TRACE(std::string(c.name) + ", from the " + start.name);
                Fresh();
                WriteFiles();
                StartProgram();
                start.arrange();
                ASSERT_TRUE(dialogs->Calls.empty());
                if (c.prepare) c.prepare(*dir);
                dialogs->Clear();
                Screen before = Snap();
                (Form1->*command)->Action()->trigger();
                ExpectColumn(before, Snap(), c.column, dialogs->Texts());
            }
        }
    }

    static void NoStories(const TempDir&) { Form2->ListBox1->Items().Clear(); }
    static void HundredStories(const TempDir&) {
        Form2->ListBox1->Items().Clear();
        for (int i = 0; i < 100; ++i) Form2->ListBox1->Items().Add(Numbered("S", 1000 + i));
    }
};

TEST_F(MainWindowScreens, Help) {
    Column help = HidesAllBut({{"helpmemo", Show}, {"ComboBox1", Same}, {"Memo2", Same}});
    CheckCommand(&TForm1::Help1, {{"help", nullptr, help}});

    // From the word list screen the word type box stays beside the help box, where it was.
    Fresh();
    StartProgram();
    Form1->WordList1->Action()->trigger();
    Form1->Help1->Action()->trigger();
    EXPECT_EQ(ShownControls(), (std::vector<std::string>{"Label1", "ComboBox1", "helpmemo"}));
    EXPECT_EQ(QPoint(Form1->ComboBox1->Left(), Form1->ComboBox1->Top()), QPoint(178, 153));
}

TEST_F(MainWindowScreens, New) {
    Column fewer = HidesAllBut(
        {{"Memo1", Show}, {"ComboBox1", Show}, {"Button1", Show}, {"Button4", Show}, {"Memo2", Same}});
    fewer.readOnly = Flag::Off;
    fewer.comboAt = QPoint(272, 46);
    fewer.emptiesMemo1 = true;
    fewer.newStory = 1;

    // Full: only the word list controls, Label5 and the play's controls go.
    Column full = HidesAllBut({{"helpmemo", Same},
                               {"Memo1", Same},
                               {"ComboBox1", Same},
                               {"Button1", Same},
                               {"Button4", Same},
                               {"Memo2", Same}});
    full.newStory = 1;
    full.messages = {"Full: 100 stories"};

    CheckCommand(&TForm1::Open1, {
                                     {"fewer than 100 stories", nullptr, fewer},
                                     {"no stories", NoStories, fewer},
                                     {"100 stories", HundredStories, full},
                                 });

    // The new story is typed straight away.
    Fresh();
    StartProgram();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Window()));
    Form1->Open1->Action()->trigger();
    EXPECT_EQ(QApplication::focusWidget(), Form1->Memo1->Widget());
}

TEST_F(MainWindowScreens, Open) {
    Column open = HidesAllBut({{"Memo2", Same}});
    open.readOnly = Flag::Off;
    open.newStory = 0;
    Column none = open;
    none.messages = {"No games stored currently"};
    // The chooser opens in edit mode.
    Column chooser = open;
    chooser.tag = EditMode;
    chooser.opensChooser = true;

    CheckCommand(&TForm1::Open2, {{"no stories", NoStories, none}, {"stories", nullptr, chooser}});

    Fresh();
    WriteFiles();
    StartProgram();
    Form1->Open2->Action()->trigger();
    EXPECT_TRUE(Form2->Active());
    EXPECT_EQ(Form2->Button2->Caption(), "&Edit Story");
}

TEST_F(MainWindowScreens, WordList) {
    Column typed = HidesAllBut({{"Label3", Show},
                                {"ComboBox1", Show},
                                {"Button8", Show},
                                {"Button3", Show},
                                {"ListBox1", Show},
                                {"Edit2", Show},
                                {"Button6", Show},
                                {"Button7", Show},
                                {"Label4", Show},
                                {"Memo2", Same}});
    typed.comboAt = QPoint(178, 153);
    typed.emptiesEdit2 = true;
    typed.newStory = 1;
    typed.label4 = "place list";

    // The first type's word file is gone: its list is emptied and its heading hidden.
    Column noWordFile = typed;
    noWordFile.cells["Label4"] = Hide;
    noWordFile.label4 = nullptr;

    // No type at all: the word controls stay as they were.
    Column noType = typed;
    for (const char* name : {"ListBox1", "Edit2", "Button6", "Button7", "Label4"}) noType.cells[name] = Same;
    noType.label4 = nullptr;

    auto newTypes = [](const TempDir& t) {
        t.Write("wordtype.w", "place\r\nnoun\r\nverb\r\n");
        t.Write("wordlist.0", "park\r\nbeach\r\n");
    };
    auto wordFileGone = [](const TempDir& t) {
        t.Write("wordtype.w", "place\r\nnoun\r\n");
        std::filesystem::remove(t.Path() + "/wordlist.0");
    };
    auto noTypes = [](const TempDir& t) { std::filesystem::remove(t.Path() + "/wordtype.w"); };
    CheckCommand(&TForm1::WordList1, {{"types reloaded", newTypes, typed},
                                      {"no word file", wordFileGone, noWordFile},
                                      {"no type file", noTypes, noType}});

    // The reloaded types, the first selected and its words listed.
    Fresh();
    WriteFiles();
    StartProgram();
    newTypes(*dir);
    Form1->WordList1->Action()->trigger();
    EXPECT_EQ(Form1->ComboBox1->Items().GetAll(), (std::vector<std::string>{"place", "noun", "verb"}));
    EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(Form1->ListBox1->Items().GetAll(), (std::vector<std::string>{"beach", "park"}));
}

TEST_F(MainWindowScreens, RandomStory) {
    Column bare = HidesAllBut({{"Label2", Same}, {"Edit1", Same}, {"Button2", Same}, {"Memo2", Same}});
    Column none = bare;
    none.messages = {"No stories currently"};

    // A play from any screen ends on the result screen; its end hides the play's controls.
    Column played = HidesAllBut({{"Memo1", Show}, {"Memo2", Same}});
    played.title = "Quazzle ZOO";
    played.readOnly = Flag::On;
    played.memo1Lines = played.memo2Lines = std::vector<std::string>{kFilledZoo};

    // Nothing to fill: the story stays hidden in Memo1, its text copied into Memo2.
    Column refused = HidesAllBut({{"Memo2", Same}});
    refused.messages = {"Problem with saved game"};
    refused.memo1Lines = refused.memo2Lines = std::vector<std::string>{"No stars here."};
    auto nothingToFill = [](const TempDir& t) { t.Write("ZOO.DAT", "No stars here.\r\n"); };

    CheckCommand(&TForm1::Playgame1, {{"no stories", NoStories, none},
                                      {"one story", nullptr, played},
                                      {"a story with nothing to fill", nothingToFill, refused}});

    // From the help screen and again from the result screen: the result screen, filled afresh.
    Fresh();
    WriteFiles();
    StartProgram();
    for (const char* from : {"help screen", "result screen"}) {
        SCOPED_TRACE(from);
        Form1->Playgame1->Action()->trigger();
        EXPECT_EQ(ShownControls(), (std::vector<std::string>{"Label1", "Memo1"}));
        EXPECT_EQ(Form1->Label1->Caption(), "Quazzle ZOO");
        EXPECT_TRUE(Form1->Memo1->ReadOnly());
        EXPECT_EQ(TextLines(Form1->Memo1->Text()), (std::vector<std::string>{kFilledZoo}));
    }
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(MainWindowScreens, ListOfStories) {
    Column bare = HidesAllBut({{"Label2", Same}, {"Edit1", Same}, {"Button2", Same}, {"Memo2", Same}});
    Column none = bare;
    none.messages = {"No stories currently"};
    // The chooser opens in play mode: the mode is left as it was.
    Column chooser = bare;
    chooser.opensChooser = true;

    CheckCommand(&TForm1::ChooseGame1, {{"no stories", NoStories, none}, {"stories", nullptr, chooser}});

    Fresh();
    WriteFiles();
    StartProgram();
    Form1->ChooseGame1->Action()->trigger();
    EXPECT_TRUE(Form2->Active());
    EXPECT_EQ(Form2->Button2->Caption(), "&Play Game");
}

TEST_F(MainWindowScreens, PurchaseChangesNothing) {
    Column nothing;
    for (const char* name : kMainControls) nothing.cells[name] = Same;
    nothing.title = nullptr;
    nothing.messages = {PurchaseMessage};
    CheckCommand(&TForm1::Purchase1, {{"purchase", nullptr, nothing}});

    ASSERT_FALSE(dialogs->Calls.empty());
    const TDialogCall& box = dialogs->Calls.back();
    EXPECT_EQ(box.Kind, TDialogKind::Message);
    EXPECT_EQ(box.Caption, ProgramFileName());
    std::vector<std::string> lines = TextLines(box.Text);
    ASSERT_EQ(lines.size(), 7u) << box.Text;
    EXPECT_TRUE(std::regex_search(lines[0], std::regex("\\btry\\b", std::regex::icase))) << lines[0];
    EXPECT_TRUE(std::regex_search(lines[1], std::regex("\\$[0-9]+"))) << lines[1];
    EXPECT_EQ(lines[1].back(), ':');
    for (int i : {2, 3, 4}) EXPECT_FALSE(lines[i].empty());
    EXPECT_TRUE(std::regex_search(lines[4], std::regex(", [A-Z]{2} [0-9]{5}$"))) << lines[4];
    EXPECT_TRUE(std::regex_match(lines[5], std::regex("Internet [a-z.]+@([a-z]+\\.)*example\\.com")))
        << lines[5];
    EXPECT_FALSE(lines[6].empty());
}

TEST_F(MainWindowScreens, TheFilledStoryCanBeCopied) {
    WriteFiles();
    StartProgram();
    Form1->Playgame1->Action()->trigger();
    ASSERT_TRUE(Form1->Memo1->ReadOnly());
    QPlainTextEdit* memo = Form1->Memo1->Editor();
    QApplication::clipboard()->clear();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    std::string copied = QApplication::clipboard()->text().toStdString();
    while (!copied.empty() && copied.back() == '\n') copied.pop_back();
    EXPECT_EQ(copied, kFilledZoo);
    // Still read-only: typing changes nothing.
    QTest::keyClicks(memo, "xyz");
    EXPECT_EQ(TextLines(Form1->Memo1->Text()), (std::vector<std::string>{kFilledZoo}));
}

TEST_F(MainWindowScreens, AccessKeysOfTheMenuBarRunTheCommands) {
    WriteFiles();
    StartProgram();
    QWidget* window = Form1->Window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(Form1->Label1->Caption(), "Quazzle ZOO");
    QTest::keyClick(window, Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(Form1->Label3->Visible());
    QTest::keyClick(window, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(Form1->helpmemo->Visible());
    EXPECT_TRUE(dialogs->Calls.empty());
}

} // namespace

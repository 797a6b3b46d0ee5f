// Every caption and every label's text lies whole inside its box with the stand-in fonts: on every
// screen of the main window, in the story chooser in both its modes and in the name dialog.

#include "tests/TestSupport.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every label and button on the screen, in every window of the program that is shown; how many.
int ExpectEverythingShownFits() {
    int checked = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->isVisible()) continue;
            EXPECT_TRUE(LabelTextFits(label));
            ++checked;
        }
        for (const QPushButton* button : window->findChildren<QPushButton*>()) {
            if (!button->isVisible()) continue;
            EXPECT_TRUE(CaptionFits(button));
            ++checked;
        }
    }
    return checked;
}

struct ScreenCase {
    const char* name;
    std::function<void()> reach;
    int texts; // labels and buttons on the screen
};

void Choose(TMenuItem* item) {
    item->Action()->trigger();
}
void Press(TButton* button) {
    button->Button()->click();
}
// The story chooser with a story selected.
void PickStory(const char* name) {
    ASSERT_TRUE(Form2->Visible());
    Form2->ListBox1->SetItemIndex(Form2->ListBox1->Items().IndexOf(name));
}

class TextFit : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        dir->Write("wordtype.w", "noun\r\nplace\r\n");
        dir->Write("wordlist.0", "door\r\n");
        dir->Write("SAMPLEA.DAT", "A sample *noun*.");
        dir->Write("ZOOKEEPS.DAT", "The *noun* of the *place*.");
        StartProgram();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Window()));
    }
};

TEST_F(TextFit, OnEveryScreenOfEveryWindow) {
    // clang-format off
    const ScreenCase screens[] = {
        {"help screen", [] {}, 1},
        {"word list screen", [] { Choose(Form1->WordList1); }, 7},
        {"word list screen, a type without words", [] {
             Choose(Form1->WordList1);
             Form1->ComboBox1->SetItemIndex(1);
             Form1->ComboBox1Click(nullptr);
         }, 6},
        {"editor screen", [] { Choose(Form1->Open1); }, 3},
        {"editor screen, a sample story", [] {
             Choose(Form1->Open2);
             PickStory("SAMPLEA");
             Press(Form2->Button2);
         }, 4},
        {"editor screen, a stored story", [] {
             Choose(Form1->Open2);
             PickStory("ZOOKEEPS");
             Press(Form2->Button2);
         }, 3},
        {"the name dialog over the editor", [] {
             Choose(Form1->Open1);
             Form1->Memo1->SetText("A *noun*.");
             Press(Form1->Button1);
         }, 6},
        {"the story chooser to play", [] { Choose(Form1->ChooseGame1); }, 4},
        {"the story chooser to edit", [] { Choose(Form1->Open2); }, 5},
        {"result screen", [] {
             Choose(Form1->ChooseGame1);
             PickStory("ZOOKEEPS");
             Press(Form2->Button2);
         }, 1},
        {"bare screen", [] { Choose(Form1->Open1); Press(Form1->Button4); }, 1},
        // Last: it erases the type list.
        {"word list screen, no types", [this] {
             dialogs->Answers.push_back(mrYes);
             Choose(Form1->WordList1);
             Press(Form1->Button3);
         }, 4},
    };
    // clang-format on
    for (const ScreenCase& screen : screens) {
        SCOPED_TRACE(screen.name);
        Choose(Form1->Help1);
        if (Form2->Visible()) Form2->Close();
        if (Form3->Visible()) Form3->Close();
        screen.reach();
        QApplication::processEvents();
        EXPECT_EQ(ExpectEverythingShownFits(), screen.texts);
    }
}

// The asking screen: the star-word in its band, "&Next", the progress line and the hint.
TEST_F(TextFit, OnTheAskingScreen) {
    AskForWords = true;
    Choose(Form1->ChooseGame1);
    PickStory("ZOOKEEPS");
    Press(Form2->Button2);
    QApplication::processEvents();
    ASSERT_EQ(Form1->Label2->Caption(), "NOUN");
    EXPECT_EQ(ExpectEverythingShownFits(), 5);
}

} // namespace

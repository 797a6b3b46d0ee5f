// The main window as a window: sizeable both ways, and the word type box above the help box.

#include "tests/TestSupport.h"

#include "ui/Unit1.h"

#include <QWidget>

namespace {

class MainWindowTest : public ProgramTest {};

TEST_F(MainWindowTest, CanBeMadeSmallerAndLargerWithTheControlsInPlace) {
    StartProgram();
    QWidget* window = Form1->Window();
    EXPECT_LT(window->minimumWidth(), 642 / 2);
    EXPECT_LT(window->minimumHeight(), 456 / 2);
    for (QSize size : {QSize(300, 200), QSize(900, 700)}) {
        window->resize(size);
        EXPECT_EQ(window->size(), size);
        EXPECT_EQ(Form1->helpmemo->Left(), 41);
        EXPECT_EQ(Form1->helpmemo->Top(), 65);
    }
}

TEST_F(MainWindowTest, TheWordTypeBoxStandsAboveTheHelpBox) {
    StartProgram();
    QWidget* combo = Form1->ComboBox1->Widget();
    QWidget* help = Form1->helpmemo->Widget();
    const QObjectList& stack = combo->parentWidget()->children(); // bottom first
    EXPECT_GT(stack.indexOf(combo), stack.indexOf(help));
}

} // namespace

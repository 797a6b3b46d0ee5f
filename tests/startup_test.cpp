/*
 * Starts the program without files and checks the opening state of two forms.
 */
#include "tests/TestSupport.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

TEST_F(ProgramTest, StartsOnTheHelpScreen) {
    StartProgram();
    EXPECT_TRUE(Form1->helpmemo->Visible());
    EXPECT_EQ(TextLines(Form1->helpmemo->Text()).size(), 43u);
    EXPECT_EQ(Form2->ListBox1->Items().Count(), 0);
}

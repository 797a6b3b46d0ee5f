// The two menu commands that open the story chooser.

#include "platform/Dialogs.h"
#include "platform/Screens.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

void TForm1::ChooseGame1Click(TObject*) {
    StoryCommandScreen();
    if (Form2->ListBox1->Items().Count() == 0) {
        ShowMessage("No stories currently");
        return;
    }
    Form2->Show();
}

void TForm1::Open2Click(TObject*) {
    using enum TScreenChange;
    ApplyScreen({
        {Label1, Caption, "Quazzle"},
        {helpmemo, Hide},
        {Memo1, Hide},
        {Memo1, Editable},
        {ComboBox1, Hide},
        {Button1, Hide},
        {Button4, Hide},
        {Label5, Hide},
        {Label3, Hide},
        {Button8, Hide},
        {Button3, Hide},
        {ListBox1, Hide},
        {Edit2, Hide},
        {Button6, Hide},
        {Button7, Hide},
        {Label4, Hide},
        {Label2, Hide},
        {Edit1, Hide},
        {Button2, Hide},
    });
    NewStory = 0;
    if (Form2->ListBox1->Items().Count() == 0) {
        ShowMessage("No games stored currently");
        return;
    }
    Tag = EditMode;
    Form2->Show();
}

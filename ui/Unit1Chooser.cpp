// The two menu commands that open the story chooser.

#include "controls/Dialogs.h"
#include "controls/Screens.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

void TForm1::ChooseGame1Click(TObject*) {
    StoryCommandScreen();
    // The screen has already changed when an empty list stops the command here.
    if (Form2->ListBox1->Items().Count() == 0) {
        ShowMessage("No stories currently");
        return;
    }
    Form2->Show();
}

void TForm1::Open2Click(TObject*) {
    using enum TScreenChange;
    // ShowFilledStory leaves Memo1 read-only, so it is made editable again before a story is
    // opened.
    ApplyScreen({
        {{Label1}, Caption, "Quazzle"},
        {{helpmemo, Memo1}, Hide},
        {{Memo1}, Editable},
        {{ComboBox1, Button1, Button4, Label5, Label3, Button8, Button3, ListBox1, Edit2, Button6, Button7,
          Label4, Label2, Edit1, Button2},
         Hide},
    });
    // With 0, Button1Click saves under the name selected in Form2's list instead of showing Form3.
    NewStory = 0;
    if (Form2->ListBox1->Items().Count() == 0) {
        ShowMessage("No games stored currently");
        return;
    }
    // Set only past the empty-list return, so a refused command leaves Tag unchanged.
    Tag = EditMode;
    Form2->Show();
}

// The story editor of the main window: a new story, saving, leaving without saving.

#include "controls/Dialogs.h"
#include "controls/Screens.h"
#include "store/StoryStore.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

void TForm1::Open1Click(TObject*) {
    using enum TScreenChange;
    NewStory = 1;
    ApplyScreen({
        {{Label1}, Caption, "Quazzle"},
        {{Label5, Label3, Button8, Button3, ListBox1, Edit2, Button6, Button7, Label4, Label2, Edit1,
          Button2},
         Hide},
    });
    if (Form2->ListBox1->Items().Count() >= MaxStories) {
        ShowMessage("Full: 100 stories");
        return;
    }
    ApplyScreen({
        {{helpmemo}, Hide},
        {{Memo1}, Show},
        {{Memo1}, Empty},
        {{Memo1}, Focus},
        {{Memo1}, Editable},
        {{ComboBox1}, ShowAt, {}, 272, 46},
        {{Button1, Button4}, Show},
    });
    Memo1->SetAccessibleName("Story", "The story being written");
}

void TForm1::Button1Click(TObject*) {
    ComboBox1->Hide();
    if (Memo1->Lines().Count() == 0) {
        ShowMessage("No text entered");
        return;
    }
    // A text too long for its file is refused before anything is saved or named, the editor left
    // open so it can be shortened.
    Memo1->CheckFileSize();
    if (NewStory != 0) {
        Form3->Show();
        return;
    }
    // Saved before the editor goes: a save that fails (a full disk) leaves the text on screen to be
    // saved again, not in a hidden box that no command shows again. So does a save the user held
    // back, keeping the story another window wrote meanwhile.
    int selected = Form2->ListBox1->ItemIndex();
    if (selected >= 0 && !SaveStory(*Memo1, Form2->ListBox1->Items().Get(selected))) return;
    using enum TScreenChange;
    ApplyScreen({
        {{helpmemo, Memo1, Button1, Button4}, Hide},
    });
}

void TForm1::Button4Click(TObject*) {
    using enum TScreenChange;
    ApplyScreen({
        {{Label1}, Caption, "Quazzle"},
        {{helpmemo, Memo1, ComboBox1, Button1, Button4}, Hide},
    });
}

// The story editor of the main window: a new story, saving, leaving without saving.

#include "platform/Dialogs.h"
#include "store/StoryStore.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

void TForm1::Open1Click(TObject*) {
    ListBox1->Hide();
    Label4->Hide();
    Edit2->Hide();
    Label3->Hide();
    Button6->Hide();
    Button7->Hide();
    Button8->Hide();
    Button3->Hide();
    Label5->Hide();
    Label1->SetCaption("Quazzle");
    NewStory = 1;
    Button2->Hide();
    Edit1->Hide();
    Label2->Hide();
    if (Form2->ListBox1->Items().Count() >= MaxStories) {
        ShowMessage("Full: 100 stories");
        return;
    }
    Memo1->Show();
    ComboBox1->SetTop(46);
    ComboBox1->SetLeft(272);
    ComboBox1->Show();
    Memo1->SetReadOnly(false);
    helpmemo->Hide();
    Button1->Show();
    Button4->Show();
    Memo1->Clear();
    Memo1->SetFocus();
}

void TForm1::Button1Click(TObject*) {
    ComboBox1->Hide();
    if (Memo1->Lines().Count() == 0) {
        ShowMessage("No text entered");
        return;
    }
    if (NewStory != 0) {
        Form3->Show();
        return;
    }
    // Saved before the editor goes: a save that fails (a full disk) leaves the text on screen to be
    // saved again, not in a hidden box that no command shows again.
    int selected = Form2->ListBox1->ItemIndex();
    if (selected >= 0) SaveStory(*Memo1, Form2->ListBox1->Items().Get(selected));
    Memo1->Hide();
    Button1->Hide();
    helpmemo->Hide();
    Button4->Hide();
}

void TForm1::Button4Click(TObject*) {
    ComboBox1->Hide();
    Label1->SetCaption("Quazzle");
    Button1->Hide();
    helpmemo->Hide();
    Button4->Hide();
    Memo1->Hide();
}

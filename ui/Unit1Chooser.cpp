// The two menu commands that open the story chooser.

#include "platform/Dialogs.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

void TForm1::ChooseGame1Click(TObject*) {
    ListBox1->Hide();
    Label4->Hide();
    Edit2->Hide();
    Label3->Hide();
    Button6->Hide();
    Button7->Hide();
    Button8->Hide();
    Button3->Hide();
    Label5->Hide();
    ComboBox1->Hide();
    Memo1->Hide();
    Button1->Hide();
    helpmemo->Hide();
    Button4->Hide();
    Label1->SetCaption("Quazzle");
    if (Form2->ListBox1->Items().Count() == 0) {
        ShowMessage("No stories currently");
        return;
    }
    Form2->Show();
}

void TForm1::Open2Click(TObject*) {
    Label1->SetCaption("Quazzle");
    helpmemo->Hide();
    Memo1->Hide();
    ComboBox1->Hide();
    Button1->Hide();
    Button4->Hide();
    Label5->Hide();
    Label3->Hide();
    Button8->Hide();
    Button3->Hide();
    ListBox1->Hide();
    Edit2->Hide();
    Button6->Hide();
    Button7->Hide();
    Label4->Hide();
    Label2->Hide();
    Edit1->Hide();
    Button2->Hide();
    NewStory = 0;
    Memo1->SetReadOnly(false);
    if (Form2->ListBox1->Items().Count() == 0) {
        ShowMessage("No games stored currently");
        return;
    }
    Tag = EditMode;
    Form2->Show();
}

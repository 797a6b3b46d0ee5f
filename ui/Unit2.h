#pragma once
// The story chooser: the story list, played from, opened for editing or deleted from.

#include "controls/Forms.h"
#include "controls/Lists.h"

class TForm2 : public TForm {
public:
    TForm2();

    TLabel* Label1;
    TListBox* ListBox1; // the story list, for the whole run
    TButton* Button1;   // "E&xit"
    TButton* Button2;   // "&Play Game" or "&Edit Story"
    TButton* Button3;   // "&Delete Story"

    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);
};

extern TForm2* Form2;

// The main window's Tag holds this while the chooser opens stories for editing.
constexpr long EditMode = 2;

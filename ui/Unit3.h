#pragma once
// The name dialog: asks for the name of a new story.

#include "controls/Forms.h"

class TForm3 : public TForm {
public:
    TForm3();

    TLabel* Label1;
    TEdit* Edit1;
    TButton* Button1; // "O&k"
    TButton* Button2; // "&Cancel"

    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
};

extern TForm3* Form3;

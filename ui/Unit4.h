#pragma once
// Holds the help text; never shown.

#include "controls/Forms.h"
#include "controls/Memo.h"

class TForm4 : public TForm {
public:
    TForm4();

    TMemo* Memo1;
    TButton* Button1; // "E&xit"

    void FormDeactivate(TObject* Sender);
    void Button1Click(TObject* Sender);
};

extern TForm4* Form4;

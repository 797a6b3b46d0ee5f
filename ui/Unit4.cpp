#include "ui/Unit4.h"

#include <string>

TForm4* Form4 = nullptr;

namespace {

const char* const kHelpLines[] = {
#include "ui/HelpText.inc"
};

const TFontDesign kWindowFont{"System", 13, clWindowText, false};
const TFontDesign kWhiteBold{"System", 13, clWhite, true};

std::string HelpText() {
    return JoinWithBreaks(kHelpLines, "\r\n", true);
}

} // namespace

TForm4::TForm4() {
    // The window's font and colours first: its controls take them as they are made.
    ApplyFormDesign({8, 72, 576, 363, false, "Quazzle Help", clGreen, &kWindowFont, TBorderStyle::Sizeable});
    Memo1 = Add<TMemo>();
    Button1 = Add<TButton>();

    // clang-format off
    ApplyLayout({
    //   control  left top  width height text    visible tab colour   font         options
        {Memo1,     9,  20, 496, 301, nullptr, true,  0, clGreen, &kWhiteBold, doVScroll | doReadOnly},
        {Button1, 457,  64,  89,  33, "E&xit", true,  1, clDefault, nullptr,   doCancelButton},
    });
    // clang-format on
    SetAccessibleNames({{Memo1, "Help", "How to use Quazzle"}});
    Memo1->SetText(HelpText());

    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
}

void TForm4::FormDeactivate(TObject*) {
    Close();
}
void TForm4::Button1Click(TObject*) {
    Close();
}

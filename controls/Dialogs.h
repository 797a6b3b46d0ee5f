#pragma once
// Every modal box of the program goes through one seam. The program's own boxes use the real
// dialogs; tests put a recorder in their place that answers without ever blocking, and the
// printed play a writer to standard error.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QPrinter;
class TPrinterJob;

enum class TDialogKind {
    Message, // plain message box: the text, "&OK", no icon, centred, the program file's name as caption
    Confirm, // "Confirm", question-mark icon, "&Yes" (default) and "&No" (Escape), at a given place
    Error,   // the error box: stop icon, the application title as caption, the text and a full stop
};

enum TModalResult { mrNone = 0, mrOk = 1, mrYes = 6, mrNo = 7 };

struct TDialogCall {
    TDialogKind Kind;
    std::string Caption;
    std::string Text; // as shown, in the program's code page, CR LF between lines
    int X = -1;       // top-left corner on the screen, where the box is placed
    int Y = -1;
    bool NoByDefault = false; // Enter answers "&No": a question whose yes throws work away
};

using TDialogSeam = std::function<TModalResult(const TDialogCall&)>;

// An empty seam brings back the real dialogs.
void SetDialogSeam(TDialogSeam seam);

void ShowMessage(std::string_view text);
// The answer: mrYes, or mrNo (also when the box is closed without a choice).
// With `noByDefault`, Enter answers "&No" rather than "&Yes".
TModalResult ConfirmDialogPos(std::string_view text, int x, int y, bool noByDefault = false);
void ShowErrorBox(std::string_view text);

// The caption of the plain message box: the program file's name without its directory.
std::string ProgramFileName();

// The file box that asks where to save, and the print box. Tests answer them through their seams
// as they answer the message boxes, never blocking.
struct TSaveFileCall {
    std::string Caption;
    std::string Suggested; // the full name offered, in the program's code page
    std::string Filter;    // e.g. "PDF files (*.pdf)"
};
// The name chosen, in the program's code page, or nothing when the box was cancelled.
using TSaveFileSeam = std::function<std::optional<std::string>(const TSaveFileCall&)>;
// Sets the printer up as the user chose it (a printer, or a file): whether to print.
using TPrintSeam = std::function<bool(QPrinter&)>;
// Empty seams bring back the real boxes.
void SetSaveFileSeam(TSaveFileSeam seam);
void SetPrintSeam(TPrintSeam seam);

// A name the code page cannot hold raises "Cannot create file %s".
std::optional<std::string> AskSaveFileName(const TSaveFileCall& call);
bool AskPrinter(TPrinterJob& job);

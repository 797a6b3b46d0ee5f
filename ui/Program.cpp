#include "ui/Program.h"

#include "controls/Application.h"
#include "controls/DeferredIcons.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

void CreateProgram(TApplication& app) {
    app.SetTitle("Quazzle");
    // No window draws a standard icon at start-up: none is read before one is drawn.
    DeferStandardIcons();
    // The main window's creation touches no other window; its first activation uses them all.
    app.CreateForm(Form1);
    app.CreateForm(Form2);
    app.CreateForm(Form3);
    app.CreateForm(Form4);
}

void EndProgram(TApplication& app) {
    app.DestroyForms();
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    AskForWords = false;
}

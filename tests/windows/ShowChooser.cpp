// The program's windows as the program makes them, with the story chooser opened as "&List of
// Stories" opens it: for the Wayland check, where no keyboard or pointer reaches the window.
// Runs in the current folder, which needs a story, until it is ended.

#include "controls/Application.h"
#include "ui/Program.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    TApplication app;
    CreateProgram(app);
    QTimer::singleShot(0, [] { Form1->ChooseGame1->Action()->trigger(); });
    return app.Run();
}

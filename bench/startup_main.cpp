// The program's own start-up for the start-up rows: the steps the program's entry takes to open
// its windows in the current folder, and with "--ready-fd N" it ends as soon as the main window
// is first shown and painted.

#include "FirstShown.h"
#include "controls/Application.h"
#include "controls/DeferredIcons.h"
#include "runtime/Memory.h"
#include "ui/Program.h"

#include <QApplication>

int main(int argc, char** argv) {
    KeepFreedMemory();
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    bench::ReportFirstShown(argc, argv);
    Q_INIT_RESOURCE(startup_resources);
    // Read when a platform first asks for it: not every platform shows a window icon.
    QApplication::setWindowIcon(DeferredPngIcon(QStringLiteral(":/quazzle.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.Quazzle"));

    TApplication app;
    CreateProgram(app);
    return app.Run();
}

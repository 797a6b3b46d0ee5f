// The yardstick for the program's start-up: a bare Qt Widgets window of the main window's size,
// built with the same flags, shown and nothing else.

#include "FirstShown.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    bench::ReportFirstShown(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(642, 456);
    window.show();
    return QApplication::exec();
}

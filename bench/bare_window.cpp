// The yardstick for the program's start-up: a bare Qt Widgets window of the main window's size,
// built with the same flags, shown and nothing else. With "--text" it shows one line of text
// as well: the least any window that shows text pays, the font set-up included.

#include "FirstShown.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    bench::ReportFirstShown(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(642, 456);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--text") == 0) new QLabel(QStringLiteral("Quazzle"), &window);
    window.show();
    return QApplication::exec();
}

#include "platform/Application.h"
#include "ui/Program.h"

#include <QApplication>
#include <QIcon>

int main(int, char** argv) {
    // The program takes nothing from its command line; Qt is given only the program's name.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    Q_INIT_RESOURCE(resources);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quazzle.png")));

    TApplication app;
    CreateProgram(app);
    return app.Run();
}

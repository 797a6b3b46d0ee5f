// A reference beside the program's start-up: a bare Qt Widgets window of the main window's size,
// built with the same flags, shown and nothing else. With "--text" it shows what the main window
// shows at start-up as plain labels: the menu bar's commands and the help text in the window's
// font, the title in the title's font. Any window that shows that text pays the fonts' set-up and
// the text's layout.

#include "FirstShown.h"
#include "controls/Graphics.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <cstring>

namespace {

// The fonts of the main window's design, as the windows take them.
const TFontDesign kWindowFont{"System", 13, clWindowText, false};
const TFontDesign kTitleFont{"Wide Latin", 21, clWhite, true};

// The main menu's commands as its bar shows them.
const char* const kMenuBar = "File  Word List  Random Story  List of Stories  Purchase  Help";

const char* const kHelpLines[] = {
#include "ui/HelpText.inc"
};

} // namespace

int main(int argc, char** argv) {
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    bench::ReportFirstShown(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quazzle"));
    window.resize(642, 456);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--text") != 0) continue;
        window.setFont(ToQFont(kWindowFont));
        auto* menu = new QLabel(QString::fromLatin1(kMenuBar), &window);
        menu->setTextFormat(Qt::PlainText);
        menu->setGeometry(0, 0, 642, 22);
        auto* title = new QLabel(QStringLiteral("Quazzle"), &window);
        title->setFont(ToQFont(kTitleFont));
        title->setGeometry(21, 16, 142, 26);
        QStringList lines;
        for (const char* line : kHelpLines) lines << QString::fromLatin1(line);
        auto* help = new QLabel(lines.join(QLatin1Char('\n')), &window);
        help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        help->setGeometry(41, 65, 544, 328);
    }
    window.show();
    return QApplication::exec();
}

#include "app/CommandLine.h"
#include "app/Folder.h"
#include "app/PrintedPlay.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Memory.h"
#include "ui/Program.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <cstdio>

#ifndef QUAZZLE_APP_ID
#define QUAZZLE_APP_ID "com.example.Quazzle"
#endif

namespace {

void Say(std::FILE* to, const QString& text) {
    QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
}

// The folder given, the user's own, or the current one, made ready for the run (see
// PrepareFolder). A printed play only reads: it needs the folder to be there and changes nothing
// in it. 0 when the folder is ready, else the exit status.
int UseFolder(const TCommandLine& line, bool prepare) {
    QString error;
    QString folder = line.UserFolder ? UserFolderPath(error) : line.Folder;
    if (line.UserFolder && folder.isEmpty()) {
        Say(stderr, QStringLiteral("quazzle: %1\n").arg(error));
        return kFolderUnusable;
    }
    if (!prepare) {
        if (folder.isEmpty() || EnterFolder(folder, error)) return 0;
        Say(stderr, QStringLiteral("quazzle: %1\n").arg(error));
        return kFolderUnusable;
    }
    TFolderReady ready = PrepareFolder(folder, line.Mode == TRunMode::Prepare,
                                       FindSamples(QCoreApplication::applicationDirPath()));
    for (const QString& message : ready.Messages) Say(stderr, QStringLiteral("quazzle: %1\n").arg(message));
    return ready.Status;
}

// A run without a window speaks only through its output: Qt's notes about the offscreen
// platform (no raise, no size hints) are not the program's to pass on.
QtMessageHandler g_qtMessages = nullptr;
void QuietQt(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtCriticalMsg || type == QtFatalMsg) && g_qtMessages) g_qtMessages(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    KeepFreedMemory();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const TCommandLine line = ParseCommandLine(arguments);

    // A run without a window must work where there is no display at all.
    if (NeedsNoDisplay(line.Mode)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        g_qtMessages = qInstallMessageHandler(QuietQt);
    }

    switch (line.Mode) {
    case TRunMode::Help:
        Say(stdout, line.HelpText);
        return 0;
    case TRunMode::Version:
        Say(stdout, VersionText());
        return 0;
    case TRunMode::Usage:
        Say(stderr, QStringLiteral("quazzle: %1\nTry 'quazzle --help'.\n").arg(line.Error));
        return 2;
    default:
        break;
    }

    // Qt is given only the program's name: the command line is the program's own.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};

    if (line.Mode == TRunMode::Prepare) {
        QCoreApplication core(qtArgc, qtArgv);
        return UseFolder(line, true);
    }

    QApplication qt(qtArgc, qtArgv);
    Q_INIT_RESOURCE(resources);
    if (line.Mode == TRunMode::Play || line.Mode == TRunMode::Random) {
        if (int status = UseFolder(line, false)) return status;
        return PrintPlay(line, stdin, stdout, stderr);
    }

    if (int status = UseFolder(line, true)) return status;
    // Read as the PNG it is, by Qt's own reader: a reader left to find the format asks every image
    // plugin, which loads them all.
    QImageReader icon(QStringLiteral(":/quazzle.png"), "png");
    icon.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
    // Ties the window to the installed desktop entry and its icon (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUAZZLE_APP_ID));
    TApplication app;
    CreateProgram(app);
    AskForWords = line.Ask;
    Form1->Edit3->SetText(QtToAnsi(KeptInCodePage(line.Players)));
    return app.Run();
}

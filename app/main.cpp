#include "app/CommandLine.h"
#include "app/Folder.h"
#include "app/PrintedPlay.h"
#include "controls/Application.h"
#include "controls/DeferredIcons.h"
#include "controls/MediaLoader.h"
#include "controls/Speech.h"
#include "runtime/CodePage.h"
#include "runtime/Memory.h"
#include "ui/PlayFacade.h"
#include "ui/Program.h"

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#ifndef QUAZZLE_APP_ID
#define QUAZZLE_APP_ID "com.example.Quazzle"
#endif

namespace {

void Say(std::FILE* to, const QString& text) {
    QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
}

// The help or the version on standard output: 0 once it is all out, else 1 with the reason, as a
// printed play that cannot write its story.
int SayAll(const QString& text, const char* what) {
    QByteArray bytes = text.toUtf8();
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) ==
            static_cast<std::size_t>(bytes.size()) &&
        std::fflush(stdout) == 0)
        return 0;
    int why = errno != 0 ? errno : EIO;
    Say(stderr, QStringLiteral("quazzle: cannot write the %1: %2\n")
                    .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(why))));
    return 1;
}

// --- no display: the window cannot open, and the printed plays are what is left

const char* const kNoDisplay = "quazzle: no display was found; --play and --random work without one\n";

void SayNoDisplay() {
    std::fputs(kNoDisplay, stderr);
    std::fflush(stderr);
}

// Qt's default platform needs an X or a Wayland display named in the environment.
bool DisplayNamed() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true; // chosen; it may need none
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// While the window's Qt starts: a platform that cannot start ends Qt with a fatal message (and a
// core dump), after warnings of its own. Those are kept back until Qt has started, and at the
// fatal one the program says in one line what is wrong and ends as a command line it cannot use.
QtMessageHandler g_starting = nullptr;
std::vector<std::tuple<QtMsgType, QString, QString>>* g_startNotes = nullptr;
void WhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        SayNoDisplay();
        std::_Exit(2);
    }
    if (g_startNotes)
        g_startNotes->emplace_back(type, QString::fromLatin1(context.category ? context.category : ""),
                                   message);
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

// The end of a run: a reading stopped and its engine's connection closed, then the media
// module's end.
int EndRun(int status) {
    EndSpeech();
    return EndRunAfterMedia(status);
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
        return SayAll(line.HelpText, "help");
    case TRunMode::Version:
        return SayAll(VersionText(), "version");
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

    // Before the folder is made: a window start without a display changes nothing.
    if (line.Mode == TRunMode::Window && !DisplayNamed()) {
        SayNoDisplay();
        return 2;
    }
    std::vector<std::tuple<QtMsgType, QString, QString>> startNotes;
    if (line.Mode == TRunMode::Window) {
        g_startNotes = &startNotes;
        g_starting = qInstallMessageHandler(WhileStarting);
    }
    QApplication qt(qtArgc, qtArgv);
    if (line.Mode == TRunMode::Window) {
        qInstallMessageHandler(g_starting);
        g_startNotes = nullptr;
        // Qt started after all: what it had to say is said.
        for (const auto& [type, category, message] : startNotes) {
            QByteArray name = category.toLatin1();
            QMessageLogContext context(nullptr, 0, nullptr, name.isEmpty() ? nullptr : name.constData());
            qt_message_output(type, context, message);
        }
    }
    Q_INIT_RESOURCE(resources);
    if (line.Mode == TRunMode::Play || line.Mode == TRunMode::Random) {
        if (int status = UseFolder(line, false)) return status;
        return EndRun(PrintPlay(line, stdin, stdout, stderr));
    }

    if (int status = UseFolder(line, true)) return status;
    // Read when a platform first asks for it: not every platform shows a window icon.
    QApplication::setWindowIcon(DeferredPngIcon(QStringLiteral(":/quazzle.png")));
    // Ties the window to the installed desktop entry and its icon (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUAZZLE_APP_ID));
    TApplication app;
    CreateProgram(app);
    TPlayFacade::SetAsking(line.Ask, QtToAnsi(KeptInCodePage(line.Players)));
    return EndRun(app.Run());
}

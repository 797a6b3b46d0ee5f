#include "app/PrintedPlay.h"

#include "controls/Application.h"
#include "controls/Dialogs.h"
#include "controls/Speech.h"
#include "runtime/CodePage.h"
#include "runtime/Errors.h"
#include "runtime/RunTime.h"
#include "runtime/ShortString.h"
#include "store/KeptFiles.h"
#include "ui/PlayFacade.h"
#include "ui/Program.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The program's code page in, UTF-8 out; CR LF and a lone CR end a line as in the boxes.
std::string Utf8Lines(std::string_view text) {
    return AnsiLinesToQt(text).toUtf8().toStdString();
}

void Put(std::FILE* to, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), to);
}

// Writes the whole text and flushes it; the error number of the first failed write, else 0.
int PutAll(std::FILE* to, const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), to) != text.size() || std::fflush(to) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

// One line of the answers, without its line end; nullopt at their end.
std::optional<std::string> ReadAnswer(std::FILE* in) {
    char* buffer = nullptr;
    std::size_t size = 0;
    ssize_t read = ::getline(&buffer, &size, in);
    std::optional<std::string> line;
    if (read >= 0) {
        line.emplace(buffer, static_cast<std::size_t>(read));
        if (!line->empty() && line->back() == '\n') line->pop_back();
        if (!line->empty() && line->back() == '\r') line->pop_back();
    }
    std::free(buffer);
    return line;
}

// Says on err what of an answer the code page cannot hold, and so is left out of the word: the
// characters themselves (a control character by its number), and bytes that are no UTF-8.
void TellLeftOut(std::FILE* err, const std::string& typed) {
    const QString text = QString::fromUtf8(typed);
    QString lost;
    bool notUtf8 = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        QString character = QString::fromUcs4(&c, 1);
        if (FitsCodePage(character)) continue;
        if (c == QChar::ReplacementCharacter && typed.find("\xEF\xBF\xBD") == std::string::npos) {
            notUtf8 = true;
            continue;
        }
        if (!QChar::isPrint(c))
            character = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        if (!lost.contains(character)) lost += (lost.isEmpty() ? QString() : QStringLiteral(" ")) + character;
    }
    if (!lost.isEmpty())
        Put(err, "quazzle: left out of the answer, as Windows-1252 cannot hold them: " + lost.toStdString() +
                     "\n");
    if (notUtf8) Put(err, "quazzle: left out of the answer: bytes that are not UTF-8\n");
}

// The play asks while its entry is on the screen: the question asked on err as the window asks
// it (whose turn, the star-word, how far the play is, what the type means), the answer put into
// the entry as the player would type it (what the code page cannot hold left out), and "&Next".
// After the last answer every step draws.
void AnswerFrom(TPlayFacade& play, std::FILE* in, std::FILE* err, const std::vector<std::string>& messages) {
    bool answering = true;
    // Piped answers end no line of their own; a terminal's do.
    bool terminal = ::isatty(::fileno(in)) != 0;
    while (messages.empty() && play.WaitsForAnswer()) {
        std::string word;
        if (answering) {
            Put(err, Utf8Lines(play.QuestionPrompt()));
            std::fflush(err);
            std::optional<std::string> answer = ReadAnswer(in);
            answering = answer.has_value();
            if (!terminal || !answering) Put(err, "\n");
            std::string typed = answering ? *answer : std::string();
            TellLeftOut(err, typed);
            word = QtToAnsi(KeptInCodePage(QString::fromUtf8(typed)));
        }
        play.Answer(word);
    }
    std::fflush(err);
}

// One line on err, "quazzle: " and the reason; the status 1.
int Fail(std::FILE* err, const std::string& why) {
    Put(err, "quazzle: " + Utf8Lines(why) + "\n");
    std::fflush(err);
    return 1;
}

// The PDF written whole through the program's file path; "" when it was, else why not.
std::string WritePdf(const QString& file, const std::string& bytes) {
    std::string name = QtToAnsi(file);
    if (AnsiToQt(name) != file) return "Cannot create file " + name;
    if (std::string refused = RefusedStoryFileName(name); !refused.empty()) return refused;
    try {
        rtl::WriteWholeFile(name, bytes);
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return {};
}

} // namespace

int PrintPlay(const TCommandLine& line, std::FILE* in, std::FILE* out, std::FILE* err) {
    std::vector<std::string> messages;
    SetDialogSeam([&messages](const TDialogCall& call) {
        messages.push_back(call.Text);
        // Nobody is there to say yes; a play asks nothing anyway.
        return call.Kind == TDialogKind::Confirm ? mrNo : mrOk;
    });

    std::string filled;
    std::string pdf;
    {
        TApplication app;
        CreateProgram(app);
        TPlayFacade play(app);
        // What the code page cannot hold of the names is left out, as in the window's entry.
        TPlayFacade::SetAsking(line.Ask, QtToAnsi(KeptInCodePage(line.Players)));
        // After FormCreate's clock seed, which it replaces.
        if (line.Seed) rtl::RandSeed(*line.Seed);
        // The main window's first activation: the help text and the story list.
        play.ShowMainWindow();
        if (line.Mode == TRunMode::Random) {
            play.PlayRandomStory();
        } else {
            ShortString name(QtToAnsi(line.Story));
            if (!play.PlayStoryNamed(name.view()))
                messages.push_back("quazzle: there is no story named " + name.str());
        }
        AnswerFrom(play, in, err, messages);
        if (messages.empty() && play.Finished()) {
            filled = play.FilledStory();
            if (!line.Pdf.isEmpty()) pdf = play.FilledStoryPdf();
        } else if (messages.empty())
            messages.push_back("The story was not filled");
        EndProgram(app);
    }
    SetDialogSeam({});

    if (!messages.empty()) {
        for (const std::string& message : messages) Put(err, Utf8Lines(message) + "\n");
        std::fflush(err);
        return 1;
    }
    if (!line.Pdf.isEmpty()) {
        if (std::string fault = WritePdf(line.Pdf, pdf); !fault.empty()) return Fail(err, fault);
    } else {
        // One line each; the break after the last line starts no line of its own.
        std::string lines = Utf8Lines(filled);
        if (!lines.empty() && lines.back() != '\n') lines.push_back('\n');
        // A full disk or a closed pipe: the story is lost, and the reason is told.
        if (int why = PutAll(out, lines))
            return Fail(err, std::string("cannot write the story: ") + std::strerror(why));
    }
    if (line.Speak) {
        if (std::string fault = SpeakToEnd(filled); !fault.empty()) return Fail(err, fault);
    }
    return 0;
}

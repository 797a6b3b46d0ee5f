#include "controls/Speech.h"

#include "controls/Controls.h"
#include "controls/MediaLoader.h"
#include "runtime/CodePage.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TSpeechSeam& Seam() {
    static TSpeechSeam seam;
    return seam;
}

// The one reading of the run.
struct TReading {
    std::unique_ptr<TVoice> Voice;
    std::vector<QString> Pieces;
    std::size_t Next = 0; // the piece handed over after the one being said
    bool Under = false;   // a reading is under way
    bool Started = false; // the engine has said it speaks the piece it was given
    bool Heard = false;   // some piece of this reading was spoken
    bool Starting = false;
    std::string Fault; // a failure seen while starting
    std::function<void(const std::string&)> OnEnd;
};

TReading& Reading() {
    static TReading reading;
    return reading;
}

// Whether a connection to the unix socket at `path` is taken. A socket a killed server left
// behind refuses it.
bool Answers(const QByteArray& path) {
    sockaddr_un address{};
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    int done = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // A full backlog is a server that is there.
    bool answers = done == 0 || errno == EAGAIN;
    ::close(fd);
    return answers;
}

// The desktop's speech service, where it is running. Never started from here: started on demand
// it would outlive the program, so a socket that does not answer means flite reads.
bool SpeechDispatcherRuns() {
    QByteArray address = qgetenv("SPEECHD_ADDRESS");
    if (address.startsWith("unix_socket:")) return Answers(address.mid(12));
    if (!address.isEmpty()) return true;
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    return Answers(runtime + "/speech-dispatcher/speechd.sock");
}

std::string MessageOf(bool playback) {
    return playback ? NoSoundDeviceMessage : NoSpeechEngineMessage;
}

void Ended(const std::string& fault) {
    TReading& r = Reading();
    bool was = r.Under;
    r.Under = false;
    r.Started = false;
    if (!was) return;
    if (r.Starting) {
        r.Fault = fault;
        return;
    }
    if (r.OnEnd) DispatchEvent([onEnd = r.OnEnd, fault] { onEnd(fault); });
}

void SayNext() {
    TReading& r = Reading();
    r.Started = false;
    r.Voice->Say(r.Pieces[r.Next++]);
}

TVoiceEvents Events() {
    TVoiceEvents events;
    events.Speaking = [] {
        Reading().Started = true;
        Reading().Heard = true;
    };
    // A piece ended: the next is handed over, or the reading is at its end. Told only of a piece
    // that spoke, so that a stopped reading's last news ends nothing.
    events.Ready = [] {
        TReading& r = Reading();
        if (!r.Under || !r.Started) return;
        if (r.Next < r.Pieces.size())
            SayNext();
        else
            Ended({});
    };
    events.Failed = [](bool playback) { Ended(MessageOf(playback)); };
    return events;
}

// The speech engines are in the media module. Without a voice, `fault` says why: the module's
// own fault where it cannot be loaded, else that no engine started.
TVoice* Voice(std::string& fault) {
    TReading& r = Reading();
    if (Seam().NewVoice) {
        if (!r.Voice) r.Voice = Seam().NewVoice(Events());
        if (!r.Voice) fault = NoSpeechEngineMessage;
        return r.Voice.get();
    }
    const TMediaModule* media = MediaModule(&fault);
    if (!media) return nullptr;
    if (r.Voice && r.Voice->Alive()) return r.Voice.get();
    r.Voice.reset();
    if (SpeechDispatcherRuns()) {
        // Should the service go between the look and the connection, libspeechd would start one.
        qputenv("SPEECHD_CMD", "/bin/false");
        r.Voice = media->NewVoice(QStringLiteral("speechd"), Events());
    }
    if (!r.Voice) r.Voice = media->NewVoice(QStringLiteral("flite"), Events());
    if (!r.Voice) fault = NoSpeechEngineMessage;
    return r.Voice.get();
}

bool EndsSentence(QChar c) {
    return c == u'.' || c == u'!' || c == u'?';
}

// What may follow a sentence's end and still belong to it: closing quotes and brackets.
bool ClosesSentence(QChar c) {
    return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == QChar(0x201D) || c == QChar(0x2019);
}

// One paragraph's words, blanks made one space, into sentences cut to `longest`.
void AddPieces(const QString& paragraph, qsizetype longest, std::vector<QString>& pieces) {
    const QString words = paragraph.simplified();
    auto add = [&](QString piece) {
        while (piece.size() > longest) {
            qsizetype cut = piece.lastIndexOf(u' ', longest);
            if (cut <= 0) cut = piece.indexOf(u' ', longest);
            if (cut <= 0) break;
            pieces.push_back(piece.left(cut));
            piece = piece.mid(cut + 1);
        }
        if (!piece.isEmpty()) pieces.push_back(piece);
    };
    qsizetype from = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!EndsSentence(words[i])) continue;
        qsizetype end = i + 1;
        while (end < words.size() && (EndsSentence(words[end]) || ClosesSentence(words[end]))) ++end;
        if (end < words.size() && words[end] != u' ') continue; // 3.5, e.g.
        add(words.mid(from, end - from));
        from = end + 1;
        i = end;
    }
    if (from < words.size()) add(words.mid(from));
}

} // namespace

void SetSpeechSeam(TSpeechSeam seam) {
    StopSpeaking();
    Reading().Voice.reset();
    Seam() = std::move(seam);
}

std::vector<QString> SpeechPieces(const QString& text, qsizetype longest) {
    std::vector<QString> pieces;
    QString paragraph;
    for (const QString& line : text.split(u'\n')) {
        if (line.trimmed().isEmpty()) {
            AddPieces(paragraph, longest, pieces);
            paragraph.clear();
        } else {
            paragraph += line + u' ';
        }
    }
    AddPieces(paragraph, longest, pieces);
    return pieces;
}

std::string StartSpeaking(std::string_view story, std::function<void(const std::string&)> onEnd) {
    StopSpeaking();
    TReading& r = Reading();
    std::vector<QString> pieces = SpeechPieces(AnsiLinesToQt(story));
    std::string unvoiced;
    TVoice* voice = Voice(unvoiced);
    if (!voice) return unvoiced;
    if (pieces.empty()) return {}; // nothing to say, said
    r.Pieces = std::move(pieces);
    r.Next = 0;
    r.OnEnd = std::move(onEnd);
    r.Fault.clear();
    r.Under = true;
    r.Heard = false;
    r.Starting = true;
    SayNext();
    r.Starting = false;
    if (r.Fault.empty() && voice->InError()) {
        r.Under = false;
        r.Fault = MessageOf(voice->PlaybackError());
    }
    return r.Fault;
}

void StopSpeaking() {
    TReading& r = Reading();
    if (!r.Under) return;
    r.Under = false;
    r.Started = false;
    if (r.Voice) r.Voice->Stop();
}

bool Speaking() {
    return Reading().Under;
}

std::string SpeakToEnd(std::string_view text) {
    std::string fault;
    std::string started = StartSpeaking(text, [&fault](const std::string& f) { fault = f; });
    if (!started.empty() || !Speaking()) return started;
    // An engine that never begins, or takes far longer than any voice would, is given up on.
    constexpr qint64 kBeginWithin = 15000;
    const qint64 endWithin = 30000 + 200 * qint64(text.size());
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start(50);
    while (Speaking()) {
        if ((!Reading().Heard && clock.elapsed() > kBeginWithin) || clock.elapsed() > endWithin) {
            StopSpeaking();
            return NoSoundDeviceMessage;
        }
        loop.exec();
    }
    return fault;
}

void EndSpeech() {
    StopSpeaking();
    Reading().Voice.reset();
}

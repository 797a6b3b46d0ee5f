#include "controls/Speech.h"

#include "controls/Controls.h"
#include "controls/MediaLoader.h"
#include "runtime/CodePage.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

TSpeechSeam& Seam() {
    static TSpeechSeam seam;
    return seam;
}

// The one reading of the run.
struct TReading {
    std::unique_ptr<TVoice> Voice;
    bool Under = false;   // a reading is under way
    bool Started = false; // the engine has said it speaks
    bool Starting = false;
    std::string Fault; // a failure seen while starting
    std::function<void(const std::string&)> OnEnd;
};

TReading& Reading() {
    static TReading reading;
    return reading;
}

// The desktop's speech service runs when its socket is there; started on demand otherwise, it
// would outlive the program.
bool SpeechDispatcherRuns() {
    QByteArray address = qgetenv("SPEECHD_ADDRESS");
    if (address.startsWith("unix_socket:")) return QFileInfo::exists(QString::fromLocal8Bit(address.mid(12)));
    if (!address.isEmpty()) return true;
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    return QFileInfo::exists(QString::fromLocal8Bit(runtime) +
                             QStringLiteral("/speech-dispatcher/speechd.sock"));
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

std::unique_ptr<TVoice> MakeVoice(const TMediaModule& media, const QString& name) {
    TVoiceEvents events;
    events.Speaking = [] { Reading().Started = true; };
    events.Ready = [] {
        if (Reading().Started) Ended({});
    };
    events.Failed = [](bool playback) { Ended(MessageOf(playback)); };
    return media.NewVoice(name, std::move(events));
}

// The speech engines are in the media module. Without a voice, `fault` says why: the module's
// own fault where it cannot be loaded, else that no engine started.
TVoice* Voice(std::string& fault) {
    TReading& r = Reading();
    const TMediaModule* media = MediaModule(&fault);
    if (!media) return nullptr;
    if (r.Voice && r.Voice->Alive()) return r.Voice.get();
    r.Voice.reset();
    if (SpeechDispatcherRuns()) r.Voice = MakeVoice(*media, QStringLiteral("speechd"));
    if (!r.Voice) r.Voice = MakeVoice(*media, QStringLiteral("flite"));
    if (!r.Voice) fault = NoSpeechEngineMessage;
    return r.Voice.get();
}

} // namespace

void SetSpeechSeam(TSpeechSeam seam) {
    StopSpeaking();
    Seam() = std::move(seam);
}

std::string StartSpeaking(std::string_view story, std::function<void(const std::string&)> onEnd) {
    StopSpeaking();
    const QString text = AnsiLinesToQt(story);
    TReading& r = Reading();
    if (Seam().Say) {
        std::string fault = Seam().Say(text);
        r.Under = fault.empty();
        return fault;
    }
    std::string unvoiced;
    TVoice* voice = Voice(unvoiced);
    if (!voice) return unvoiced;
    r.OnEnd = std::move(onEnd);
    r.Fault.clear();
    r.Under = true;
    r.Started = false;
    r.Starting = true;
    voice->Say(text);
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
    if (Seam().Say) {
        if (Seam().Stop) Seam().Stop();
        return;
    }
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
        if ((!Reading().Started && clock.elapsed() > kBeginWithin) || clock.elapsed() > endWithin) {
            StopSpeaking();
            return NoSoundDeviceMessage;
        }
        loop.exec();
    }
    return fault;
}

/*
 * Reads one text aloud at a time, through the seam's Say when one is set and through a Qt speech
 * engine otherwise. Starting stops the reading under way, and returns an empty string or the
 * message of a failure seen at once. Later ends and failures arrive as engine signals and meet in
 * Ended, which hands them to the caller's callback. All of this shares one static record, whose
 * Under flag decides whether a signal still counts.
 */
#include "platform/Speech.h"

#include "platform/CodePage.h"
#include "platform/Controls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTextToSpeech>
#include <QTimer>

const char* const NoSpeechEngineMessage =
    "No speech engine: install speech-dispatcher or flite to have stories read aloud";
const char* const NoSoundDeviceMessage = "No sound device: the story cannot be read aloud";

namespace {

TSpeechSeam& Seam() {
    static TSpeechSeam seam;
    return seam;
}

// The one reading of the run. The engine belongs to the application object, so it goes before
// the libraries it uses do.
struct TReading {
    // Turns null when the application object deletes the engine, so Engine() never returns a dead
    // one.
    QPointer<QTextToSpeech> Engine;
    bool Under = false;   // a reading is under way
    bool Started = false; // the engine has said it speaks
    // True only during say(): an end or failure inside that call goes to Fault, not to OnEnd.
    bool Starting = false;
    std::string Fault; // a failure seen while starting
    std::function<void(const std::string&)> OnEnd;
};

TReading& Reading() {
    static TReading reading;
    return reading;
}

bool Installed(const QString& engine) {
    return QTextToSpeech::availableEngines().contains(engine);
}

// The desktop's speech service runs when its socket is there; started on demand otherwise, it
// would outlive the program.
bool SpeechDispatcherRuns() {
    QByteArray address = qgetenv("SPEECHD_ADDRESS");
    // The prefix is 12 characters long: "unix_socket:/run/s" leaves "/run/s". An address of
    // another form is accepted unchecked.
    if (address.startsWith("unix_socket:")) return QFileInfo::exists(QString::fromLocal8Bit(address.mid(12)));
    if (!address.isEmpty()) return true;
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    return QFileInfo::exists(QString::fromLocal8Bit(runtime) +
                             QStringLiteral("/speech-dispatcher/speechd.sock"));
}

std::string MessageOf(QTextToSpeech::ErrorReason reason) {
    return reason == QTextToSpeech::ErrorReason::Playback ? NoSoundDeviceMessage : NoSpeechEngineMessage;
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
    // The callback is copied, so a new reading that replaces OnEnd cannot change which one runs.
    if (r.OnEnd) DispatchEvent([onEnd = r.OnEnd, fault] { onEnd(fault); });
}

QTextToSpeech* MakeEngine(const QString& name) {
    if (!Installed(name)) return nullptr;
    auto* engine = new QTextToSpeech(name, QCoreApplication::instance());
    if (engine->state() != QTextToSpeech::Error) return engine;
    // Deleted here, or the failed engine would stay with the application object, its parent.
    delete engine;
    return nullptr;
}

QTextToSpeech* Engine() {
    TReading& r = Reading();
    if (r.Engine) return r.Engine;
    QTextToSpeech* engine = SpeechDispatcherRuns() ? MakeEngine(QStringLiteral("speechd")) : nullptr;
    if (!engine) engine = MakeEngine(QStringLiteral("flite"));
    if (!engine) return nullptr;
    QObject::connect(engine, &QTextToSpeech::stateChanged, [](QTextToSpeech::State state) {
        TReading& reading = Reading();
        if (state == QTextToSpeech::Speaking) reading.Started = true;
        // Ready counts as the end only after Speaking was seen; an engine that is merely ready has
        // not finished anything.
        if (state == QTextToSpeech::Ready && reading.Started) Ended({});
    });
    QObject::connect(engine, &QTextToSpeech::errorOccurred,
                     [](QTextToSpeech::ErrorReason reason, const QString&) { Ended(MessageOf(reason)); });
    r.Engine = engine;
    return engine;
}

} // namespace

void SetSpeechSeam(TSpeechSeam seam) {
    // Comes first because StopSpeaking picks the seam or the engine by the seam still in place.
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
    QTextToSpeech* engine = Engine();
    if (!engine) return NoSpeechEngineMessage;
    r.OnEnd = std::move(onEnd);
    r.Fault.clear();
    // The state is set before say(), since its signals may arrive before the call returns.
    r.Under = true;
    r.Started = false;
    r.Starting = true;
    engine->say(text);
    r.Starting = false;
    // Catches an engine left in the error state without a fault recorded by Ended.
    if (r.Fault.empty() && engine->state() == QTextToSpeech::Error) {
        r.Under = false;
        r.Fault = MessageOf(engine->errorReason());
    }
    return r.Fault;
}

void StopSpeaking() {
    TReading& r = Reading();
    if (!r.Under) return;
    // Cleared before the stop, so signals caused by it find nothing under way and the callback is
    // not run.
    r.Under = false;
    r.Started = false;
    if (Seam().Say) {
        if (Seam().Stop) Seam().Stop();
        return;
    }
    if (r.Engine) r.Engine->stop();
}

bool Speaking() {
    return Reading().Under;
}

std::string SpeakToEnd(std::string_view text) {
    std::string fault;
    std::string started = StartSpeaking(text, [&fault](const std::string& f) { fault = f; });
    // An empty result with nothing under way means the reading already ended inside the start.
    if (!started.empty() || !Speaking()) return started;
    // An engine that never begins, or takes far longer than any voice would, is given up on.
    constexpr qint64 kBeginWithin = 15000;
    // In milliseconds: a text of 1000 bytes gets 30000 + 200000, or 230 seconds.
    const qint64 endWithin = 30000 + 200 * qint64(text.size());
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Leaves loop.exec() about every 50 ms, so both time limits are tested even when the engine
    // stays silent.
    tick.start(50);
    while (Speaking()) {
        if ((!Reading().Started && clock.elapsed() > kBeginWithin) || clock.elapsed() > endWithin) {
            // Also keeps a late signal from running the callback, which refers to the local fault.
            StopSpeaking();
            return NoSoundDeviceMessage;
        }
        loop.exec();
    }
    return fault;
}

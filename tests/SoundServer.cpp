/*
 * Gives a test its own PulseAudio server with a null sink, records what is played into that sink,
 * and measures the recording; it can also run a private D-Bus daemon and speech-dispatcher that
 * play into the same server. Sockets, logs and the recording heard.raw all lie in the folder the
 * caller names, which is how the processes and the measuring code find each other. The sound
 * server has to be up before the speech service is started on it, and its address set in this
 * process before anything here connects to sound.
 */
#include "tests/SoundServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <cctype>
#include <cmath>
#include <csignal>
#include <sys/types.h>

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// One figure of sox's "stat" report.
double Figure(const QString& report, const QString& name) {
    // The name is escaped because "Length (seconds)" holds parentheses. Its inner blanks must
    // match sox's report exactly, as the pattern allows for blanks only after the colon. A figure
    // that is not found gives -1.
    QRegularExpression line(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?[0-9.]+)"));
    QRegularExpressionMatch match = line.match(report);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

QString SoxStat(const QString& raw, const QStringList& effects) {
    QProcess sox;
    // A raw file has no header, so the format is spelled out and must match what parec writes:
    // signed 16-bit, mono, 16000 a second. The -n discards the audio, and stat prints its report
    // on standard error.
    sox.start(QStringLiteral("sox"),
              QStringList{"-t", "raw", "-r", "16000", "-e", "signed", "-b", "16", "-c", "1", raw, "-n"} +
                  effects + QStringList{"stat"});
    sox.waitForFinished(30000);
    return QString::fromLocal8Bit(sox.readAllStandardError());
}

} // namespace

SoundServer::SoundServer(const std::string& folder) : m_folder(folder) {
    QString runtime = Q(folder + "/run");
    QDir().mkpath(runtime);
    // A runtime folder has to belong to the user alone, so group and others get no access.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_server = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", Q(folder));
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("XDG_CONFIG_HOME", Q(folder + "/config"));
    // The tester's own sound server and session bus must not reach the new server through the
    // inherited environment.
    env.remove("PULSE_SERVER");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    m_server->setProcessEnvironment(env);
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    m_server->setStandardOutputFile(Q(folder + "/pulse.log"));
    // Not the system's server: one of this user's, for this test only, that nothing else finds.
    m_server->start(QStringLiteral("pulseaudio"),
                    {
                        "--system=false",
                        "--daemonize=no",
                        "-n",
                        "--use-pid-file=false",
                        "--exit-idle-time=-1",
                        "--disallow-module-loading",
                        "--log-target=stderr",
                        "-L",
                        Q("module-native-protocol-unix auth-anonymous=1 socket=" + folder + "/pulse.sock"),
                        "-L",
                        "module-null-sink sink_name=quazzle rate=16000 channels=1",
                    });
    if (!m_server->waitForStarted(10000)) {
        m_why = "pulseaudio does not start: " + m_server->errorString().toStdString();
        return;
    }
    // Started does not yet mean listening, so pactl asks until it gets an answer: up to 200 tries
    // with 50 ms between them, 10 s of pauses in all. A server that has already exited ends the
    // wait early.
    for (int i = 0; i < 200 && !m_ready; ++i) {
        QProcess info;
        QProcessEnvironment client = env;
        client.insert("PULSE_SERVER", Q(Address()));
        info.setProcessEnvironment(client);
        info.start(QStringLiteral("pactl"), {"info"});
        m_ready = info.waitForFinished(5000) && info.exitCode() == 0;
        if (!m_ready) QThread::msleep(50);
        if (m_server->state() == QProcess::NotRunning) break;
    }
    if (!m_ready) m_why = "pulseaudio did not come up; see " + folder + "/pulse.log";
}

SoundServer::~SoundServer() {
    // The recorder is stopped while the server still runs, so that it can drain and finish its
    // file.
    if (m_recorder) StopRecording();
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished();
        }
    }
}

std::string SoundServer::Address() const {
    // The same path as in the socket= argument of the server's start; the two must change
    // together.
    return "unix:" + m_folder + "/pulse.sock";
}

void SoundServer::UseInThisProcess() const {
    qputenv("PULSE_SERVER", QByteArray::fromStdString(Address()));
    // No desktop speech service is looked for in the tester's own session.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_folder + "/run"));
    qunsetenv("SPEECHD_ADDRESS");
}

void SoundServer::StartRecording() {
    m_recorder = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", Q(Address()));
    m_recorder->setProcessEnvironment(env);
    // The file is truncated when the recorder starts, so each recording replaces the one before
    // it. Read the measures before starting another.
    m_recorder->setStandardOutputFile(Q(m_folder + "/heard.raw"));
    // The monitor of a sink is a source that carries whatever is played into it.
    m_recorder->start(QStringLiteral("parec"), {"-d", "quazzle.monitor", "--raw", "--format=s16le",
                                                "--rate=16000", "--channels=1", "--latency-msec=20"});
    m_recorder->waitForStarted(10000);
    // The stream is connected well before anything is played into the sink.
    QThread::msleep(500);
}

THeard SoundServer::StopRecording() {
    THeard heard;
    if (!m_recorder) return heard;
    // What the sink still holds reaches the recorder first; an interrupt has it write it out.
    QThread::msleep(700);
    ::kill(pid_t(m_recorder->processId()), SIGINT);
    m_recorder->waitForFinished(5000);
    // Destroying the process object kills a recorder that ignored the interrupt, so nothing writes
    // to the file while it is measured.
    m_recorder.reset();
    QString raw = Q(m_folder + "/heard.raw");
    // Two bytes a sample at 16000 samples a second: 64000 bytes are 2 s.
    heard.Seconds = double(QFileInfo(raw).size()) / (2 * 16000);
    QString whole = SoxStat(raw, {});
    heard.Rms = Figure(whole, QStringLiteral("RMS     amplitude"));
    // The silence effect trims only the front, so the recording is trimmed, reversed, trimmed
    // again and turned back. Quiet stretches between sounds still count in the length.
    QString trimmed =
        SoxStat(raw, {"silence", "1", "0.05", "1%", "reverse", "silence", "1", "0.05", "1%", "reverse"});
    heard.SoundSeconds = Figure(trimmed, QStringLiteral("Length (seconds)"));
    // A recording of 3.5 s is measured from 2.500 on. One of a second or less has no such start,
    // and the field keeps its default.
    if (heard.Seconds > 1)
        heard.LastSecondRms = Figure(SoxStat(raw, {"trim", QString::number(heard.Seconds - 1, 'f', 3)}),
                                     QStringLiteral("RMS     amplitude"));
    return heard;
}

double SoundServer::RecordedSeconds() const {
    // Taken from the file's size alone, so it can be asked while the recording runs; what the
    // recorder has not yet written is not counted. A file that does not exist gives 0.
    return double(QFileInfo(Q(m_folder + "/heard.raw")).size()) / (2 * 16000);
}

TSoundTimes SoundTimes(const std::string& folder, double from) {
    TSoundTimes times;
    QFile raw(Q(folder + "/heard.raw"));
    if (!raw.open(QIODevice::ReadOnly)) return times;
    const QByteArray bytes = raw.readAll();
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
    const qsizetype count = bytes.size() / 2;
    constexpr qsizetype kWindow = 160; // 10 ms
    // With from at 0.5 the first window starts at sample 8000. If only the windows at 8160 and
    // 8320 are loud, First is 0.51 and Last, the end of the second one, is 0.53. A tail shorter
    // than a window is left out.
    for (qsizetype at = qsizetype(from * 16000); at + kWindow <= count; at += kWindow) {
        double sum = 0;
        for (qsizetype i = at; i < at + kWindow; ++i) sum += double(samples[i]) * samples[i];
        // An RMS of 1 % of full scale, as the trim of the recordings takes it.
        if (std::sqrt(sum / kWindow) < 327) continue;
        if (times.First < 0) times.First = double(at) / 16000;
        times.Last = double(at + kWindow) / 16000;
    }
    return times;
}

// Starts the bus first, since the service is given its address in the environment. Both use the
// sound server's address, so speech lands in the sink being recorded. On a failure the constructor
// returns early with the reason in m_why, and the service may then never have been created.
SpeechService::SpeechService(const std::string& folder, const SoundServer& sound) : m_folder(folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", Q(folder));
    env.insert("XDG_RUNTIME_DIR", Q(folder + "/run"));
    env.insert("XDG_CONFIG_HOME", Q(folder + "/config"));
    env.insert("PULSE_SERVER", Q(sound.Address()));
    m_busAddress = Q("unix:path=" + folder + "/bus");
    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessEnvironment(env);
    m_bus->start(QStringLiteral("dbus-daemon"),
                 {"--session", "--nofork", "--nopidfile", "--address=" + m_busAddress});
    if (!m_bus->waitForStarted(10000)) {
        m_why = "dbus-daemon does not start: " + m_bus->errorString().toStdString();
        return;
    }
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
    m_service = std::make_unique<QProcess>();
    m_service->setProcessEnvironment(env);
    m_service->setProcessChannelMode(QProcess::MergedChannels);
    m_service->setStandardOutputFile(Q(folder + "/speechd.log"));
    QDir().mkpath(Q(folder + "/speechd-logs"));
    m_service->start(QStringLiteral("speech-dispatcher"),
                     {"--run-single", "--timeout", "0", "--communication-method", "unix_socket",
                      "--socket-path", Q(Socket()), "--pid-file", Q(folder + "/speechd.pid"), "--log-dir",
                      Q(folder + "/speechd-logs")});
    if (!m_service->waitForStarted(10000)) {
        m_why = "speech-dispatcher does not start: " + m_service->errorString().toStdString();
        return;
    }
    for (int i = 0; i < 200 && !m_ready; ++i) {
        // The socket file appearing is taken as the sign that the service is up; no client
        // connects to test it.
        m_ready = QFileInfo::exists(Q(Socket()));
        if (!m_ready) QThread::msleep(50);
        if (m_service->state() == QProcess::NotRunning) break;
    }
    if (!m_ready) m_why = "speech-dispatcher did not come up; see " + folder + "/speechd.log";
}

SpeechService::~SpeechService() {
    // The service goes before the bus it is connected to. Either pointer may be null after a start
    // that failed.
    for (auto* process : {m_service.get(), m_bus.get()}) {
        if (!process || process->state() == QProcess::NotRunning) continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished();
        }
    }
}

std::map<QString, QString> SpeechService::Variables() const {
    return {{"SPEECHD_ADDRESS", Q("unix_socket:" + Socket())}, {"DBUS_SESSION_BUS_ADDRESS", m_busAddress}};
}

void SpeechService::UseInThisProcess() const {
    for (const auto& [name, value] : Variables()) qputenv(name.toLatin1().constData(), value.toLocal8Bit());
}

double SpokenSeconds(const std::string& text) {
    // About twenty letters a second: flite reads SAMPLEA's 337 letters in 23 s with its pauses at
    // every line's end, a plain sentence of 40 in 1.4 s.
    long letters = 0;
    // The unsigned char keeps isalnum defined for bytes above 127. Blanks and punctuation add
    // nothing: 40 letters give 2 s.
    for (unsigned char c : text) letters += std::isalnum(c) ? 1 : 0;
    return letters * 0.05;
}

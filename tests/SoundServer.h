#pragma once
// A sound server of the test's own: PulseAudio with one null sink, its socket in the test's
// folder, started as the test's own user (root in CI), and a recorder of the sink's monitor.
// The tests that hear the program speak run only where QUAZZLE_SOUND_TESTS is set (the "sound"
// label of ctest runs them, each in a process of its own).

#include <QProcess>
#include <map>
#include <memory>
#include <string>

// Skips the test unless the sound tests were asked for.
#define SKIP_UNLESS_SOUND_TESTS()                                                                            \
    do {                                                                                                     \
        if (qEnvironmentVariableIsEmpty("QUAZZLE_SOUND_TESTS"))                                              \
            GTEST_SKIP() << "sound tests run under ctest -L sound";                                          \
    } while (0)

// What a recording holds: its length, and how long the sound in it lasts, silence at its two
// ends left out.
struct THeard {
    double Seconds = 0;
    double SoundSeconds = 0;
    double Rms = 0;
    double LastSecondRms = -1; // of the recording's last second, -1 for a recording shorter than that
};

class SoundServer {
public:
    // Starts the server in folder; Ready() says whether it runs, Why() why not.
    explicit SoundServer(const std::string& folder);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& Why() const { return m_why; }
    // What a client is given to find the server (the value of PULSE_SERVER).
    std::string Address() const;
    // Sets this process's environment so that its sound goes to the server.
    void UseInThisProcess() const;

    void StartRecording();
    // How much has been recorded so far, in seconds: the recording's clock.
    double RecordedSeconds() const;
    // Stops it once what was played has reached it (0.7 s on).
    THeard StopRecording();

private:
    std::string m_folder;
    std::unique_ptr<QProcess> m_server, m_recorder;
    bool m_ready = false;
    std::string m_why;
};

// The recording's sound, a window of 10 ms at a time: when sound is first heard after `from`
// seconds of the recording, and when it is last heard; -1 where none is.
struct TSoundTimes {
    double First = -1;
    double Last = -1;
};
TSoundTimes SoundTimes(const std::string& folder, double from);

// The desktop's speech service for the test alone: speech-dispatcher with its espeak-ng voice, on a
// session bus of its own, its socket in the test's folder, its sound into the server.
class SpeechService {
public:
    SpeechService(const std::string& folder, const SoundServer& sound);
    ~SpeechService();
    SpeechService(const SpeechService&) = delete;
    SpeechService& operator=(const SpeechService&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& Why() const { return m_why; }
    std::string Socket() const { return m_folder + "/speechd.sock"; }
    // The variables that lead a client to it.
    std::map<QString, QString> Variables() const;
    void UseInThisProcess() const;

private:
    std::string m_folder;
    std::unique_ptr<QProcess> m_bus, m_service;
    QString m_busAddress;
    bool m_ready = false;
    std::string m_why;
};

// The text read at the voice's usual pace takes about this long, in seconds.
double SpokenSeconds(const std::string& text);

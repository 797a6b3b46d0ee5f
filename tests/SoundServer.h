#pragma once
// A sound server of the test's own: PulseAudio with one null sink, its socket in the test's
// folder, started as the test's own user (root in CI), and a recorder of the sink's monitor.
// The tests that hear the program speak run only where QUAZZLE_SOUND_TESTS is set (the "sound"
// label of ctest runs them, each in a process of its own).

#include <QProcess>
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
    // Stops it once what was played has reached it (0.7 s on).
    THeard StopRecording();

private:
    std::string m_folder;
    std::unique_ptr<QProcess> m_server, m_recorder;
    bool m_ready = false;
    std::string m_why;
};

// The text read at the voice's usual pace takes about this long, in seconds.
double SpokenSeconds(const std::string& text);

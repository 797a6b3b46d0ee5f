#pragma once
// Qt's flite engine takes a write into its sound stream that took nothing for a broken stream
// (QTextToSpeechProcessorFlite::audioOutput, Qt 6.4 to 6.6; later ones back off and write the rest
// of the block): a piece whose sound ends on the edge of one of its blocks then stops with a playback
// error, mostly before it was heard. Said again a shade faster or slower, the sound ends elsewhere.
// A sound device that is away fails before anything sounds, and is not tried again.
//
// When the installed Qt no longer needs it, kFliteNeedsRetry is the one edit.

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>

inline constexpr bool kFliteNeedsRetry = QT_VERSION < QT_VERSION_CHECK(6, 7, 0);

class TFliteRetry {
public:
    // The rates of the tries after the first, which is said at the usual rate.
    static constexpr double kRates[] = {0.01, -0.01, 0.02, -0.02};
    // The failed stream is let go of before the next one starts.
    static constexpr int kAfterMs = 300;

    struct TEngine {
        // Says the failed piece again at `rate`.
        std::function<void(double rate)> SayAgain;
        // Runs `call` `ms` milliseconds on, from the event loop.
        std::function<void(int ms, std::function<void()> call)> Later;
    };

    explicit TFliteRetry(TEngine engine) : m_state(std::make_shared<TState>()) {
        m_state->Engine = std::move(engine);
    }

    // A new piece is said: it has had no tries.
    void Began() {
        m_state->Tries = 0;
        m_state->Sounded = false;
        m_state->Waiting = false;
        ++m_state->Attempt;
    }
    // The try under way began to play.
    void Sounded() { m_state->Sounded = true; }
    // The engine failed the piece: true when it is to be tried again, and the failure is not told.
    bool TakeFailure(bool playback) {
        TState& s = *m_state;
        if (!playback || !s.Sounded || s.Tries >= std::size(kRates)) return false;
        s.Waiting = true;
        s.Sounded = false;
        int attempt = ++s.Attempt;
        s.Engine.Later(kAfterMs, [weak = std::weak_ptr<TState>(m_state), attempt] {
            auto state = weak.lock();
            if (!state || attempt != state->Attempt) return; // stopped meanwhile
            state->Waiting = false;
            state->Engine.SayAgain(kRates[state->Tries++]);
        });
        return true;
    }
    // The reading was stopped: a try on its way is not made.
    void Stopped() {
        m_state->Waiting = false;
        ++m_state->Attempt;
    }
    // Between a failed try and the next: what the engine tells then is the failed try's.
    bool Waiting() const { return m_state->Waiting; }

private:
    struct TState {
        TEngine Engine;
        std::size_t Tries = 0;
        bool Sounded = false;
        bool Waiting = false;
        int Attempt = 0; // counts the tries and stops
    };
    std::shared_ptr<TState> m_state;
};

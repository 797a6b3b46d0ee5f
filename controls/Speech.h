#pragma once
// Reading a text aloud through the desktop's speech service where one runs (speech-dispatcher),
// else the flite engine, at the desktop's default voice and rate. One reading at a time, for the
// whole run, a piece at a time; tests put a voice of their own in the engine's place.

// What it says when a reading cannot start or cannot be heard is in the media module's table.
#include "controls/MediaLoader.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TSpeechSeam {
    // Makes the voice in the engine's place, told what the engine would tell; nullptr: no engine
    // starts.
    std::function<std::unique_ptr<TVoice>(TVoiceEvents events)> NewVoice;
};
// An empty seam brings back the real engine.
void SetSpeechSeam(TSpeechSeam seam);

// The pieces a text is read in, in order: its sentences, joined across line breaks (they fall
// where the author typed them), each cut at a blank when longer than `longest` characters (a word
// is never cut); a blank line ends a piece too. Runs of blanks and breaks become one space.
std::vector<QString> SpeechPieces(const QString& text, qsizetype longest = 200);

// The text is in the program's code page, read as the boxes show it (in Unicode).
// Starts reading the text and returns at once; a reading under way is stopped first. "" when
// it started, else the message to show. When the reading ends by itself, onEnd is told: "" at
// the text's end, else the message of what ended it (the sound device went). A reading stopped
// tells nothing.
std::string StartSpeaking(std::string_view text, std::function<void(const std::string&)> onEnd = {});
// Ends the reading under way, if any.
void StopSpeaking();
// Whether a reading is under way.
bool Speaking();
// Reads the text to its end, running the event loop meanwhile. "" when it was read, else the
// message. A reading that makes no progress gives up in time rather than hanging.
std::string SpeakToEnd(std::string_view text);
// Before the run ends: the reading stopped and the engine let go of, its connection to the speech
// service closed.
void EndSpeech();

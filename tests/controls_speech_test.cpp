// A reading a piece at a time: the pieces a story is cut into, the hand-over from one to the next
// through a voice standing in for the engine, and the flite engine's retry over an engine of its
// own. Nothing sounds.

#include "tests/TestSupport.h"

#include "controls/Speech.h"
#include "media/FliteRetry.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Checks reading aloud at three levels. SpeechPieces is held to a table of texts and to one long
// story. Then a FakeVoice, put in through SetSpeechSeam, records what StartSpeaking hands it, and
// the test fires Ready or Failed itself to move the reading on. Last, TFliteRetry gets two lambdas
// in place of an engine and a timer, and each row plays it a script of steps. The seam outlives a
// single test, so the fixture sets it before each reading and clears it afterwards.
struct PiecesCase : NamedCase {
    const char* text; // as the box shows it: UTF-8, LF breaks
    std::vector<const char*> pieces;
    // The limit is inclusive and counted in QString characters. A row that leaves it out has text
    // far too short to reach it.
    qsizetype longest = 200;
};

// Single breaks and runs of blanks become one blank, while a line of nothing but blanks ends a
// piece. With a limit of 10, "one two" stops at 7 because "three" would make it 13, and "three
// four" fits at exactly 10. With a limit of 5 the 20-letter word still goes over whole, so a piece
// may exceed the limit when it is a single word.
const PiecesCase kPieces[] = {
    {{"SentenceAcrossBreaks"}, "The  DOG \nsat on\nthe mat.\n", {"The DOG sat on the mat."}},
    {{"TwoSentences"}, "It rained! Did it?  Yes.", {"It rained!", "Did it?", "Yes."}},
    {{"ClosingQuote"}, "He said \"Go.\" Then\nhe went.", {"He said \"Go.\"", "Then he went."}},
    {{"NumberIsNoEnd"}, "It costs 3.50 a day.", {"It costs 3.50 a day."}},
    {{"BlankLineEndsAPiece"}, "A TITLE\n\n  \nOnce upon a time", {"A TITLE", "Once upon a time"}},
    {{"NoEndingMark"}, "no end here", {"no end here"}},
    {{"OnlyBlanks"}, " \n\n \t", {}},
    {{"LongCutAtABlank"}, "one two three four five six", {"one two", "three four", "five six"}, 10},
    {{"AWordIsNeverCut"}, "a supercalifragilistic word", {"a", "supercalifragilistic", "word"}, 5},
};

class PiecesTest : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(PiecesTest, AreTheSentencesJoinedAndCut) {
    std::vector<QString> want;
    for (const char* piece : GetParam().pieces) want.push_back(QString::fromUtf8(piece));
    EXPECT_EQ(SpeechPieces(QString::fromUtf8(GetParam().text), GetParam().longest), want);
}

INSTANTIATE_TEST_SUITE_P(Speech, PiecesTest, ::testing::ValuesIn(kPieces), CaseName());

// Checks what must hold for any cut, not where each one falls: no piece over 200 when no limit is
// given, no blank at either end, and no text lost.
TEST(SpeechPiecesTest, ALongStoryIsReadWholeInShortPieces) {
    // Lines broken mid-sentence, sentences of every length up to well past a piece.
    QString story;
    for (int i = 0; story.size() < 32000; ++i) {
        story += QStringLiteral("Line %1 tells of the DOG").arg(i);
        // Each repeat adds 12 characters, so lines run from about 23 characters to nearly 500 and
        // the longest must be cut inside the sentence.
        for (int j = 0; j < i % 40; ++j) story += QStringLiteral(" and the cat");
        story += i % 3 == 0 ? QStringLiteral(".\r\n") : QStringLiteral("\n");
    }
    std::vector<QString> pieces = SpeechPieces(story);
    // About 32000 characters at no more than 200 each need some 160 pieces, so 100 is a loose
    // floor. It also keeps the loop below from passing on an empty result.
    ASSERT_GT(pieces.size(), 100u);
    for (const QString& piece : pieces) {
        EXPECT_LE(piece.size(), 200) << piece.toStdString();
        EXPECT_FALSE(piece.startsWith(u' ') || piece.endsWith(u' ')) << piece.toStdString();
    }
    QStringList joined(pieces.begin(), pieces.end());
    // simplified() trims the story and turns each run of white space, breaks included, into one
    // blank. Equality then shows that no word was lost, doubled or moved.
    EXPECT_EQ(joined.join(u' '), story.simplified());
}

// A voice that speaks each piece at once and ends it when the test says so.
struct FakeVoice final : TVoice {
    bool Alive() const override { return true; }
    void Say(const QString& text) override {
        said.push_back(text);
        // Fired from inside Say, so the reading gets this news before its own call to Say has
        // returned.
        events.Speaking();
    }
    // Only counts and fires nothing, which lets a test send the engine's late news by hand.
    void Stop() override { ++stops; }
    bool InError() const override { return false; }
    bool PlaybackError() const override { return false; }
    TVoiceEvents events;
    std::vector<QString> said;
    int stops = 0;
};

class ReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSpeechSeam({[this](TVoiceEvents events) -> std::unique_ptr<TVoice> {
            auto made = std::make_unique<FakeVoice>();
            // The events must be in place before the voice is handed over, because Say uses them
            // at once.
            made->events = std::move(events);
            // Ownership goes to the caller with the return; this plain pointer is only for
            // looking, and follows the latest voice made.
            voice = made.get();
            return made;
        }});
    }
    // The lambda holds this fixture, so it must not stay in the seam once the test is over.
    void TearDown() override { SetSpeechSeam({}); }
    // Returns the fault met at the start, empty when there is none. The fault a reading ends with
    // goes to ended instead, and is empty when the story was read to its end.
    std::string Start(const char* story) {
        return StartSpeaking(story, [this](const std::string& fault) { ended.push_back(fault); });
    }
    FakeVoice* voice = nullptr;
    std::vector<std::string> ended;
};

TEST_F(ReadingTest, EachPieceIsHandedOverAsThePieceBeforeEnds) {
    ASSERT_EQ(Start("One fish.\r\nTwo\r\nfish. Red fish."), "");
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->said, std::vector<QString>{"One fish."});
    voice->events.Ready();
    EXPECT_EQ(voice->said, (std::vector<QString>{"One fish.", "Two fish."}));
    EXPECT_TRUE(Speaking());
    // This Ready hands over the third piece; the next finds none left and ends the reading with an
    // empty fault.
    voice->events.Ready();
    voice->events.Ready();
    EXPECT_EQ(voice->said, (std::vector<QString>{"One fish.", "Two fish.", "Red fish."}));
    EXPECT_FALSE(Speaking());
    EXPECT_EQ(ended, std::vector<std::string>{""});
    voice->events.Ready(); // idle news after the end tells nothing more
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(ReadingTest, AStoppedReadingSaysNoMoreAndTellsNothing) {
    ASSERT_EQ(Start("One. Two. Three."), "");
    StopSpeaking();
    EXPECT_EQ(voice->stops, 1);
    EXPECT_FALSE(Speaking());
    // The engine's news of the stopped piece comes after the stop.
    voice->events.Ready();
    EXPECT_EQ(voice->said.size(), 1u);
    EXPECT_TRUE(ended.empty());
    // A new reading starts at its own first piece.
    ASSERT_EQ(Start("Four. Five."), "");
    // back() is right whether the old voice is kept, with "One." still first in its list, or a new
    // one is made.
    EXPECT_EQ(voice->said.back(), "Four.");
}

TEST_F(ReadingTest, AFailureEndsTheReadingWithItsMessage) {
    ASSERT_EQ(Start("One. Two."), "");
    // A failure with true is told as NoSoundDeviceMessage and drops the rest of the story: the
    // Ready below must not bring out "Two.".
    voice->events.Failed(true);
    EXPECT_FALSE(Speaking());
    EXPECT_EQ(ended, std::vector<std::string>{NoSoundDeviceMessage});
    voice->events.Ready();
    EXPECT_EQ(voice->said.size(), 1u);
}

// --- the flite engine's retry, over an engine of its own

struct RetryStep {
    // Wait lets no real time pass: it runs the call the retry has left, if there is one.
    enum { Say, Sound, FailPlayback, FailEngine, Stop, Wait } what;
};

struct RetryCase : NamedCase {
    std::vector<RetryStep> steps;
    std::vector<double> againAt; // the rates said again at, in order
    int told;                    // failures left to the reading
};

using S = RetryStep;
// A retry needs a playback failure after the piece has sounded. In the row of four tries the piece
// fails five times: the first four are each answered at the next rate in the list, and the fifth
// is told. A new Say starts the list over, which is why the last row has 0.01 twice.
const RetryCase kRetries[] = {
    {{"FailedAfterItSoundedIsSaidAgain"}, {{S::Say}, {S::Sound}, {S::FailPlayback}, {S::Wait}}, {0.01}, 0},
    {{"NoSoundDeviceIsNotTriedAgain"}, {{S::Say}, {S::FailPlayback}, {S::Wait}}, {}, 1},
    {{"AnEngineFaultIsNotTriedAgain"}, {{S::Say}, {S::Sound}, {S::FailEngine}, {S::Wait}}, {}, 1},
    {{"FourTriesThenTheFailureIsTold"},
     {{S::Say},
      {S::Sound},
      {S::FailPlayback},
      {S::Wait},
      {S::Sound},
      {S::FailPlayback},
      {S::Wait},
      {S::Sound},
      {S::FailPlayback},
      {S::Wait},
      {S::Sound},
      {S::FailPlayback},
      {S::Wait},
      {S::Sound},
      {S::FailPlayback},
      {S::Wait}},
     {0.01, -0.01, 0.02, -0.02},
     1},
    {{"StoppedWhileWaitingIsNotSaidAgain"},
     {{S::Say}, {S::Sound}, {S::FailPlayback}, {S::Stop}, {S::Wait}},
     {},
     0},
    {{"ANewPieceHasItsOwnTries"},
     {{S::Say}, {S::Sound}, {S::FailPlayback}, {S::Wait}, {S::Say}, {S::Sound}, {S::FailPlayback}, {S::Wait}},
     {0.01, 0.01},
     0},
};

class FliteRetryTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(FliteRetryTest, SaysAFailedPieceAgainOnlyWhereItSounded) {
    std::vector<double> again;
    std::optional<std::function<void()>> pending;
    int waited = 0;
    // Declared after the locals its lambdas refer to, so it is destroyed before them.
    TFliteRetry retry(TFliteRetry::TEngine{
        [&](double rate) { again.push_back(rate); },
        [&](int ms, std::function<void()> call) {
            waited = ms;
            pending = std::move(call);
        },
    });
    int told = 0;
    for (const RetryStep& step : GetParam().steps) {
        switch (step.what) {
        case S::Say:
            retry.Began();
            break;
        case S::Sound:
            retry.Sounded();
            break;
        case S::FailPlayback:
            // True means the retry has taken the failure on itself; false leaves it to the reading
            // and counts as told.
            told += retry.TakeFailure(true) ? 0 : 1;
            break;
        case S::FailEngine:
            told += retry.TakeFailure(false) ? 0 : 1;
            break;
        case S::Stop:
            retry.Stopped();
            break;
        case S::Wait:
            // Having nothing to run is a proper outcome where the failure was told. A call left
            // before a Stop is still run here, and must then say nothing.
            if (pending) {
                // Moved out and cleared before it runs, so a new wait asked for during the call is
                // neither wiped nor written over the function being run.
                auto call = std::move(*pending);
                pending.reset();
                call();
                EXPECT_FALSE(retry.Waiting());
            }
            break;
        }
    }
    EXPECT_EQ(again, GetParam().againAt);
    EXPECT_EQ(told, GetParam().told);
    // A row that asks for no wait leaves waited at 0, so the delay is checked only where something
    // was said again.
    if (!again.empty()) {
        EXPECT_EQ(waited, TFliteRetry::kAfterMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Speech, FliteRetryTest, ::testing::ValuesIn(kRetries), CaseName());

} // namespace

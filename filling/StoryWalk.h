#pragma once
// One walk of a story, as a play makes it: the text between star-words copied into output lines,
// each star-word read, every finished line handed on. The play, the count of an asked play's
// questions and the replay after "&Back" all take these steps, so they cannot disagree on where
// the star-words are.

#include "filling/StoryScanner.h"
#include "runtime/ShortString.h"

#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

// Where a walk stands between its steps: the filler's state, kept by whoever walks. The main
// window's is its own filler variables; a walk with nowhere of its own keeps a TWalkState.
struct TWalkPlace {
    std::uint16_t& LineNo; // the story line being read, from 1
    unsigned& CharPos;     // the next character of that line, from 1
    ShortString& OutLine;  // the output line being built
    bool& StoryDone;       // the reading has gone past the story's last line
    bool& OpenStarAtEnd;   // the story ended inside a star-word, which still wants its word
};

// A place of its own, at the start of a story.
struct TWalkState {
    std::uint16_t LineNo = 1;
    unsigned CharPos = 1;
    ShortString OutLine;
    bool StoryDone = false;
    bool OpenStarAtEnd = false;

    TWalkPlace Place() { return {LineNo, CharPos, OutLine, StoryDone, OpenStarAtEnd}; }
};

// The steps of a walk over a story's Text, which gives the story and takes the finished lines:
//   int LineCount() const;               the story's lines, asked only as the reading passes a
//                                        line's end
//   ShortString LineAt(int index) const; a line as the fill reads it (its first 255 characters),
//                                        from 0; empty at or past the count
//   void HandOn(std::string_view line);  each finished output line, in order
// The text is a parameter of the walk rather than a table of hooks: the play builds a walk for
// every scan, and calls into its text are then plain calls the compiler can see through.
template <class Text> class TStoryWalk {
public:
    TStoryWalk(TWalkPlace place, Text text) : m_place(place), m_text(std::move(text)) {}

    // Copies the story into the output line up to the next star, handing on every line it
    // finishes: true with CharPos on the star; false when the story ended first, StoryDone set
    // and the last line handed on.
    bool CopyToStarWord();
    // Reads the star-word whose star stands at CharPos (where CopyToStarWord stopped), and goes
    // past it. A line end that closes it leaves the output line open for the next line's text;
    // the story's end sets StoryDone and OpenStarAtEnd.
    TStarWord ReadStarWord();
    // One scan of the play: the next star-word, read; nothing once the story is done without one.
    std::optional<ShortString> Step();

    // The word for the star-word just read, after the text before it.
    void Fill(std::string_view word) { AppendFilledWord(m_place.OutLine, word); }
    // The word for the star-word the story's end cut open; the last line is then handed on.
    void CloseOpenStar(std::string_view word);

private:
    TWalkPlace m_place;
    Text m_text;
    // The line being read. The story does not change during a walk, so a line is fetched once.
    ShortString m_line;
    int m_lineHeld = -1; // the LineNo m_line holds, -1 for none

    void FetchLine();
    void FinishLine();
};

// The lines a function gives, lineCount of them (asked for only below the count), the finished
// lines to lineOut or, without it, nowhere (a count).
class TFunctionText {
public:
    using TLineAt = std::function<ShortString(int)>;
    using TLineOut = std::function<void(std::string_view)>;

    TFunctionText(int lineCount, TLineAt lineAt, TLineOut lineOut = {});

    int LineCount() const { return m_lineCount; }
    ShortString LineAt(int index) const;
    void HandOn(std::string_view line);

private:
    int m_lineCount;
    TLineAt m_lineAt;
    TLineOut m_lineOut;
};
using TFunctionWalk = TStoryWalk<TFunctionText>;

template <class Text> void TStoryWalk<Text>::FetchLine() {
    if (m_place.LineNo == m_lineHeld) return;
    m_lineHeld = m_place.LineNo;
    // The line given is made right where the walk keeps it, not copied there after: a line is
    // copied once on its way from the story, as the play always copied it. A ShortString holds
    // nothing to free, so the old one needs no ending first.
    static_assert(std::is_trivially_destructible_v<ShortString>);
    ::new (static_cast<void*>(&m_line)) ShortString(m_text.LineAt(m_place.LineNo - 1));
}

template <class Text> void TStoryWalk<Text>::FinishLine() {
    m_text.HandOn(m_place.OutLine.view());
    m_place.OutLine.clear();
}

template <class Text> bool TStoryWalk<Text>::CopyToStarWord() {
    TWalkPlace& at = m_place;
    FetchLine();
    for (;;) {
        TCopyStop stop = CopyToStar(m_line.view(), at.CharPos, at.OutLine);
        at.CharPos = stop.CharPos;
        if (stop.AtStar) return true;
        FinishLine();
        ++at.LineNo;
        at.CharPos = 1;
        if (at.LineNo > m_text.LineCount()) {
            at.StoryDone = true;
            return false;
        }
        FetchLine();
    }
}

template <class Text> TStarWord TStoryWalk<Text>::ReadStarWord() {
    TWalkPlace& at = m_place;
    FetchLine();
    TStarWord word = ReadStarWordAt(m_line.view(), at.CharPos);
    at.CharPos = word.CharPos;
    if (word.ClosedByLineEnd) {
        // The output line stays open: the next line's text continues it.
        ++at.LineNo;
        at.CharPos = 1;
        if (at.LineNo > m_text.LineCount()) {
            at.StoryDone = true;
            at.OpenStarAtEnd = true;
        }
    }
    return word;
}

template <class Text> std::optional<ShortString> TStoryWalk<Text>::Step() {
    if (!CopyToStarWord()) return std::nullopt;
    return ReadStarWord().Text;
}

template <class Text> void TStoryWalk<Text>::CloseOpenStar(std::string_view word) {
    Fill(word);
    FinishLine();
    m_place.OpenStarAtEnd = false;
}

// Made once, in StoryWalk.cpp.
extern template class TStoryWalk<TFunctionText>;

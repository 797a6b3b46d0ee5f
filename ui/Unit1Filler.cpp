// The story filler: copies the story in Memo1 into output lines in Memo2, one star-word at a time,
// each filled with a word of its type; then shows the filled story.

#include "controls/Screens.h"
#include "filling/AskedPlay.h"
#include "filling/StoryScanner.h"
#include "filling/StoryWalk.h"
#include "runtime/RunTime.h"
#include "store/WordStore.h"
#include "ui/Unit1.h"

#include <algorithm>
#include <optional>

// The filler's walk: the story box's lines as it displays them, each finished line added to
// Memo2. A scan builds one for its star-word, and its calls go straight to the boxes' lines.
struct TMemoText {
    const TMemoLines& Story;
    TMemoLines& Output;

    int LineCount() const { return Story.Count(); }
    ShortString LineAt(int index) const { return Story.Get(index); }
    void HandOn(std::string_view line) { Output.Add(line); }
};

class TMemoWalk : public TStoryWalk<TMemoText> {
public:
    explicit TMemoWalk(TForm1& form)
        : TStoryWalk({LineNo, CharPos, OutLine, StoryDone, OpenStarAtEnd},
                     {form.Memo1->Lines(), form.Memo2->Lines()}) {}
};

void TForm1::ScanStory() {
    TMemoWalk walk(*this);
    if (walk.CopyToStarWord()) ReadStarWord(walk);
}

void TForm1::ReadStarWord(TMemoWalk& walk) {
    Label2->SetCaption(walk.ReadStarWord().Text.view());
}

int TForm1::TypePosition(std::string_view starWord, ShortString* lookup) const {
    if (ComboBox1->Items().Count() == 0) return -1;
    ShortString lowered;
    ShortString& type = lookup ? *lookup : lowered;
    type = LowerLetters(starWord);
    return FindType(*ComboBox1, type.view());
}

void TForm1::PickWord() {
    ShortString word = "UNKNOWN";
    int position = TypePosition(Label2->Caption().view(), &LookupType);
    // The list is emptied and loaded as one change: a word file that fails the probe, or cannot
    // be read after all, leaves it empty.
    if (position >= 0 && LoadWords(*ListBox1, position, TUnreadFile::EmptiesList)) {
        const TItemModel& items = ListBox1->Items();
        // One draw among the usable words: the same chances as drawing again after a blank.
        // The list is put in order only when someone looks at it.
        int usable = items.UsableCount();
        if (usable > 0) word = items.UsableAt(rtl::Random(usable));
    }
    Edit1->SetText(word.view());
}

void TForm1::AppendWord() {
    AppendFilledWord(OutLine, Edit1->Text().view());
}

void TForm1::Button2Click(TObject*) {
    if (AskForWords)
        AskedStep();
    else
        DrawnStep();
}

void TForm1::DrawnStep() {
    PickWord();
    // A blank item drawn: nothing changes, and the next step draws again.
    if (!HasNonBlank(Edit1->Text().view())) return;
    AppendWord();
    ScanStory();
    Edit1->Clear();
    if (!StoryDone) return;
    if (OpenStarAtEnd) {
        // The last star-word ran into the story's end: it is filled as one the line end closed,
        // and the text gathered for the last line is kept.
        PickWord();
        CloseOpenStar();
    }
    ShowFilledStory();
}

void TForm1::AskedStep() {
    try {
        ShortString typed = Edit1->Text();
        bool drawn = !HasNonBlank(typed.view());
        // A question gone back over that had a drawn word keeps it for an empty entry.
        bool before = m_question < static_cast<int>(m_asked.size());
        if (drawn && before && m_asked[m_question].Drawn) Edit1->SetText(m_asked[m_question].Word.view());
        // The word the player typed fills the star-word; an empty or blank entry draws one, and
        // as the player is asked once a star-word, a blank item drawn is drawn again at once.
        while (!HasNonBlank(Edit1->Text().view())) PickWord();
        TAskedWord answer{typed, Edit1->Text(), drawn};
        // The word goes after a blank at the output line's end, as far as the line holds it.
        std::string collected = Memo2->Text();
        answer.Line = static_cast<int>(std::count(collected.begin(), collected.end(), '\n'));
        answer.Start = static_cast<int>(OutLine.size()) + 1;
        int end = std::min<int>(answer.Start + static_cast<int>(NormaliseWord(answer.Word.view()).size()),
                                static_cast<int>(ShortString::MaxLength));
        answer.Length = std::max(0, end - answer.Start);
        if (OpenStarAtEnd) {
            // The word for the star-word that ran into the story's end closes the last line.
            CloseOpenStar();
        } else {
            AppendWord();
            ScanStory();
            Edit1->Clear();
        }
        if (before)
            m_asked[m_question] = answer;
        else
            m_asked.push_back(answer);
        ++m_question;
        // A star-word that ran into the story's end is asked for like any other.
        if (!StoryDone || OpenStarAtEnd) {
            AskForWord();
        } else {
            HideAskingControls();
            ShowFilledStory();
            MarkAnswers();
        }
    } catch (...) {
        // A failed step ends an asked play as it ends any play: the story stays hidden.
        using enum TScreenChange;
        ApplyScreen({
            {{Label2, Edit1, Button2}, Hide},
        });
        HideAskingControls();
        throw;
    }
}

void TForm1::BackClick(TObject*) {
    if (!AskForWords || !Button2->Visible() || m_question == 0) return;
    // The entry as it stands is this question's answer when the players come back to it.
    if (m_question < static_cast<int>(m_asked.size()))
        m_asked[m_question].Typed = Edit1->Text();
    else
        m_asked.push_back({Edit1->Text(), {}, false});
    ReplayTo(m_question - 1);
}

void TForm1::MarkAnswers() {
    for (int i = 0; i < static_cast<int>(m_asked.size()); ++i) {
        const TAskedWord& answer = m_asked[i];
        std::string player = PlayerFor(m_players, i + 1);
        std::string tooltip = player;
        if (answer.Drawn) tooltip = player.empty() ? "Drawn" : "Drawn for " + player;
        Memo1->MarkRange(answer.Line, answer.Start, answer.Length,
                         answer.Drawn ? TMarkKind::Drawn : TMarkKind::Typed, tooltip);
    }
    Memo1->SetAccessibleName(
        "Filled story",
        "The story as played, read-only: the words typed underlined, the words drawn in italics");
}

void TForm1::CloseOpenStar() {
    TMemoWalk(*this).CloseOpenStar(Edit1->Text().view());
    Edit1->Clear();
}

void TForm1::ReplayTo(int question) {
    using enum TScreenChange;
    // Nothing is drawn: each question before this one gets the word it had, so the story so far
    // is exactly the one the answers make, walked as the play walked it.
    ResetFiller();
    ApplyScreen({
        {{Memo2}, Empty},
    });
    TMemoWalk walk(*this);
    std::optional<ShortString> starWord = walk.Step();
    for (int i = 0; i < question; ++i) {
        walk.Fill(m_asked[i].Word.view());
        if (auto next = walk.Step()) starWord = next;
    }
    if (starWord) Label2->SetCaption(starWord->view());
    m_question = question;
    AskForWord();
}

void TForm1::ShowFilledStory() {
    using enum TScreenChange;
    ShortString title = StoryTitle();
    ApplyScreen({
        {{Label1}, Caption, title.view()},
        {{Label2, Edit1, Button2}, Hide},
        {{Memo1}, ReadOnly},
    });
    // Memo2 is as wide as Memo1, so its lines show in Memo1 just as they were collected.
    Memo1->SetText(Memo2->Text());
    Memo1->SetAccessibleName("Filled story", "The story as played, read-only");
    Memo1->Show();
    // The keyboard goes into the story, so Ctrl+A, Ctrl+C copy it as they are.
    Memo1->SetFocus();
    OfferFilledStory();
}

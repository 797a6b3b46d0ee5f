// The story filler: copies the story in Memo1 into output lines in Memo2, one star-word at a time,
// each filled with a word of its type; then shows the filled story.

#include "filling/StoryScanner.h"
#include "platform/RunTime.h"
#include "platform/Screens.h"
#include "store/WordStore.h"
#include "ui/Unit1.h"

void TForm1::ScanStory() {
    TMemoLines& lines = Memo1->Lines();
    // The story does not change during a scan, so a line is fetched once, not once per character.
    ShortString line = lines.Get(LineNo - 1);
    for (;;) {
        TCopyStop stop = CopyToStar(line.view(), CharPos, OutLine);
        CharPos = stop.CharPos;
        if (stop.AtStar) {
            ReadStarWord(line.view());
            return;
        }
        Memo2->Lines().Add(OutLine.view());
        OutLine.clear();
        ++LineNo;
        CharPos = 1;
        if (LineNo > lines.Count()) {
            StoryDone = true;
            return;
        }
        line = lines.Get(LineNo - 1);
    }
}

void TForm1::ReadStarWord(std::string_view line) {
    TStarWord word = ReadStarWordAt(line, CharPos);
    CharPos = word.CharPos;
    if (word.ClosedByLineEnd) {
        // The output line stays open: the next line's text continues it.
        ++LineNo;
        CharPos = 1;
        if (LineNo > Memo1->Lines().Count()) {
            StoryDone = true;
            OpenStarAtEnd = true;
        }
    }
    Label2->SetCaption(word.Text.view());
}

// The word file's probe and load, and the steps under them, are put in place of their calls here:
// each return through a caller that was entered before a system call is a return the processor
// mispredicts, a dozen of them per star-word otherwise.
__attribute__((flatten)) void TForm1::PickWord() {
    ShortString word = "UNKNOWN";
    if (ComboBox1->Items().Count() > 0) {
        LookupType = LowerLetters(Label2->Caption().view());
        int position = FindType(*ComboBox1, LookupType.view());
        // The list is emptied and loaded as one change: a word file that fails the probe, or
        // cannot be read after all, leaves it empty.
        if (position >= 0 && LoadWords(*ListBox1, position, TUnreadFile::EmptiesList)) {
            const TItemModel& items = ListBox1->Items();
            // One draw among the usable words: the same chances as drawing again after a blank.
            // The list is put in order only when someone looks at it.
            int usable = items.UsableCount();
            if (usable > 0) word = items.UsableAt(rtl::Random(usable));
        }
    }
    Edit1->SetText(word.view());
}

void TForm1::AppendWord() {
    AppendFilledWord(OutLine, Edit1->Text().view());
}

void TForm1::Button2Click(TObject*) {
    if (!AskForWords) {
        FillStep();
        return;
    }
    try {
        FillStep();
    } catch (...) {
        // A failed step ends an asked play as it ends any play: the story stays hidden.
        using enum TScreenChange;
        ApplyScreen({
            {{Label2, Edit1, Button2}, Hide},
        });
        throw;
    }
}

void TForm1::FillStep() {
    // Asked, the word the player typed fills the star-word; an empty or blank entry draws one.
    if (!AskForWords || !HasNonBlank(Edit1->Text().view())) {
        PickWord();
        // The player is asked once a star-word: a blank item drawn is drawn again at once.
        while (AskForWords && !HasNonBlank(Edit1->Text().view())) PickWord();
    }
    if (!HasNonBlank(Edit1->Text().view())) return;
    if (OpenStarAtEnd) {
        // Asked only: the word for the star-word that ran into the story's end.
        CloseOpenStar();
        ShowFilledStory();
        return;
    }
    AppendWord();
    ScanStory();
    Edit1->Clear();
    if (!StoryDone) {
        if (AskForWords) AskForWord();
        return;
    }
    if (OpenStarAtEnd) {
        // The last star-word ran into the story's end: it is filled as one the line end closed,
        // and the text gathered for the last line is kept.
        if (AskForWords) {
            AskForWord();
            return;
        }
        PickWord();
        CloseOpenStar();
    }
    ShowFilledStory();
}

void TForm1::CloseOpenStar() {
    AppendWord();
    Memo2->Lines().Add(OutLine.view());
    OutLine.clear();
    Edit1->Clear();
    OpenStarAtEnd = false;
}

void TForm1::ShowFilledStory() {
    using enum TScreenChange;
    ShortString title = "Quazzle " + CurrentStory;
    ApplyScreen({
        {{Label1}, Caption, title.view()},
        {{Label2, Edit1, Button2}, Hide},
        {{Memo1}, ReadOnly},
    });
    // Memo2 is as wide as Memo1, so its lines show in Memo1 just as they were collected.
    Memo1->SetText(Memo2->Text());
    Memo1->SetAccessibleName("Filled story", "The story as played, read-only");
    Memo1->Show();
    OfferFilledStory();
}

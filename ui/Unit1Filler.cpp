// The story filler: copies the story in Memo1 into output lines in Memo2, one star-word at a time.

#include "platform/RunTime.h"
#include "store/LineFile.h"
#include "store/WordStore.h"
#include "ui/Unit1.h"

#include <vector>

namespace {

const char* const kUnknown = "UNKNOWN";

ShortString Normalise(std::string_view text) {
    return UpperLetters(TrimLower(text).view());
}

} // namespace

void TForm1::ScanStory() {
    TMemoLines& lines = Memo1->Lines();
    // The story does not change during a scan, so a line is fetched once, not once per character.
    ShortString line = lines.Get(LineNo - 1);
    for (;;) {
        if (CharPos > line.size()) {
            Memo2->Lines().Add(OutLine.view());
            OutLine.clear();
            ++LineNo;
            CharPos = 1;
            if (LineNo > lines.Count()) {
                StoryDone = true;
                return;
            }
            line = lines.Get(LineNo - 1);
            continue;
        }
        char c = line[CharPos - 1];
        if (c == '*') {
            ReadStarWord();
            return;
        }
        OutLine.push_back(c);
        ++CharPos;
    }
}

void TForm1::ReadStarWord() {
    TMemoLines& lines = Memo1->Lines();
    ShortString line = lines.Get(LineNo - 1);
    ShortString text;
    for (;;) {
        ++CharPos;
        if (CharPos > line.size()) {
            // The line end closes the star-word; the output line stays open for the next line.
            ++LineNo;
            CharPos = 1;
            if (LineNo > lines.Count()) {
                StoryDone = true;
                OpenStarAtEnd = true;
            }
            Label2->SetCaption(Normalise(text.view()).view());
            return;
        }
        char c = line[CharPos - 1];
        if (c == '*') {
            Label2->SetCaption(Normalise(text.view()).view());
            ++CharPos;
            return;
        }
        text.push_back(c);
    }
}

void TForm1::PickWord() {
    ShortString word = kUnknown;
    if (ComboBox1->Items().Count() > 0) {
        LookupType = LowerLetters(Label2->Caption().view());
        int position = FindType(*ComboBox1, LookupType.view());
        if (position >= 0) {
            ListBox1->Items().Clear();
            std::string fileName = WordFileName(position);
            if (ProbeFile(fileName)) {
                LoadLineFile(ListBox1->Items(), fileName);
                const TItemModel& items = ListBox1->Items();
                // One draw among the usable words: the same chances as drawing again after a blank.
                std::vector<int> usable;
                usable.reserve(static_cast<std::size_t>(items.Count()));
                for (int i = 0, n = items.Count(); i < n; ++i)
                    if (HasNonBlank(items.Raw(i))) usable.push_back(i);
                if (!usable.empty()) {
                    int pick = rtl::Random(static_cast<int>(usable.size()));
                    word = items.Get(usable[static_cast<std::size_t>(pick)]);
                }
            }
        }
    }
    Edit1->SetText(word.view());
}

void TForm1::AppendWord() {
    ShortString word = Normalise(Edit1->Text().view());
    OutLine = OutLine + " " + word.view() + " ";
}

void TForm1::Button2Click(TObject*) {
    PickWord();
    if (TrimLower(Edit1->Text().view()).empty()) return;
    AppendWord();
    ScanStory();
    Edit1->Clear();
    if (!StoryDone) return;
    if (OpenStarAtEnd) {
        // The last star-word ran into the story's end: it is filled as one the line end closed,
        // and the text gathered for the last line is kept.
        PickWord();
        AppendWord();
        Memo2->Lines().Add(OutLine.view());
        OutLine.clear();
        Edit1->Clear();
        OpenStarAtEnd = false;
    }
    ShowFilledStory();
}

void TForm1::ShowFilledStory() {
    Label1->SetCaption(("Quazzle " + CurrentStory).view());
    Button2->Hide();
    Label2->Hide();
    Edit1->Hide();
    Memo1->SetReadOnly(true);
    // Memo2 is as wide as Memo1, so its lines show in Memo1 just as they were collected.
    Memo1->SetText(Memo2->Text());
    Memo1->Show();
}

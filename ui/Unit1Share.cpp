// The finished story on the result screen: read aloud, printed, saved as a PDF file. The designed
// screens stay as they are: the commands live in the story box's context menu and Ctrl+P, and
// only in asking mode do two buttons show, where the editor's buttons stand on its screen.

#include "controls/Dialogs.h"
#include "controls/PagePainter.h"
#include "controls/Screens.h"
#include "controls/Speech.h"
#include "controls/StoryOffer.h"
#include "runtime/DocumentPaths.h"
#include "runtime/RunTime.h"
#include "store/WordStore.h"
#include "ui/Unit1.h"

#include <algorithm>

namespace {

ShortString StoryTitle() {
    return "Quazzle " + CurrentStory;
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && LowerLetters(text.substr(text.size() - end.size())) == end;
}

} // namespace

namespace {

// The files Quazzle keeps in its working folder: the stories, the type file and the word files.
bool IsKeptName(const std::string& name) {
    ShortString lower = LowerLetters(name);
    std::string_view rest = lower.view();
    bool wordFile = rest.starts_with("wordlist.") && rest.size() > 9 &&
                    std::all_of(rest.begin() + 9, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    return lower == TypeFileName || wordFile || EndsWithNoCase(name, ".dat");
}

std::string Refusal(const std::string& kept) {
    return kept + " is one of Quazzle's own files: choose another name";
}

} // namespace

std::string RefusedStoryFileName(const std::string& path) {
    std::string name = NameInWorkingFolder(path);
    if (!name.empty() && IsKeptName(name)) return Refusal(name);
    // Another name of a kept file (a hard link, here or anywhere on its disk) is that file: a
    // write that goes in place through it would land in the story or the list.
    rtl::TFileIdentity target;
    if (!rtl::IdentityOf(path, target)) return {};
    std::string kept;
    rtl::TSearchRec rec;
    for (int r = rtl::FindFirst("*", rtl::faAnyFile, rec); r == 0 && kept.empty(); r = rtl::FindNext(rec)) {
        rtl::TFileIdentity identity;
        if (IsKeptName(rec.Name) && rtl::IdentityOf(rec.Name, identity) && identity == target)
            kept = rec.Name;
    }
    rtl::FindClose(rec);
    return kept.empty() ? std::string() : Refusal(kept);
}

void TForm1::OfferFilledStory() {
    OfferActions(
        *Memo1,
        [this] {
            return std::vector<TMemoAction>{
                {Speaking() ? "Stop Reading" : "Read Aloud", "", [this] { ReadAloudClick(Memo1); }},
                {"Print...", "Ctrl+P", [this] { PrintClick(Memo1); }},
                {"Save as PDF...", "", [this] { SaveAsPdfClick(Memo1); }},
            };
        },
        [this] { LeaveFilledStory(); });
    if (!AskForWords) return;
    if (!ReadAloudButton) {
        ReadAloudButton = Add<TButton>();
        PrintButton = Add<TButton>();
        // Where "&Save Story" and "&Cancel edit" stand on the editor's screen, and as large: on
        // the result screen that place is free.
        ReadAloudButton->ApplyDesign({ReadAloudButton, 433, 39, 89, 33, "", false, 14});
        PrintButton->ApplyDesign({PrintButton, 529, 39, 89, 33, "&Print...", false, 15});
        ReadAloudButton->OnClick = [this](TObject* s) { ReadAloudClick(s); };
        PrintButton->OnClick = [this](TObject* s) { PrintClick(s); };
    }
    bool made = !ReadAloudButton->Visible() && ReadAloudButton->Caption().empty();
    using enum TScreenChange;
    ApplyScreen({
        {{ReadAloudButton, PrintButton}, Show},
    });
    if (made) {
        // Whole inside their frames with the stand-in fonts, the longer caption of the two too.
        ReadAloudButton->SetCaption("&Stop Reading");
        for (TButton* button : {ReadAloudButton, PrintButton}) button->CondenseToFit();
    }
    ShowReadingState();
}

void TForm1::LeaveFilledStory() {
    StopSpeaking();
    if (!ReadAloudButton) return;
    using enum TScreenChange;
    ApplyScreen({
        {{ReadAloudButton, PrintButton}, Hide},
    });
    ShowReadingState();
}

void TForm1::ShowReadingState() {
    if (ReadAloudButton) ReadAloudButton->SetCaption(Speaking() ? "&Stop Reading" : "&Read Aloud");
}

void TForm1::ReadAloudClick(TObject*) {
    if (Speaking()) {
        StopSpeaking();
        ShowReadingState();
        return;
    }
    std::string fault = StartSpeaking(Memo1->Text(), [this](const std::string& ended) {
        ShowReadingState();
        if (!ended.empty()) ShowMessage(ended);
    });
    ShowReadingState();
    if (!fault.empty()) ShowMessage(fault);
}

namespace {

// A file the program keeps in its working folder is never written over by a PDF: said, and false.
bool MayWritePdf(const std::string& name) {
    std::string refused = RefusedStoryFileName(name);
    if (!refused.empty()) ShowMessage(refused);
    return refused.empty();
}

} // namespace

void TForm1::PrintClick(TObject*) {
    PrintWithHeading(*Memo1, StoryTitle().view(), *Label1, MayWritePdf);
}

void TForm1::SaveAsPdfClick(TObject*) {
    std::optional<std::string> name = AskSaveFileName(
        {"Save as PDF", DocumentsFolder() + "/" + CurrentStory.str() + ".pdf", "PDF files (*.pdf)"});
    if (!name || !MayWritePdf(*name)) return;
    rtl::WriteWholeFile(*name, PrintedPdf(*Memo1, StoryTitle().view(), *Label1));
}

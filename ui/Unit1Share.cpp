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
#include "store/KeptFiles.h"
#include "ui/Unit1.h"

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
    if (!ReadAloudButton) MakeResultButtons();
    using enum TScreenChange;
    ApplyScreen({
        {{ReadAloudButton, PrintButton}, Show},
    });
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

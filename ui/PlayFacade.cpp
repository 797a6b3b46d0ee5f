/*
 * Plays a story without a user, by filling the forms' controls, running their click handlers
 * through the application's Dispatch and reading the outcome from the same controls. After a
 * start, the caller gives an Answer while WaitsForAnswer holds. Once Finished holds, the filled
 * story can be read as text or PDF.
 */
#include "ui/PlayFacade.h"

#include "controls/Application.h"
#include "controls/PagePainter.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

void TPlayFacade::SetAsking(bool ask, std::string_view players) {
    AskForWords = ask;
    Form1->PlayersEdit->SetText(players);
}

void TPlayFacade::ShowMainWindow() {
    Form1->Show();
}

void TPlayFacade::PlayRandomStory() {
    m_app.Dispatch([] { Form1->Playgame1Click(Form1->Playgame1); });
}

bool TPlayFacade::PlayStoryNamed(std::string_view name) {
    m_app.Dispatch([] { Form1->ChooseGame1Click(Form1->ChooseGame1); });
    // A chooser that is not open here counts as true, so false means only that its list lacked the
    // name.
    if (!Form2->Visible()) return true;
    int index = Form2->ListBox1->Items().IndexOf(name);
    if (index < 0) {
        Form2->Close();
        return false;
    }
    Form2->ListBox1->SetItemIndex(index);
    m_app.Dispatch([] { Form2->Button2Click(Form2->Button2); });
    return true;
}

bool TPlayFacade::WaitsForAnswer() const {
    return Form1->Button2->Visible();
}

std::string TPlayFacade::QuestionPrompt() const {
    return Form1->QuestionPrompt();
}

void TPlayFacade::Answer(std::string_view word) {
    Form1->Edit1->SetText(word);
    m_app.Dispatch([] { Form1->Button2->Click(); });
}

bool TPlayFacade::Finished() const {
    return Form1->Memo1->Visible() && Form1->Memo1->ReadOnly();
}

std::string TPlayFacade::FilledStory() const {
    return Form1->Memo1->Text();
}

std::string TPlayFacade::FilledStoryPdf() const {
    return PrintedPdf(*Form1->Memo1, StoryTitle().view(), *Form1->Label1);
}

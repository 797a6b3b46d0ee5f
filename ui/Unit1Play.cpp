// Story play: fills one stored story from its start to its end, inside the command that started it;
// "&Random Story".

#include "controls/Dialogs.h"
#include "controls/Screens.h"
#include "filling/AskedPlay.h"
#include "filling/Hints.h"
#include "runtime/RunTime.h"
#include "store/StoryStore.h"
#include "store/WordStore.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

void TForm1::PlayStory(const ShortString& fileName) {
    using enum TScreenChange;
    std::string_view name = fileName.view();
    CurrentStory = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
    ResetFiller();
    ApplyScreen({
        {{Memo1}, Hide},
        {{Memo2}, Empty},
    });
    ScanStory();
    if (StoryDone) {
        ApplyScreen({
            {{Label2, Edit1, Button2}, Hide},
        });
        ShowMessage("Problem with saved game");
        return;
    }
    if (AskForWords) {
        // Each fill step is the player's "&Next".
        m_asked.clear();
        m_question = 0;
        TMemoLines& lines = Memo1->Lines();
        m_questions = CountStarWords(lines.Count(), [&lines](int index) { return lines.Get(index); });
        m_players = SplitPlayers(PlayersEdit->Text().view());
        AskForWord();
        return;
    }
    // Never back to the message loop until the story is done.
    do {
        Button2->Click();
    } while (!StoryDone);
}

void TForm1::ResetFiller() {
    LineNo = 1;
    CharPos = 1;
    OutLine.clear();
    StoryDone = false;
    OpenStarAtEnd = false;
}

void TForm1::AskForWord() {
    using enum TScreenChange;
    Edit1->RefuseOutsideCodePage();
    ShortString starWord = Label2->Caption();
    int number = m_question + 1;
    std::string player = PlayerFor(m_players, number);
    // Two questions of one type in a row differ in their number.
    std::string progress = (player.empty() ? "Word " : player + ", word ") + Progress(number, m_questions);
    int position = TypePosition(starWord.view());
    std::vector<std::string> examples;
    if (position >= 0) examples = ExampleWords(WordFileName(position), 3);
    std::string hint = HintLine(starWord.view(), position >= 0, examples);
    ApplyScreen({
        {{Edit1}, Empty},
        {{ProgressLabel}, Caption, progress},
        {{HintLabel}, Caption, hint},
        {{Label2, Edit1, Button2, ProgressLabel, HintLabel}, Show},
        {{Edit1}, Focus},
    });
    // Back to the first question there is nothing before it.
    BackButton->SetVisible(m_question > 0);
    // The answer given before, where the players came back over this question.
    if (m_question < static_cast<int>(m_asked.size())) Edit1->SetText(m_asked[m_question].Typed.view());
    // A long type keeps to the band's part left of the entry.
    Label2->FitCaptionWithin(Edit1->Left() - Label2->Left() - 4, kWhiteBold);
    // What a screen reader reads for the entry: the star-word it wants, then where the play is.
    ShortString name("Word");
    if (!starWord.empty()) name = "Word for " + starWord;
    Edit1->SetAccessibleName(name.view(), progress + ". " + hint);
}

std::string TForm1::QuestionPrompt() const {
    ShortString starWord = Label2->Caption();
    int number = m_question + 1;
    std::string meaning(TypeMeaning(starWord.view()));
    if (TypePosition(starWord.view()) < 0) {
        if (!meaning.empty()) meaning += "; ";
        meaning += "not in the word list, an empty answer gives UNKNOWN";
    }
    return TerminalPrompt(PlayerFor(m_players, number), starWord.view(), number, m_questions, meaning);
}

void TForm1::StoryCommandScreen() {
    using enum TScreenChange;
    ApplyScreen({
        {{Label1}, Caption, "Quazzle"},
        {{helpmemo, Memo1, ComboBox1, Button1, Button4, Label5, Label3, Button8, Button3, ListBox1, Edit2,
          Button6, Button7, Label4},
         Hide},
    });
    // A play left while it asks ends here; without asking these three are never on the screen.
    if (AskForWords) {
        ApplyScreen({
            {{Label2, Edit1, Button2}, Hide},
        });
        HideAskingControls();
    }
}

void TForm1::Playgame1Click(TObject*) {
    StoryCommandScreen();
    const TItemModel& stories = Form2->ListBox1->Items();
    if (stories.Count() == 0) {
        ShowMessage("No stories currently");
        return;
    }
    // One story is played without a draw.
    ShortString name = stories.Count() == 1 ? stories.Get(0) : stories.Get(rtl::Random(stories.Count()));
    ShortString fileName = name + ".DAT";
    LoadStory(*Memo1, name);
    PlayStory(fileName);
}

// Story play: fills one stored story from its start to its end, inside the command that started it;
// "&Random Story".

#include "platform/Dialogs.h"
#include "platform/RunTime.h"
#include "platform/Screens.h"
#include "store/StoryStore.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

void TForm1::PlayStory(const ShortString& fileName) {
    using enum TScreenChange;
    std::string_view name = fileName.view();
    CurrentStory = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
    LineNo = 1;
    CharPos = 1;
    OutLine.clear();
    StoryDone = false;
    OpenStarAtEnd = false;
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
        AskForWord();
        return;
    }
    // Never back to the message loop until the story is done.
    do {
        Button2->Click();
    } while (!StoryDone);
}

void TForm1::AskForWord() {
    using enum TScreenChange;
    Edit1->RefuseOutsideCodePage();
    ApplyScreen({
        {{Edit1}, Empty},
        {{Label2, Edit1, Button2}, Show},
        {{Edit1}, Focus},
    });
    // What a screen reader reads for the entry: the star-word it wants.
    ShortString starWord = Label2->Caption();
    ShortString name("Word");
    if (!starWord.empty()) name = "Word for " + starWord;
    Edit1->SetAccessibleName(name.view());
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
    if (AskForWords)
        ApplyScreen({
            {{Label2, Edit1, Button2}, Hide},
        });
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

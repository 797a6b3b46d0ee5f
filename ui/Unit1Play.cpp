// Story play: fills one stored story from its start to its end, inside the command that started it.

#include "platform/Dialogs.h"
#include "platform/RunTime.h"
#include "store/StoryStore.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

void TForm1::PlayStory(const ShortString& fileName) {
    std::string_view name = fileName.view();
    CurrentStory = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
    Memo2->Clear();
    LineNo = 1;
    CharPos = 1;
    OutLine.clear();
    Memo1->Hide();
    StoryDone = false;
    OpenStarAtEnd = false;
    ScanStory();
    if (StoryDone) {
        Button2->Hide();
        Label2->Hide();
        Edit1->Hide();
        ShowMessage("Problem with saved game");
        return;
    }
    // Never back to the message loop until the story is done.
    do {
        Button2->Click();
    } while (!StoryDone);
}

void TForm1::Playgame1Click(TObject*) {
    ListBox1->Hide();
    Label4->Hide();
    Edit2->Hide();
    Label3->Hide();
    Button6->Hide();
    Button7->Hide();
    Button8->Hide();
    Button3->Hide();
    Label5->Hide();
    ComboBox1->Hide();
    Memo1->Hide();
    Button1->Hide();
    helpmemo->Hide();
    Button4->Hide();
    Label1->SetCaption("Quazzle");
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

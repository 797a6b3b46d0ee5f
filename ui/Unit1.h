#pragma once
// The main window: the only place where the user works. Its screens are made by showing,
// hiding, moving and re-captioning these controls; the controls also hold the program's data.

#include "controls/Forms.h"
#include "controls/Lists.h"
#include "controls/Memo.h"
#include "controls/Menus.h"

#include <cstdint>
#include <string>
#include <vector>

class TMemoWalk;

class TForm1 : public TForm {
public:
    TForm1();

    // Components, in the order the window declares them.
    TLabel* Label1;
    TMainMenu* MainMenu1;
    TMenuItem* File1;
    TMenuItem* Open1;
    TMenuItem* Open2;
    TMenuItem* Playgame1;
    TMemo* Memo1;
    TButton* Button1;
    TButton* Button2;
    TMenuItem* ChooseGame1;
    TEdit* Edit1;
    TLabel* Label2;
    TMenuItem* Exit1;
    TButton* Button4;
    TMemo* Memo2;
    TMenuItem* Help1;
    TMenuItem* WordList1;
    TComboBox* ComboBox1;
    TListBox* ListBox1;
    TButton* Button6;
    TButton* Button7;
    TButton* Button8;
    TEdit* Edit2;
    TLabel* Label3;
    TLabel* Label4;
    TButton* Button3;
    TMemo* helpmemo;
    TLabel* Label5;
    TMenuItem* Purchase1;
    // Asking mode only (--ask), apart from the designed layout: on the asking screen the question's
    // progress and turn ("Ann, word 3 of 19"), its hint and "&Back"; on the start screen the line
    // that says the players give the words, and the players' names, as --players gives them.
    TLabel* ProgressLabel;
    TLabel* HintLabel;
    TButton* BackButton;
    TLabel* StartLineLabel;
    TLabel* PlayersLabel;
    TEdit* PlayersEdit;

    // Window events.
    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);

    // Menu commands.
    void Open1Click(TObject* Sender);       // "&New"
    void Open2Click(TObject* Sender);       // "&Open"
    void Exit1Click(TObject* Sender);       // "&Exit"
    void WordList1Click(TObject* Sender);   // "&Word List"
    void Playgame1Click(TObject* Sender);   // "&Random Story"
    void ChooseGame1Click(TObject* Sender); // "&List of Stories"
    void Purchase1Click(TObject* Sender);   // "&Purchase"
    void Help1Click(TObject* Sender);       // "&Help"

    // Buttons and boxes.
    void Button1Click(TObject* Sender); // "&Save Story"
    void Button2Click(TObject* Sender); // "&Next": one fill step
    void Button4Click(TObject* Sender); // "&Cancel edit"
    void ComboBox1Click(TObject* Sender);
    void Button8Click(TObject* Sender); // "&New Word Type"
    void Button3Click(TObject* Sender); // "&Erase entire list"
    void Button6Click(TObject* Sender); // "&Add Word"
    void Button7Click(TObject* Sender); // "&Delete Word"
    void BackClick(TObject* Sender);    // "&Back": the question before, with its answer

    // The story filler.
    void ScanStory();
    // Reads the star-word the scan's walk has stopped on into Label2.
    void ReadStarWord(TMemoWalk& walk);
    void PickWord();
    void AppendWord();
    void ShowFilledStory();
    // Plays the story whose text Memo1 holds; fileName is its NAME.DAT.
    void PlayStory(const ShortString& fileName);
    // The question of an asked play as the terminal puts it ("Ann, NOUN (3 of 19) - a person,
    // place or thing: "), in the program's code page.
    std::string QuestionPrompt() const;

    // The finished story's own commands (ui/Unit1Share.cpp), on the result screen only: in the
    // story box's context menu, Ctrl+P, and in asking mode these two buttons, made at the first
    // asked result (MakeResultButtons).
    TButton* ReadAloudButton = nullptr; // "&Read Aloud" / "&Stop Reading"
    TButton* PrintButton = nullptr;     // "&Print..."
    void ReadAloudClick(TObject* Sender);
    void PrintClick(TObject* Sender);
    void SaveAsPdfClick(TObject* Sender);

private:
    // Every menu command, button and window event to its handler.
    void ConnectEvents();
    // Makes asking mode's controls but the result's buttons, laid out after the designed ones.
    void MakeAskingControls();
    // Makes the result's two buttons of asking mode from their rows; at the first asked result,
    // so that a window that never asks has none.
    void MakeResultButtons();
    // Offers the finished story's commands until the result screen is left.
    void OfferFilledStory();
    void LeaveFilledStory();
    void ShowReadingState();
    // The screen change of "&Random Story" and "&List of Stories", one column for both.
    void StoryCommandScreen();
    // The fill step of a play that draws every word: the step as the windows always made it.
    void DrawnStep();
    // The fill step of an asked play: the player's word, or a drawn one, then the next question
    // or the result; a step that fails ends the asked play.
    void AskedStep();
    // Fills the star-word that ran into the story's end with Edit1's word, closing the last line.
    void CloseOpenStar();
    // Asks the player for the word of the star-word in Label2.
    void AskForWord();
    // The filler's state as a play starts it.
    void ResetFiller();
    // Where the star-word's type stands in the type list, looked up in lower case (into lookup,
    // when given) with the case of A-Z ignored; -1 for none, and for an empty list.
    int TypePosition(std::string_view starWord, ShortString* lookup = nullptr) const;
    // The asked play again from its start up to `question` (from 0), each question before it
    // filled with the word it had, then that question asked.
    void ReplayTo(int question);
    // Shows on the result screen which words the players gave and which were drawn.
    void MarkAnswers();
    // Whether a menu command may go on: in the middle of an asked play only once the player says
    // to stop this story. The asking mode's own controls are hidden for the command's screen.
    bool MayLeaveAskedPlay();
    void HideAskingControls();
    // The start screen's line and the players' names, in asking mode.
    void ShowStartLine();

    // One question of the asked play, answered or gone back over.
    struct TAskedWord {
        ShortString Typed; // the entry as the player left it
        ShortString Word;  // the word that filled the star-word
        bool Drawn = false;
        // Where the word stands in the filled story: the output line, its first character, its length.
        int Line = 0, Start = 0, Length = 0;
    };
    std::vector<TAskedWord> m_asked;
    int m_question = 0;  // the question on the screen, from 0
    int m_questions = 0; // how many the story asks
    std::vector<std::string> m_players;
};

extern TForm1* Form1;

// The filler's state, for the whole run; every play starts it afresh.
extern std::uint16_t LineNo;   // the story line being read, from 1
extern unsigned CharPos;       // the next character of that line, from 1
extern ShortString OutLine;    // the output line being built
extern bool StoryDone;         // the reading has gone past the story's last line
extern ShortString LookupType; // the current star-word in lower case
// The story ended inside a star-word that had no closing star; it still wants its word.
extern bool OpenStarAtEnd;
// The name of the story being played.
extern ShortString CurrentStory;
// The title a story's screens show: "Quazzle " and the story's name.
ShortString StoryTitle(const ShortString& name);
// That of the story being played.
inline ShortString StoryTitle() {
    return StoryTitle(CurrentStory);
}
// 1 while the editor holds a new story, 0 for a stored one opened from the chooser.
extern int NewStory;
// Set at creation, cleared by the first activation.
extern bool FirstActivation;
// For the whole run (--ask): every play asks the player for the word of each star-word, an entry
// left empty drawing one; else every word is drawn.
extern bool AskForWords;

// The band's font: the star-word on its blue.
extern const TFontDesign kWhiteBold;

// The text of "&Purchase".
extern const char* const PurchaseMessage;

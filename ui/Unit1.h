#pragma once
// The main window: the only place where the user works. Its screens are made by showing,
// hiding, moving and re-captioning these controls; the controls also hold the program's data.

#include "platform/Forms.h"
#include "platform/Lists.h"
#include "platform/Memo.h"
#include "platform/Menus.h"

#include <cstdint>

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

    // The story filler.
    void ScanStory();
    // Reads the star-word that opens at CharPos of the story line ScanStory has just read.
    void ReadStarWord(std::string_view line);
    void PickWord();
    void AppendWord();
    void ShowFilledStory();
    // Plays the story whose text Memo1 holds; fileName is its NAME.DAT.
    void PlayStory(const ShortString& fileName);

    // The finished story's own commands (ui/Unit1Share.cpp), on the result screen only: in the
    // story box's context menu, Ctrl+P, and in asking mode these two buttons, made at the first
    // result that shows them.
    TButton* ReadAloudButton = nullptr; // "&Read Aloud" / "&Stop Reading"
    TButton* PrintButton = nullptr;     // "&Print..."
    void ReadAloudClick(TObject* Sender);
    void PrintClick(TObject* Sender);
    void SaveAsPdfClick(TObject* Sender);

private:
    // Offers the finished story's commands until the result screen is left.
    void OfferFilledStory();
    void LeaveFilledStory();
    void ShowReadingState();
    // The screen change of "&Random Story" and "&List of Stories", one column for both.
    void StoryCommandScreen();
    // The fill step itself; Button2Click ends an asked play that fails in it.
    void FillStep();
    // Fills the star-word that ran into the story's end with Edit1's word, closing the last line.
    void CloseOpenStar();
    // Asks the player for the word of the star-word in Label2.
    void AskForWord();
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
// 1 while the editor holds a new story, 0 for a stored one opened from the chooser.
extern int NewStory;
// Set at creation, cleared by the first activation.
extern bool FirstActivation;
// For the whole run (--ask): every play asks the player for the word of each star-word, an entry
// left empty drawing one; else every word is drawn.
extern bool AskForWords;

// Why a finished story may not be saved under that name: it is one the program keeps in its
// working folder (a story, the type file, a word file). "" when it may.
std::string RefusedStoryFileName(const std::string& path);

// The text of "&Purchase".
extern const char* const PurchaseMessage;

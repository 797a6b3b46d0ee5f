#pragma once
// The main window's play as the terminal drives it.

#include <string>
#include <string_view>

class TApplication;

// The main window's play as the entry drives it, for the printed play: the commands, the answers
// and what the screens show, so that nothing outside the windows reaches their controls. Each
// command goes through the application's dispatch, as a click does.
class TPlayFacade {
public:
    explicit TPlayFacade(TApplication& app) : m_app(app) {}

    // The run's asking (--ask) and the players' names (--players, in the program's code page),
    // after CreateProgram.
    static void SetAsking(bool ask, std::string_view players);

    // Shows the main window: its first activation reads the help text and lists the stories.
    void ShowMainWindow();
    // "&Random Story".
    void PlayRandomStory();
    // "&List of Stories", the story picked in the chooser and its "&Play Game". False when the
    // chooser lists no story of that name (it is closed again); with no story at all it does not
    // open, and the window's box says so.
    bool PlayStoryNamed(std::string_view name);

    // An asked play waits for an answer: its entry and "&Next" are on the screen.
    bool WaitsForAnswer() const;
    // The question as the terminal puts it (TForm1::QuestionPrompt).
    std::string QuestionPrompt() const;
    // The word put into the entry as the player would type it (empty: one is drawn), then "&Next".
    void Answer(std::string_view word);

    // The play went to its end: the filled story, read-only, on the result screen.
    bool Finished() const;
    // The filled story, as the result box holds it.
    std::string FilledStory() const;
    // The filled story as the bytes of a PDF file, under its title, as "Save as PDF..." writes it.
    std::string FilledStoryPdf() const;

private:
    TApplication& m_app;
};

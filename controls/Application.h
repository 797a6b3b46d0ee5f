#pragma once
// The application object: its title, the windows in the order they were created (the first is
// the main window), the message loop, the active window, and the error box for uncaught errors.

#include "controls/Forms.h"
#include "runtime/ShortString.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QObject;

class TApplication {
public:
    // Needs a QApplication to exist already.
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    ShortString Title() const { return m_title; }
    void SetTitle(std::string_view title);

    // Creates a window; the reference is set before the window's OnCreate runs.
    template <class T> void CreateForm(T*& reference) {
        auto* form = new T();
        reference = form;
        Adopt(form);
    }
    TForm* MainForm() const { return m_forms.empty() ? nullptr : m_forms.front().get(); }
    // Destroys every window, last created first.
    void DestroyForms();

    // Shows the main window and handles messages until the program is told to end.
    int Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }

    TForm* ActiveForm() const { return m_active; }
    // Makes a window the active one: the old one's OnDeactivate runs, then the new one's OnActivate.
    void Activate(TForm* form);
    // The active window was hidden: the main window takes over when it is shown.
    void FormHidden(TForm* form);

    // Runs an event handler; an error it raises ends it and is shown in the error box.
    void Dispatch(const std::function<void()>& handler);

    // From the window system: a window was clicked or made active by the user.
    void UserActivated(TForm* form, bool fromClick);
    // A modal box has gone: the window system's activation news of the next moment is about that.
    void ModalBoxClosed();

private:
    void Adopt(TForm* form);
    ShortString m_title;
    std::vector<std::unique_ptr<TForm>> m_forms;
    TForm* m_active = nullptr;
    bool m_terminated = false;
    std::chrono::steady_clock::time_point m_lastShown{};
    QObject* m_filter = nullptr;
};

extern TApplication* Application;

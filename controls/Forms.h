#pragma once
// A window of the program. Which window is the program's active one is decided here, by the
// program's own rule: it changes only when another of its windows is shown, clicked, or takes
// over because the active one was hidden. Message boxes and other programs do not count.

#include "controls/Controls.h"
#include "controls/Menus.h"

#include <initializer_list>
#include <memory>
#include <vector>

class QWidget;

enum class TBorderStyle {
    Sizeable, // title bar, system menu, minimise and maximise boxes, sizeable frame
    Dialog,   // fixed size, only a Close in the system menu
};

struct TFormDesign {
    int Left, Top;
    int Width, Height; // outer size, or client size when ClientSize is set
    bool ClientSize;
    const char* Caption;
    TColor Color;
    const TFontDesign* Font;
    TBorderStyle Border;
};

class TForm : public TObject {
public:
    // The frame a window manager adds around a window's client area, for designs given outside.
    static constexpr int FrameWidth = 8;
    static constexpr int FrameHeight = 27;

    TForm();
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    QWidget* Window() const { return m_window; }
    // Parent of the controls; places are within it.
    QWidget* Client() const { return m_client; }

    template <class T> T* Add() {
        auto* control = new T(m_client);
        m_controls.emplace_back(control);
        return control;
    }
    TMainMenu* CreateMainMenu();
    TMainMenu* Menu() const { return m_menu.get(); }

    void ApplyFormDesign(const TFormDesign& design);
    // Places every control of the table and chains the tab order by it.
    void ApplyLayout(std::initializer_list<TDesign> layout);

    // Shows, raises and activates the window.
    void Show();
    // The main window's close ends the program; any other window is hidden.
    void Close();
    bool Visible() const;
    bool Active() const;

    ShortString Caption() const;
    void SetCaption(std::string_view caption);
    TColor Color() const;
    void SetColor(TColor color);
    // The colour of the window's font, which its controls take unless their own font says
    // otherwise; clDefault when the design gives none.
    TColor FontColor() const { return m_fontColor; }

    long Tag = 0;
    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    // Escape clicks the window's cancel button, when it has a visible one.
    bool ClickCancelButton();
    // Enter clicks the window's default button while it can take the focus: shown and enabled.
    bool ClickDefaultButton();

private:
    bool ClickButton(bool (TButton::*kind)() const);
    QWidget* m_window;
    QWidget* m_client;
    TColor m_fontColor = clDefault;
    bool m_dialogFrame = false;
    std::unique_ptr<TMainMenu> m_menu;
    std::vector<std::unique_ptr<TControl>> m_controls;
};

// The window that holds a TForm, found from any widget inside it.
TForm* FormOf(QWidget* widget);

#pragma once
// The controls of a window. Each wraps its Qt widget and translates (texts to and from
// Windows-1252, places, colours); the widget holds the control's state, except the text of a
// label, an edit or a memo no one sees, which the control holds itself (THoldingControl).

#include "controls/Graphics.h"
#include "runtime/ShortString.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

class QObject;
class QWidget;
class QLabel;
class QLineEdit;
class QPushButton;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Design-time options of a control, as the window tables list them.
enum TDesignOption : unsigned {
    doAutoSize = 1u << 0,      // label fits its box to its caption on one line
    doWordWrap = 1u << 1,      // label wraps its caption inside its box
    doReadOnly = 1u << 2,      // memo
    doVScroll = 1u << 3,       // memo: vertical scroll bar always there
    doSorted = 1u << 4,        // list box
    doDefaultButton = 1u << 5, // button: Enter clicks it while it can take the focus
    doCancelButton = 1u << 6,  // button: Escape clicks it
};

class TControl;

// One row of a window's designed layout.
struct TDesign {
    TControl* Control;
    int Left, Top, Width, Height;
    const char* Text; // caption, text or first line; nullptr leaves it empty
    bool Visible;
    int TabOrder;                      // -1 for controls that take no focus
    TColor Color = clDefault;          // background; clDefault is the window's
    const TFontDesign* Font = nullptr; // nullptr inherits the window's
    unsigned Options = 0;
    int Limit = 0; // MaxLength of an edit, the bytes a memo takes from the keyboard, item height of a list
};

class TControl : public TObject {
public:
    ~TControl() override;

    QWidget* Widget() const { return m_widget; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetBounds(int left, int top, int width, int height);

    // Whether the control itself is set visible, whatever its window is.
    bool Visible() const;
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    void SetColor(TColor color);
    void SetFont(const TFontDesign& font);
    void SetFocus();
    bool Focused() const;

    // What a screen reader calls the control, and what more it says about it.
    virtual void SetAccessibleName(std::string_view name, std::string_view description = {});
    // Puts the control above its sibling controls wherever they overlap.
    void BringToFront();

    virtual void ApplyDesign(const TDesign& design);

protected:
    explicit TControl(QWidget* widget);
    virtual void SetDesignText(const char* /*text*/) {}
    // Has WidgetEvent told of the widget's events from now on, until the control goes (the
    // widget outlives its control).
    void WatchWidget();
    // An event of the widget (a QEvent::Type), once it is watched.
    virtual void WidgetEvent(int /*type*/) {}

private:
    friend class TWidgetWatch;
    QWidget* m_widget;
    QObject* m_watch = nullptr;
};

// A control that holds its text itself while no one sees its widget (the widget or its window is
// hidden): a widget lays out every text it is given, and a play sets the hidden label, edit and
// memo once a word. The held text goes into the widget when the widget is shown, or reached
// through the control's typed accessor (TLabel::Label(), TEdit::LineEdit(), TMemo::Editor()).
// Only one of the two holds the text at any time.
class THoldingControl : public TControl {
public:
    ~THoldingControl() override;

protected:
    explicit THoldingControl(QWidget* widget);
    // Whether no one sees the widget.
    bool Unseen() const;
    // The held text, nullptr while the widget holds it.
    const std::string* Held() const { return m_holding ? &m_held : nullptr; }
    std::string* Held() { return m_holding ? &m_held : nullptr; }
    // Holds the text in place of the widget, which gives up what it had.
    void Hold(std::string text);
    // The same for a short text, copied into the room the held text already has.
    void HoldCopyOf(std::string_view text);
    // Lets go of a held text: the widget is being given one of its own.
    void Release();
    // Gives a held text to the widget.
    void PutHeldText() const;
    virtual void PutInWidget(std::string_view text) const = 0;
    virtual bool WidgetIsEmpty() const = 0;
    // A held text goes into the widget as it is shown.
    void WidgetEvent(int type) override;

private:
    // The control holds the text from now on; the widget gives up what it had.
    void TakeOver();
    mutable bool m_holding = false;
    mutable std::string m_held;
};

// The holder of a control whose widget is a W.
template <class W> class THolding : public THoldingControl {
protected:
    explicit THolding(W* widget) : THoldingControl(widget) {}
    // The widget as it is.
    W* Bare() const { return static_cast<W*>(Widget()); }
    // The widget, given the held text first: what the typed accessor returns.
    W* Reached() const {
        PutHeldText();
        return Bare();
    }
};

class TLabel : public THolding<QLabel> {
public:
    explicit TLabel(QWidget* parent);
    ShortString Caption() const;
    void SetCaption(std::string_view caption);
    // Condenses the font just enough (to 70 % at the most) for the caption to keep to the label's
    // width on one line, or, wrapped, to the label's box: the stand-in fonts are wider than those
    // the windows were laid out for. A label no one sees is condensed when it is shown.
    void CondenseToFit();
    // The caption keeps to the first `width` pixels of the label's box, wrapped there, condensed
    // and then made smaller (to 8 pixels at the least) as far as it needs to be whole in that room;
    // what does not fit even then is cut at the room's edges. The box itself stays where it is.
    // The label's font is given again first, so a shorter caption gets its full size back.
    void FitCaptionWithin(int width, const TFontDesign& font);
    // The label itself, holding the caption.
    QLabel* Label() const;
    void ApplyDesign(const TDesign& design) override;

protected:
    void SetDesignText(const char* text) override { SetCaption(text ? text : ""); }
    void PutInWidget(std::string_view caption) const override;
    bool WidgetIsEmpty() const override;
    void WidgetEvent(int type) override;

private:
    void KeepTextReadable(const TDesign& design);
    bool m_autoSize = false;
    bool m_fitWhenShown = false;
};

class TEdit : public THolding<QLineEdit> {
public:
    explicit TEdit(QWidget* parent);
    ShortString Text() const;
    // Cut to MaxLength characters, as the box cuts what it is given.
    void SetText(std::string_view text);
    void Clear() { SetText(""); }
    int MaxLength() const;
    void SetMaxLength(int length);
    // From now on the box refuses, as it is typed or pasted, a character the code page cannot
    // hold: what the user sees is what the program gets.
    void RefuseOutsideCodePage();
    // The box itself, holding the edit's text.
    QLineEdit* LineEdit() const;
    void ApplyDesign(const TDesign& design) override;

protected:
    void SetDesignText(const char* text) override { SetText(text ? text : ""); }
    void PutInWidget(std::string_view text) const override;
    bool WidgetIsEmpty() const override;
};

class TButton : public TControl {
public:
    explicit TButton(QWidget* parent);
    ShortString Caption() const;
    void SetCaption(std::string_view caption);
    // A click made by the program: runs the handler straight away, also while the button is hidden.
    void Click();
    // As a label's: condenses the font just enough for the caption to keep on one line inside
    // the button's frame and margins. A button not on the screen is condensed when first shown.
    void CondenseToFit();
    bool Cancel() const { return m_cancel; }
    bool Default() const { return m_default; }
    QPushButton* Button() const;
    void ApplyDesign(const TDesign& design) override;

    TNotifyEvent OnClick;

protected:
    void SetDesignText(const char* text) override { SetCaption(text ? text : ""); }
    void WidgetEvent(int type) override;

private:
    bool m_cancel = false;
    bool m_default = false;
    bool m_fitWhenShown = false;
};

// A caption as it is read out: each single & that marks an access key dropped, && read as &.
std::string WithoutAccessKey(std::string_view caption);

// One row of a window's table of accessible names, for the controls whose caption does not say
// what they are: the boxes that hold data.
struct TAccessibleName {
    TControl* Control;
    const char* Name;
    const char* Description = nullptr;
};
void SetAccessibleNames(std::initializer_list<TAccessibleName> names);

// Runs a handler the way a user's event does: an error it raises is shown in the error box
// and ends only that handler.
void DispatchEvent(const std::function<void()>& handler);

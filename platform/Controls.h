#pragma once
// The controls of a window. Each wraps its Qt widget; the widget is the one holder of the
// control's state, the wrapper only translates (texts to and from Windows-1252, places, colours).

#include "platform/Graphics.h"
#include "platform/ShortString.h"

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
    int Limit = 0; // MaxLength of an edit, item height of a list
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
    // Has WidgetEvent told of the widget's events from now on, until the wrapper goes (the
    // widget outlives its wrapper).
    void WatchWidget();
    virtual void WidgetEvent(int /*type, a QEvent::Type*/) {}

private:
    friend class TWidgetWatch;
    QWidget* m_widget;
    QObject* m_watch = nullptr;
};

class TLabel : public TControl {
public:
    explicit TLabel(QWidget* parent);
    ShortString Caption() const;
    void SetCaption(std::string_view caption);
    bool AutoSize() const { return m_autoSize; }
    // Condenses the font just enough (to 70 % at the most) for the caption to keep to the label's
    // width on one line, or, wrapped, to the label's box: the stand-in fonts are wider than those
    // the windows were laid out for. A label not on the screen is condensed when it is first shown.
    void CondenseToFit();
    void ApplyDesign(const TDesign& design) override;

protected:
    void SetDesignText(const char* text) override { SetCaption(text ? text : ""); }
    void WidgetEvent(int type) override;

private:
    // The label, holding the caption.
    QLabel* Label() const;
    // A label set hidden keeps its caption here until it is shown or its label is reached.
    void PutCaptionInLabel() const;
    bool m_autoSize = false;
    mutable bool m_held = false;
    mutable ShortString m_heldCaption;
    bool m_fitWhenShown = false;
};

class TEdit : public TControl {
public:
    explicit TEdit(QWidget* parent);
    ShortString Text() const;
    // Cut to MaxLength characters, as the box cuts what it is given.
    void SetText(std::string_view text);
    void Clear() { SetText(""); }
    int MaxLength() const;
    void SetMaxLength(int length);
    // The box itself, holding the edit's text.
    QLineEdit* LineEdit() const;
    void ApplyDesign(const TDesign& design) override;

protected:
    void SetDesignText(const char* text) override { SetText(text ? text : ""); }
    void WidgetEvent(int type) override;

private:
    QLineEdit* Box() const;
    // A box no one sees keeps its text here rather than in the box, which would lay it out on
    // every change (a play sets and clears its hidden edit once a word); it goes into the box
    // when the box is shown or reached through LineEdit().
    void PutTextInBox() const;
    mutable bool m_held = false;
    mutable std::string m_heldText;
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

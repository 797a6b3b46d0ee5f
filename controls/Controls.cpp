#include "controls/Controls.h"

#include "controls/Application.h"
#include "controls/Forms.h"
#include "runtime/CodePage.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QValidator>
#include <algorithm>
#include <functional>

// Hands the events of a control's widget to the control.
class TWidgetWatch : public QObject {
public:
    TWidgetWatch(TControl& control) : QObject(control.m_widget), m_control(control) {}
    bool eventFilter(QObject*, QEvent* event) override {
        m_control.WidgetEvent(event->type());
        return false;
    }

private:
    TControl& m_control;
};

TControl::TControl(QWidget* widget) : m_widget(widget) {}

// The widget belongs to its window and outlives the wrapper; what watches it for the wrapper
// goes with the wrapper.
TControl::~TControl() {
    delete m_watch;
}

void TControl::WatchWidget() {
    if (m_watch) return;
    m_watch = new TWidgetWatch(*this);
    m_widget->installEventFilter(m_watch);
}

int TControl::Left() const {
    return m_widget->x();
}
int TControl::Top() const {
    return m_widget->y();
}
int TControl::Width() const {
    return m_widget->width();
}
int TControl::Height() const {
    return m_widget->height();
}
void TControl::SetLeft(int left) {
    m_widget->move(left, m_widget->y());
}
void TControl::SetTop(int top) {
    m_widget->move(m_widget->x(), top);
}
void TControl::SetBounds(int left, int top, int width, int height) {
    m_widget->setGeometry(left, top, width, height);
}

bool TControl::Visible() const {
    return !m_widget->isHidden();
}
void TControl::SetVisible(bool visible) {
    // A control hidden with the focus leaves its window with no focused control, as it was: the
    // focus does not wander on to whatever comes next, and Tab starts the order afresh.
    QWidget* focus = visible ? nullptr : QApplication::focusWidget();
    if (focus && (focus == m_widget || m_widget->isAncestorOf(focus))) focus->clearFocus();
    m_widget->setVisible(visible);
}

void TControl::SetColor(TColor color) {
    if (color == clDefault) return;
    SetPaletteColors(m_widget, {QPalette::Window, QPalette::Base}, ToQColor(color));
    m_widget->setAutoFillBackground(true);
}

void TControl::SetFont(const TFontDesign& font) {
    m_widget->setFont(ToQFont(font));
    if (font.Color != clDefault)
        SetPaletteColors(m_widget, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText},
                         ToQColor(font.Color));
}

void TControl::BringToFront() {
    m_widget->raise();
}

void TControl::SetFocus() {
    m_widget->setFocus(Qt::OtherFocusReason);
}
bool TControl::Focused() const {
    return m_widget->hasFocus();
}

void TControl::SetAccessibleName(std::string_view name, std::string_view description) {
    m_widget->setAccessibleName(AnsiToQt(name));
    m_widget->setAccessibleDescription(AnsiToQt(description));
}

std::string WithoutAccessKey(std::string_view caption) {
    std::string read;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && ++i == caption.size()) break;
        read.push_back(caption[i]);
    }
    return read;
}

void SetAccessibleNames(std::initializer_list<TAccessibleName> names) {
    for (const TAccessibleName& row : names)
        row.Control->SetAccessibleName(row.Name, row.Description ? row.Description : "");
}

void TControl::ApplyDesign(const TDesign& d) {
    if (d.Font) SetFont(*d.Font);
    SetColor(d.Color);
    SetBounds(d.Left, d.Top, d.Width, d.Height);
    SetDesignText(d.Text);
    SetVisible(d.Visible);
    if (d.TabOrder < 0) m_widget->setFocusPolicy(Qt::NoFocus);
}

void DispatchEvent(const std::function<void()>& handler) {
    if (Application)
        Application->Dispatch(handler);
    else
        handler();
}

// --- the held text

THoldingControl::THoldingControl(QWidget* widget) : TControl(widget) {
    WatchWidget();
}

THoldingControl::~THoldingControl() = default;

bool THoldingControl::Unseen() const {
    return !Widget()->isVisible();
}

void THoldingControl::Hold(std::string text) {
    TakeOver();
    m_held = std::move(text);
}

void THoldingControl::HoldCopyOf(std::string_view text) {
    TakeOver();
    m_held.assign(text);
}

void THoldingControl::TakeOver() {
    // A widget that gave up its text has had none since: it was not seen, nor reached.
    if (!m_holding && !WidgetIsEmpty()) PutInWidget({});
    m_holding = true;
}

void THoldingControl::Release() {
    m_holding = false;
    m_held = std::string();
}

void THoldingControl::PutHeldText() const {
    if (!m_holding) return;
    m_holding = false;
    PutInWidget(m_held);
    m_held = std::string();
}

void THoldingControl::WidgetEvent(int type) {
    if (type == QEvent::Show) PutHeldText();
}

// --- TLabel

TLabel::TLabel(QWidget* parent) : THolding(new QLabel(parent)) {
    Bare()->setTextFormat(Qt::PlainText);
    Bare()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Labels are drawn on the window itself, beneath the other controls.
    Bare()->lower();
}

QLabel* TLabel::Label() const {
    return Reached();
}

void TLabel::PutInWidget(std::string_view caption) const {
    Bare()->setText(AnsiToQt(caption));
    Bare()->setAccessibleName(AnsiToQt(WithoutAccessKey(caption)));
}

bool TLabel::WidgetIsEmpty() const {
    return Bare()->text().isEmpty();
}

void TLabel::WidgetEvent(int type) {
    THoldingControl::WidgetEvent(type);
    if (type == QEvent::Show && m_fitWhenShown) {
        m_fitWhenShown = false;
        CondenseToFit();
    }
}

ShortString TLabel::Caption() const {
    if (const std::string* held = Held()) return ShortString(*held);
    return ShortString(QtToAnsi(Bare()->text()));
}

void TLabel::SetCaption(std::string_view caption) {
    ShortString text(caption);
    // A label that sizes itself to its caption takes it at once.
    if (!m_autoSize && Unseen()) {
        HoldCopyOf(text.view());
        return;
    }
    Release();
    PutInWidget(text.view());
    if (m_autoSize) Bare()->resize(Bare()->sizeHint());
}

namespace {

// The font, condensed just enough for the text to fit: the widest stretch from 99 % down to 71 %
// at which it fits, else 70 %. The text's width grows with the stretch, so one measure of its
// natural width against the room it has gives a close guess and only its neighbours are tried.
QFont Condensed(QFont font, int natural, int room, const std::function<bool(const QFont&)>& fits) {
    if (fits(font)) return font;
    auto fitsAt = [&](int stretch) {
        QFont tried = font;
        tried.setStretch(stretch);
        return fits(tried);
    };
    int base = font.stretch() > 0 ? font.stretch() : int(QFont::Unstretched);
    int guess = static_cast<int>(static_cast<long long>(base) * room / std::max(1, natural));
    int stretch = std::clamp(guess, 71, 99);
    if (fitsAt(stretch)) {
        while (stretch < 99 && fitsAt(stretch + 1)) ++stretch;
    } else {
        do --stretch;
        while (stretch >= 71 && !fitsAt(stretch));
        if (stretch < 71) stretch = 70;
    }
    font.setStretch(stretch);
    return font;
}

// A caption's width on one line, each access key's & taken out.
int CaptionWidth(const QFont& font, const QString& caption) {
    return QFontMetrics(font).size(Qt::TextShowMnemonic, caption).width();
}

} // namespace

void TLabel::CondenseToFit() {
    // Each stretch measured costs a font of its own: a label no one sees is fitted when it is
    // shown.
    if (Unseen()) {
        m_fitWhenShown = true;
        return;
    }
    QLabel* label = Label();
    const QString text = label->text();
    const QRect box = label->contentsRect();
    int natural = QFontMetrics(label->font()).horizontalAdvance(text);
    if (!label->wordWrap()) {
        label->setFont(Condensed(label->font(), natural, box.width(), [&](const QFont& f) {
            return QFontMetrics(f).horizontalAdvance(text) <= box.width();
        }));
        return;
    }
    // Wrapped, the text has every whole line of the box: a guess from above, as the ends of its
    // lines stay empty.
    const int flags = static_cast<int>(label->alignment()) | Qt::TextWordWrap;
    int lines = std::max(1, box.height() / std::max(1, label->fontMetrics().lineSpacing()));
    label->setFont(Condensed(label->font(), natural, box.width() * lines, [&](const QFont& f) {
        return box.contains(QFontMetrics(f).boundingRect(box, flags, text));
    }));
}

void TLabel::FitCaptionWithin(int width, const TFontDesign& font) {
    SetFont(font);
    QLabel* label = Label();
    label->setContentsMargins(0, 0, std::max(0, label->width() - width), 0);
    const QString text = label->text();
    const QRect box = label->contentsRect();
    const int flags = static_cast<int>(label->alignment()) | Qt::TextWordWrap;
    auto fits = [&](const QFont& f, const QString& t) {
        return box.contains(QFontMetrics(f).boundingRect(box, flags, t));
    };
    if (fits(label->font(), text)) return;
    CondenseToFit();
    QFont smaller = label->font();
    while (!fits(smaller, text) && smaller.pixelSize() > 8) smaller.setPixelSize(smaller.pixelSize() - 1);
    // What even that does not hold is cut at the room's edges: the label draws inside them.
    label->setFont(smaller);
}

void TLabel::ApplyDesign(const TDesign& d) {
    m_autoSize = (d.Options & doAutoSize) != 0;
    Bare()->setWordWrap((d.Options & doWordWrap) != 0);
    TControl::ApplyDesign(d);
    KeepTextReadable(d);
    if (m_autoSize) Label()->resize(Label()->sizeHint());
    Bare()->lower();
}

// A caption in the system's text colour on a background the layout fixes (its own, or its
// window's): the system's colour where it reads well there, else black or white. A dark desktop
// has light window text, which on the instructions' lime would be all but invisible.
void TLabel::KeepTextReadable(const TDesign& d) {
    const TForm* form = FormOf(Bare());
    TColor text = d.Font && d.Font->Color != clDefault ? d.Font->Color : form ? form->FontColor() : clDefault;
    if (text != clWindowText) return;
    TColor background = d.Color != clDefault ? d.Color : form ? form->Color() : clDefault;
    if (background == clDefault) return;
    SetPaletteColors(Bare(), {QPalette::WindowText},
                     ReadableOn(ToQColor(clWindowText), ToQColor(background)));
}

// --- TEdit

namespace {

// Made in its window's font (see TApplicationFontAs).
QLineEdit* NewLineEdit(QWidget* parent) {
    TApplicationFontAs font(parent);
    return new QLineEdit(parent);
}

} // namespace

TEdit::TEdit(QWidget* parent) : THolding(NewLineEdit(parent)) {}

QLineEdit* TEdit::LineEdit() const {
    return Reached();
}

void TEdit::PutInWidget(std::string_view text) const {
    Bare()->setText(AnsiToQt(text));
}

bool TEdit::WidgetIsEmpty() const {
    return Bare()->text().isEmpty();
}

ShortString TEdit::Text() const {
    if (const std::string* held = Held()) return ShortString(*held);
    return ShortString(QtToAnsi(Bare()->text()));
}

void TEdit::SetText(std::string_view text) {
    if (Unseen()) {
        // Every byte is one character of the box's, so the box's cut is a cut of the bytes; an
        // empty text needs no cut.
        HoldCopyOf(text.empty() ? text : text.substr(0, static_cast<std::size_t>(Bare()->maxLength())));
        return;
    }
    Release();
    PutInWidget(text);
}

int TEdit::MaxLength() const {
    return Bare()->maxLength();
}

void TEdit::SetMaxLength(int length) {
    Bare()->setMaxLength(length > 0 ? length : 32767);
    std::string* held = Held();
    if (held && held->size() > static_cast<std::size_t>(Bare()->maxLength()))
        held->resize(static_cast<std::size_t>(Bare()->maxLength()));
}

namespace {

// Takes a change of the box's text only when the code page holds every character of it.
class CodePageValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override {
        return FitsCodePage(input) ? Acceptable : Invalid;
    }
};

} // namespace

void TEdit::RefuseOutsideCodePage() {
    if (!Bare()->validator()) Bare()->setValidator(new CodePageValidator(Bare()));
}

void TEdit::ApplyDesign(const TDesign& d) {
    TControl::ApplyDesign(d);
    if (d.Limit > 0) SetMaxLength(d.Limit);
}

// --- TButton

TButton::TButton(QWidget* parent) : TControl(new QPushButton(parent)) {
    Button()->setAutoDefault(false);
    QObject::connect(Button(), &QPushButton::clicked, Button(),
                     [this] { DispatchEvent([this] { Click(); }); });
}

QPushButton* TButton::Button() const {
    return static_cast<QPushButton*>(Widget());
}
ShortString TButton::Caption() const {
    return ShortString(QtToAnsi(Button()->text()));
}
void TButton::SetCaption(std::string_view caption) {
    Button()->setText(AnsiToQt(caption));
    Button()->setAccessibleName(AnsiToQt(WithoutAccessKey(Caption().view())));
}

void TButton::CondenseToFit() {
    if (!Widget()->isVisible()) {
        m_fitWhenShown = true;
        WatchWidget();
        return;
    }
    // The room the style leaves the caption: the button less its frame and its margins.
    QPushButton* button = Button();
    QStyleOptionButton option;
    option.initFrom(button);
    QStyle* style = button->style();
    int room = button->width() - style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) -
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    const QString caption = button->text();
    button->setFont(Condensed(button->font(), CaptionWidth(button->font(), caption), room,
                              [&](const QFont& f) { return CaptionWidth(f, caption) <= room; }));
}

void TButton::WidgetEvent(int type) {
    if (type != QEvent::Show || !m_fitWhenShown) return;
    m_fitWhenShown = false;
    CondenseToFit();
}

void TButton::Click() {
    if (OnClick) OnClick(this);
}

void TButton::ApplyDesign(const TDesign& d) {
    TControl::ApplyDesign(d);
    m_default = (d.Options & doDefaultButton) != 0;
    m_cancel = (d.Options & doCancelButton) != 0;
    Button()->setDefault(m_default);
}

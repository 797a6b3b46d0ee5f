#include "controls/Forms.h"

#include "controls/Application.h"
#include "runtime/CodePage.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form) : m_form(form) {}
    TForm* Form() const { return m_form; }

protected:
    void closeEvent(QCloseEvent* event) override {
        // The close box and the system menu's Close go the program's way, not Qt's.
        event->ignore();
        DispatchEvent([this] { m_form->Close(); });
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && m_form->ClickCancelButton()) return;
        // An edit box passes Enter on to its window.
        bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && m_form->ClickDefaultButton()) return;
        QWidget::keyPressEvent(event);
    }

private:
    TForm* m_form;
};

// What a screen reader is told a window is: the main window a frame, every other window of the
// program (the chooser, the name dialog) a dialog, so that a change of window is announced. Qt
// would report a plain widget as a filler.
class FormWindowAccessible : public QAccessibleWidget {
public:
    explicit FormWindowAccessible(FormWindow* window) : QAccessibleWidget(window) {}
    QAccessible::Role role() const override {
        TForm* form = static_cast<FormWindow*>(widget())->Form();
        bool main = Application && Application->MainForm() == form;
        return main ? QAccessible::Window : QAccessible::Dialog;
    }
};

QAccessibleInterface* FormWindowInterface(const QString& /*className*/, QObject* object) {
    auto* window = dynamic_cast<FormWindow*>(object);
    return window ? new FormWindowAccessible(window) : nullptr;
}

// A dialog frame on X11: Qt asks for no minimise or maximise box in the Motif hints, which
// window managers follow, but openbox takes only the window type for those buttons (a toolbar's
// or a menu's has neither). There the frame asks for a toolbar's type, the dialog's after it;
// elsewhere the dialog's stays, as a toolbar's costs the Close box under fluxbox, for one.
void AskForADialogFrame(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    auto atom = [c](const char* name) {
        auto length = static_cast<std::uint16_t>(std::strlen(name));
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, length, name), nullptr);
        xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    // The bytes of a property of a window, empty where it has none.
    auto property = [c](xcb_window_t of, xcb_atom_t name, xcb_atom_t type) {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, of, name, type, 0, 64), nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    };
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return;
    // The window manager names itself on the window its root property points to.
    QByteArray check = property(screen->root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() != sizeof(xcb_window_t)) return;
    xcb_window_t wm = 0;
    std::memcpy(&wm, check.constData(), sizeof wm);
    if (property(wm, atom("_NET_WM_NAME"), atom("UTF8_STRING")) != "Openbox") return;
    // Made now, before it is mapped: the window manager reads the type when it takes the window on.
    auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t types[] = {atom("_NET_WM_WINDOW_TYPE_TOOLBAR"), atom("_NET_WM_WINDOW_TYPE_DIALOG")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 2,
                        types);
    xcb_flush(c);
}

} // namespace

TForm* FormOf(QWidget* widget) {
    if (!widget) return nullptr;
    auto* window = dynamic_cast<FormWindow*>(widget->window());
    return window ? window->Form() : nullptr;
}

TForm::TForm() : m_window(new FormWindow(this)), m_client(new QWidget(m_window)) {
    // Once, before any window is asked about: Qt keeps the first interface it makes for a widget.
    static const bool factory = [] {
        QAccessible::installFactory(FormWindowInterface);
        return true;
    }();
    (void)factory;
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_client, 1);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
}

TForm::~TForm() {
    if (Application) Application->FormHidden(this);
    m_controls.clear();
    m_menu.reset();
    delete m_window;
}

TMainMenu* TForm::CreateMainMenu() {
    auto* bar = new QMenuBar(m_window);
    bar->setNativeMenuBar(false);
    // The menu bar keeps the system's colours; the window's colour is for its client area.
    QPalette system = QApplication::palette(bar);
    system.setColor(QPalette::Window, system.color(QPalette::Window));
    system.setColor(QPalette::Button, system.color(QPalette::Button));
    bar->setPalette(system);
    static_cast<QVBoxLayout*>(m_window->layout())->setMenuBar(bar);
    m_menu = std::make_unique<TMainMenu>(bar);
    return m_menu.get();
}

void TForm::ApplyFormDesign(const TFormDesign& d) {
    SetCaption(d.Caption);
    if (d.Font) m_window->setFont(ToQFont(*d.Font));
    if (d.Font) m_fontColor = d.Font->Color;
    if (d.Font && d.Font->Color != clDefault)
        SetPaletteColors(m_window, {QPalette::WindowText}, ToQColor(d.Font->Color));
    SetColor(d.Color);
    int menuHeight = m_menu ? m_menu->Bar()->sizeHint().height() : 0;
    int clientWidth = d.ClientSize ? d.Width : d.Width - FrameWidth;
    int clientHeight = d.ClientSize ? d.Height : d.Height - FrameHeight - menuHeight;
    m_client->setFixedSize(std::max(clientWidth, 1), std::max(clientHeight, 1));
    m_dialogFrame = d.Border == TBorderStyle::Dialog;
    if (m_dialogFrame) {
        m_window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // Fixed by the window's own size, not by its layout: the layout would fix it with a new
        // geometry when first shown, which makes Qt take the designed place as that of the inner
        // area instead of the frame's outer corner.
        m_window->setFixedSize(std::max(clientWidth, 1), std::max(clientHeight, 1) + menuHeight);
    } else {
        // The controls have fixed places; a larger window shows more background, a smaller one
        // less of the controls.
        m_client->setMinimumSize(0, 0);
        m_client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_window->resize(clientWidth, clientHeight + menuHeight);
    }
    m_window->move(d.Left, d.Top);
}

void TForm::ApplyLayout(std::initializer_list<TDesign> layout) {
    std::vector<const TDesign*> focusOrder;
    for (const TDesign& row : layout) {
        row.Control->ApplyDesign(row);
        if (row.TabOrder >= 0) focusOrder.push_back(&row);
    }
    std::stable_sort(focusOrder.begin(), focusOrder.end(),
                     [](const TDesign* a, const TDesign* b) { return a->TabOrder < b->TabOrder; });
    // Qt skips a pair that is already in order counting round through the window's start, which
    // leaves the chain rotated and the first focus on the wrong control. A focusable stop at the
    // end of the chain keeps every pair from wrapping round.
    auto* stop = new QWidget(m_client);
    stop->setFocusPolicy(Qt::TabFocus);
    for (std::size_t i = 1; i < focusOrder.size(); ++i)
        QWidget::setTabOrder(focusOrder[i - 1]->Control->Widget(), focusOrder[i]->Control->Widget());
    delete stop;
}

void TForm::Show() {
    if (m_dialogFrame && !m_window->testAttribute(Qt::WA_WState_Created)) AskForADialogFrame(m_window);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (Application) Application->Activate(this);
}

void TForm::Close() {
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    m_window->hide();
    if (Application) Application->FormHidden(this);
}

bool TForm::Visible() const {
    return !m_window->isHidden();
}
bool TForm::Active() const {
    return Application && Application->ActiveForm() == this;
}

ShortString TForm::Caption() const {
    return ShortString(QtToAnsi(m_window->windowTitle()));
}
void TForm::SetCaption(std::string_view caption) {
    m_window->setWindowTitle(AnsiToQt(caption));
}

TColor TForm::Color() const {
    if (!m_client->autoFillBackground()) return clDefault;
    return FromQColor(m_client->palette().color(QPalette::Window));
}

void TForm::SetColor(TColor color) {
    if (color == clDefault) return;
    SetPaletteColors(m_client, {QPalette::Window}, ToQColor(color));
    m_client->setAutoFillBackground(true);
    SetPaletteColors(m_window, {QPalette::Window}, ToQColor(color));
}

bool TForm::ClickCancelButton() {
    return ClickButton(&TButton::Cancel);
}

bool TForm::ClickDefaultButton() {
    return ClickButton(&TButton::Default);
}

bool TForm::ClickButton(bool (TButton::*kind)() const) {
    for (auto& control : m_controls) {
        auto* button = dynamic_cast<TButton*>(control.get());
        if (button && (button->*kind)() && button->Visible() && button->Widget()->isEnabled()) {
            DispatchEvent([button] { button->Click(); });
            return true;
        }
    }
    return false;
}

#include "controls/Application.h"

#include "controls/Dialogs.h"
#include "runtime/CodePage.h"
#include "runtime/Errors.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

TApplication* Application = nullptr;

namespace {

// How long after the program showed a window the window system's own activation news is
// taken to be about that showing, not a choice of the user's.
constexpr auto kSettleTime = std::chrono::milliseconds(300);

// Whether Tab may put the focus on the widget.
bool TakesTab(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// A window whose focused control a command has hidden, or that has none, is left with no active
// control: Tab (Shift+Tab) then goes to the first (last) control of its tab order on the screen.
bool TabIntoWindow(QWidget* window, const QKeyEvent* key) {
    bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    bool backward = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && !forward);
    if ((!forward && !backward) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    if (!window || !FormOf(window)) return false;
    QWidget* focus = window->focusWidget();
    if (focus && focus->isVisible()) return false;
    QWidget* found = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!TakesTab(w)) continue;
        found = w;
        if (forward) break;
    }
    if (!found) return false;
    found->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

class ActivationFilter : public QObject {
public:
    explicit ActivationFilter(TApplication* app) : m_app(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            if (auto* widget = qobject_cast<QWidget*>(watched))
                if (TForm* form = FormOf(widget)) m_app->UserActivated(form, true);
            break;
        case QEvent::KeyPress:
            if (auto* widget = qobject_cast<QWidget*>(watched))
                return TabIntoWindow(widget->window(), static_cast<QKeyEvent*>(event));
            break;
        case QEvent::WindowActivate:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
                if (TForm* form = FormOf(widget)) m_app->UserActivated(form, false);
            break;
        case QEvent::Hide:
            // A message box going: the window it was shown over is the active one still.
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget && widget->isWindow() && widget->isModal() && !FormOf(widget))
                m_app->ModalBoxClosed();
            break;
        default:
            break;
        }
        return false;
    }

private:
    TApplication* m_app;
};

} // namespace

TApplication::TApplication() {
    Application = this;
    QApplication::setQuitOnLastWindowClosed(false);
    // A main menu stays inside its window, as designed: no desktop-wide menu bar is looked for.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    m_filter = new ActivationFilter(this);
    qApp->installEventFilter(m_filter);
}

TApplication::~TApplication() {
    DestroyForms();
    qApp->removeEventFilter(m_filter);
    delete m_filter;
    if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(std::string_view title) {
    m_title = title;
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(AnsiToQt(m_title.view()));
}

void TApplication::Adopt(TForm* form) {
    m_forms.emplace_back(form);
    // Like any event: an error in it is shown and the start-up goes on.
    if (form->OnCreate) Dispatch([form] { form->OnCreate(form); });
}

void TApplication::DestroyForms() {
    m_active = nullptr;
    while (!m_forms.empty()) m_forms.pop_back();
    m_terminated = false;
}

int TApplication::Run() {
    if (TForm* main = MainForm()) main->Show();
    if (m_terminated) return 0;
    return QApplication::exec();
}

void TApplication::Terminate() {
    m_terminated = true;
    if (TForm* main = MainForm()) main->Window()->hide();
    QApplication::quit();
}

void TApplication::Activate(TForm* form) {
    if (form == m_active) return;
    if (form && form->Visible()) m_lastShown = std::chrono::steady_clock::now();
    TForm* old = m_active;
    m_active = form;
    // Each is an event of its own: an error ends that handler, not the command that showed a window.
    if (old && old->OnDeactivate) Dispatch([old] { old->OnDeactivate(old); });
    // The old window's handler may have moved the activation on already.
    if (form && m_active == form && form->OnActivate) Dispatch([form] { form->OnActivate(form); });
}

void TApplication::FormHidden(TForm* form) {
    if (form != m_active) return;
    TForm* main = MainForm();
    Activate(main && main != form && main->Visible() ? main : nullptr);
}

void TApplication::ModalBoxClosed() {
    // The window manager may hand the keyboard to another window of the program than the one
    // the box was shown over (openbox passes a toolbar-type window over): that is no choice of
    // the user's, and the keyboard goes back.
    m_lastShown = std::chrono::steady_clock::now();
    if (m_active && m_active->Visible()) m_active->Window()->activateWindow();
}

void TApplication::UserActivated(TForm* form, bool fromClick) {
    if (form == m_active || !form->Visible()) return;
    if (!fromClick && std::chrono::steady_clock::now() - m_lastShown < kSettleTime) return;
    Dispatch([this, form] { Activate(form); });
}

void TApplication::Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    }
}

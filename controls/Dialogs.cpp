#include "controls/Dialogs.h"

#include "controls/Application.h"
#include "controls/MediaLoader.h"
#include "runtime/CodePage.h"
#include "runtime/Errors.h"
#include "runtime/Strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <map>
#include <vector>

namespace {

TDialogSeam& Seam() {
    static TDialogSeam seam;
    return seam;
}

QString ToQt(std::string_view text) {
    return AnsiLinesToQt(text);
}

QWidget* Owner() {
    // Owned by the active window, so closing the box hands the focus back to it.
    TForm* active = Application ? Application->ActiveForm() : nullptr;
    return active ? active->Window() : nullptr;
}

// What the window system's frame adds to a window's inner size, read off a window of the program
// that is on screen: a box that is not shown yet has no frame to measure.
QSize FrameExtra(const QWidget* box) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == box || !w->isVisible() || !w->windowHandle()) continue;
        QMargins m = w->windowHandle()->frameMargins();
        if (!m.isNull()) return {m.left() + m.right(), m.top() + m.bottom()};
    }
    return {};
}

// Keeps a box centred on the screen as a whole window, frame and caption included (a place is the
// frame's corner). Before the window manager has framed the box, another window's frame stands in
// for its own, and the box grows to its final size as it is shown: the box is placed again each
// time its size with its frame comes out other than the one it was placed for, so once framed it
// stands centred by its own frame. It follows no move of the user's.
class TCentredBox : public QObject {
public:
    explicit TCentredBox(QWidget& box) : QObject(&box), m_box(box) {
        Centre();
        box.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) Centre();
        return false;
    }

private:
    QSize OuterSize() const {
        QWindow* window = m_box.windowHandle();
        QMargins own = window ? window->frameMargins() : QMargins();
        if (!own.isNull()) return m_box.size().grownBy(own);
        return m_box.size() + FrameExtra(&m_box);
    }
    void Centre() {
        QSize outer = OuterSize();
        if (outer == m_placedFor) return;
        m_placedFor = outer;
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect area = screen ? screen->geometry() : QRect(0, 0, 640, 480);
        m_box.move(area.x() + (area.width() - outer.width()) / 2,
                   area.y() + (area.height() - outer.height()) / 2);
    }

    QWidget& m_box;
    QSize m_placedFor;
};

void PlaceBox(QMessageBox& box, int x, int y) {
    box.layout()->activate();
    box.adjustSize();
    if (x < 0 || y < 0)
        new TCentredBox(box); // the box's child: it goes with the box
    else
        box.move(x, y);
}

struct TDialogButton {
    const char* Caption;
    QMessageBox::ButtonRole Role;
    TModalResult Answer;
};

// How each kind of box looks. The first button is the default; the last answers Escape, and also
// a box closed without a choice.
struct TDialogLook {
    QMessageBox::Icon Icon;
    std::vector<TDialogButton> Buttons;
    std::string (*Caption)();
};

std::string ApplicationTitle() {
    return Application ? Application->Title().str() : ProgramFileName();
}

const TDialogLook& LookOf(TDialogKind kind) {
    static const std::map<TDialogKind, TDialogLook> looks = {
        {TDialogKind::Message,
         {QMessageBox::NoIcon, {{"&OK", QMessageBox::AcceptRole, mrOk}}, ProgramFileName}},
        {TDialogKind::Confirm,
         {QMessageBox::Question,
          {{"&Yes", QMessageBox::YesRole, mrYes}, {"&No", QMessageBox::NoRole, mrNo}},
          [] { return std::string("Confirm"); }}},
        {TDialogKind::Error,
         {QMessageBox::Critical, {{"OK", QMessageBox::AcceptRole, mrOk}}, ApplicationTitle}},
    };
    return looks.at(kind);
}

TModalResult RealDialog(const TDialogCall& call) {
    const TDialogLook& look = LookOf(call.Kind);
    QMessageBox box(Owner());
    box.setWindowTitle(AnsiToQt(call.Caption));
    box.setText(ToQt(call.Text));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(look.Icon);
    std::vector<QPushButton*> buttons;
    for (const TDialogButton& b : look.Buttons)
        buttons.push_back(box.addButton(QString::fromLatin1(b.Caption), b.Role));
    box.setDefaultButton(call.NoByDefault ? buttons.back() : buttons.front());
    box.setEscapeButton(buttons.back());
    PlaceBox(box, call.X, call.Y);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return look.Buttons[i].Answer;
    return look.Buttons.back().Answer;
}

TSaveFileSeam& SaveFileSeam() {
    static TSaveFileSeam seam;
    return seam;
}

TPrintSeam& PrintSeam() {
    static TPrintSeam seam;
    return seam;
}

TModalResult Run(const TDialogCall& call) {
    if (Seam()) return Seam()(call);
    return RealDialog(call);
}

TModalResult Show(TDialogKind kind, std::string_view text, int x = -1, int y = -1) {
    return Run({kind, LookOf(kind).Caption(), std::string(text), x, y});
}

} // namespace

void SetDialogSeam(TDialogSeam seam) {
    Seam() = std::move(seam);
}

std::string ProgramFileName() {
    return QtToAnsi(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void ShowMessage(std::string_view text) {
    Show(TDialogKind::Message, text);
}

TModalResult ConfirmDialogPos(std::string_view text, int x, int y, bool noByDefault) {
    TDialogCall call{TDialogKind::Confirm, LookOf(TDialogKind::Confirm).Caption(), std::string(text), x, y};
    call.NoByDefault = noByDefault;
    return Run(call) == mrYes ? mrYes : mrNo;
}

void ShowErrorBox(std::string_view text) {
    Show(TDialogKind::Error, std::string(text) + ".");
}

void SetSaveFileSeam(TSaveFileSeam seam) {
    SaveFileSeam() = std::move(seam);
}

void SetPrintSeam(TPrintSeam seam) {
    PrintSeam() = std::move(seam);
}

std::optional<std::string> AskSaveFileName(const TSaveFileCall& call) {
    if (SaveFileSeam()) return SaveFileSeam()(call);
    QString chosen = QFileDialog::getSaveFileName(Owner(), AnsiToQt(call.Caption), AnsiToQt(call.Suggested),
                                                  AnsiToQt(call.Filter));
    if (chosen.isEmpty()) return std::nullopt;
    std::string name = QtToAnsi(chosen);
    // The file path takes names in the code page; one it cannot hold would name another file.
    if (AnsiToQt(name) != chosen) RaiseError("Cannot create file %s", name);
    return name;
}

bool AskPrinter(TPrinterJob& job) {
    if (PrintSeam()) return PrintSeam()(job.Printer());
    return job.AskWithBox(Owner());
}

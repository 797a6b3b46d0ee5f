/*
 * Shows the program's message, confirmation and error boxes and waits for the answer. Each public
 * function packs its request into one call record and passes it to Run, which gives it to the
 * installed seam or, with none set, builds a Qt message box from it.
 */
#include "platform/Dialogs.h"

#include "platform/Application.h"
#include "platform/CodePage.h"

#include <QApplication>
#include <QFileInfo>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

// Made on first use, so it can be set or read at any point of start-up.
TDialogSeam& Seam() {
    static TDialogSeam seam;
    return seam;
}

// Drops the CR of each CR LF, so "a\r\nb" becomes "a\nb"; a CR without a LF after it stays.
QString ToQt(std::string_view text) {
    std::string lf;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lf.push_back(text[i]);
    }
    return AnsiToQt(lf);
}

QWidget* Owner() {
    // Owned by the active window, so closing the box hands the focus back to it.
    TForm* active = Application ? Application->ActiveForm() : nullptr;
    return active ? active->Window() : nullptr;
}

// The layout is settled first, since centring needs the box's final size before it is shown. If
// either coordinate is negative, both are ignored: a 200 by 100 box on a 640 by 480 screen goes to
// 220, 190.
void PlaceBox(QMessageBox& box, int x, int y) {
    box.layout()->activate();
    box.adjustSize();
    if (x < 0 || y < 0) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect area = screen ? screen->geometry() : QRect(0, 0, 640, 480);
        x = area.x() + (area.width() - box.width()) / 2;
        y = area.y() + (area.height() - box.height()) / 2;
    }
    box.move(x, y);
}

TModalResult RealDialog(const TDialogCall& call) {
    QMessageBox box(Owner());
    box.setWindowTitle(AnsiToQt(call.Caption));
    box.setText(ToQt(call.Text));
    // Keeps Qt from reading markup in the text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    switch (call.Kind) {
    case TDialogKind::Message: {
        box.setIcon(QMessageBox::NoIcon);
        auto* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        PlaceBox(box, -1, -1);
        box.exec();
        return mrOk;
    }
    case TDialogKind::Confirm: {
        box.setIcon(QMessageBox::Question);
        auto* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        auto* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        // Escape answers No, and whatever is not a click on Yes counts as No.
        box.setEscapeButton(no);
        PlaceBox(box, call.X, call.Y);
        box.exec();
        return box.clickedButton() == yes ? mrYes : mrNo;
    }
    case TDialogKind::Error: {
        box.setIcon(QMessageBox::Critical);
        auto* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        PlaceBox(box, -1, -1);
        box.exec();
        return mrOk;
    }
    }
    return mrNone;
}

TModalResult Run(const TDialogCall& call) {
    if (Seam()) return Seam()(call);
    return RealDialog(call);
}

} // namespace

void SetDialogSeam(TDialogSeam seam) {
    Seam() = std::move(seam);
}

std::string ProgramFileName() {
    return QtToAnsi(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void ShowMessage(std::string_view text) {
    Run({TDialogKind::Message, ProgramFileName(), std::string(text)});
}

TModalResult ConfirmDialogPos(std::string_view text, int x, int y) {
    TModalResult answer = Run({TDialogKind::Confirm, "Confirm", std::string(text), x, y});
    // A seam may return any result; callers still get only mrYes or mrNo.
    return answer == mrYes ? mrYes : mrNo;
}

// Adds the final full stop itself, so "Disk full" is shown as "Disk full."; pass the text without
// one. Also works before the application object exists, under a fixed caption.
void ShowErrorBox(std::string_view text) {
    std::string caption = Application ? Application->Title().str() : std::string("Quazzle");
    Run({TDialogKind::Error, caption, std::string(text) + "."});
}

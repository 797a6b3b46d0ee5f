#include "platform/Printing.h"

#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/MediaModule.h"
#include "platform/Memo.h"
#include "platform/RunTime.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cerrno>

namespace {

constexpr const char* kOfferName = "quazzleStoryActions";

// The commands a finished story's box offers, for as long as it shows that story.
class TOffer : public QObject {
public:
    TOffer(QPlainTextEdit& box, std::function<std::vector<TMemoAction>()> actions,
           std::function<void()> ended)
        : QObject(&box), m_box(box), m_actions(std::move(actions)), m_ended(std::move(ended)),
          m_text(box.document()->toPlainText()) {
        setObjectName(QString::fromLatin1(kOfferName));
        box.installEventFilter(this);
        box.viewport()->installEventFilter(this);
        // Marks put on the text change its formats, not the text: the offer stays.
        connect(box.document(), &QTextDocument::contentsChange, this,
                [this](int from, int removed, int added) {
                    if (removed != added || (from == 0 && m_box.document()->toPlainText() != m_text)) End();
                });
        for (const TMemoAction& action : m_actions()) {
            if (action.Keys.empty()) continue;
            auto* key = new QShortcut(QKeySequence(QString::fromLatin1(action.Keys)), &box);
            m_keyObjects.push_back(key);
            key->setContext(Qt::WindowShortcut);
            std::size_t index = m_keys.size();
            m_keys.push_back(action.Keys);
            connect(key, &QShortcut::activated, this, [this, index] { RunKey(index); });
        }
    }

    // Ends the offer: the box shows the story no more.
    void End() {
        if (m_over) return;
        m_over = true;
        m_box.removeEventFilter(this);
        m_box.viewport()->removeEventFilter(this);
        // Gone with the offer, so that play after play leaves no key behind on the box.
        for (QShortcut* key : m_keyObjects) {
            key->setEnabled(false);
            key->deleteLater();
        }
        m_keyObjects.clear();
        std::function<void()> ended = std::move(m_ended);
        deleteLater();
        if (ended) DispatchEvent(ended);
    }
    bool Over() const { return m_over; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ContextMenu:
            ShowMenu(static_cast<QContextMenuEvent&>(*event));
            return true;
        case QEvent::HideToParent:
            // Hidden by the program, also in a window no one sees; a window minimised still shows it.
            if (watched == &m_box) End();
            break;
        case QEvent::ReadOnlyChange:
            if (watched == &m_box && !m_box.isReadOnly()) End();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The box's own menu with the commands after it, popped up as the box pops its own up: the
    // command chosen runs as an event of its own once the menu has gone.
    void ShowMenu(const QContextMenuEvent& event) {
        bool mouse = event.reason() == QContextMenuEvent::Mouse;
        QPoint at = mouse ? event.pos() : m_box.cursorRect().center();
        QMenu* menu = m_box.createStandardContextMenu(at);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        for (TMemoAction& action : m_actions()) {
            QAction* item = menu->addAction(AnsiToQt(action.Caption));
            if (!action.Keys.empty()) item->setShortcut(QKeySequence(QString::fromLatin1(action.Keys)));
            connect(item, &QAction::triggered, menu, [run = std::move(action.Run)] {
                if (run) DispatchEvent(run);
            });
        }
        menu->popup(mouse ? event.globalPos() : m_box.viewport()->mapToGlobal(at));
    }
    void RunKey(std::size_t index) {
        if (m_over || !m_box.isVisible()) return;
        for (TMemoAction& action : m_actions())
            if (action.Keys == m_keys[index] && action.Run) {
                DispatchEvent(action.Run);
                return;
            }
    }

    QPlainTextEdit& m_box;
    std::function<std::vector<TMemoAction>()> m_actions;
    std::function<void()> m_ended;
    QString m_text;
    std::vector<std::string> m_keys;
    std::vector<QShortcut*> m_keyObjects;
    bool m_over = false;
};

TOffer* OfferOf(const QPlainTextEdit& box) {
    auto* offer = box.findChild<TOffer*>(QString::fromLatin1(kOfferName), Qt::FindDirectChildrenOnly);
    return offer && !offer->Over() ? offer : nullptr;
}

// The box's document under its heading, laid out for pages of `page` (in the layout's pixels).
std::unique_ptr<QTextDocument> PrintableCopy(const QPlainTextEdit& box, std::string_view heading,
                                             const QFont& headingFont, QSizeF page) {
    std::unique_ptr<QTextDocument> doc(box.document()->clone());
    doc->setDefaultFont(box.font());
    QTextCursor cursor(doc.get());
    cursor.movePosition(QTextCursor::Start);
    QTextBlockFormat story = cursor.blockFormat();
    cursor.insertBlock(story);
    cursor.movePosition(QTextCursor::Start);
    QTextBlockFormat title = story;
    title.setBottomMargin(QFontMetricsF(headingFont).height() * 0.75);
    cursor.setBlockFormat(title);
    QTextCharFormat titleLook;
    titleLook.setFont(headingFont, QTextCharFormat::FontPropertiesAll);
    cursor.setBlockCharFormat(titleLook);
    cursor.insertText(AnsiToQt(heading), titleLook);
    doc->setPageSize(page);
    return doc;
}

// Page sizes are in points; the copy is laid out in pixels of the screen the box is drawn for.
QSizeF LayoutPage(const QPageLayout& layout) {
    QScreen* screen = QGuiApplication::primaryScreen();
    qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return layout.paintRect(QPageLayout::Point).size() * (dpi / 72.0);
}

const QMarginsF kMargins(20, 20, 20, 20); // millimetres

// Draws the copy page by page, each line once, on the page its layout put it on: none shows (or
// is found in the file's text) twice at a page break.
// False when the device would not be painted on.
bool PaintPages(QTextDocument& doc, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const QSizeF page = doc.pageSize();
    const qreal sx = device.width() / page.width();
    const qreal sy = device.height() / page.height();
    painter.setPen(Qt::black);
    QTextBlock block = doc.begin();
    int line = 0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0 && !device.newPage()) return false;
        const qreal bottom = (i + 1) * page.height();
        painter.save();
        painter.scale(sx, sy);
        painter.translate(0, -i * page.height());
        // Every line that ends on this page, in order; the layout put each wholly on one page.
        for (; block.isValid(); block = block.next(), line = 0) {
            QTextLayout* layout = block.layout();
            for (; line < layout->lineCount(); ++line) {
                QTextLine text = layout->lineAt(line);
                if (layout->position().y() + text.y() + text.height() > bottom + 0.5) break;
                text.draw(&painter, layout->position());
            }
            if (line < layout->lineCount()) break;
        }
        painter.restore();
    }
    return painter.end();
}

} // namespace

void TMemo::OfferActions(std::function<std::vector<TMemoAction>()> actions, std::function<void()> ended) {
    QPlainTextEdit* box = Editor();
    if (TOffer* old = OfferOf(*box)) old->End();
    new TOffer(*box, std::move(actions), std::move(ended));
}

bool TMemo::OffersActions() const {
    return OfferOf(*Editor()) != nullptr;
}

namespace {

// The PDF file's bytes of a box's document under its heading, on pages of `layout`.
std::string PdfOf(const QPlainTextEdit& box, std::string_view heading, const QFont& headingFont,
                  const QPageLayout& layout) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(AnsiToQt(heading));
        writer.setCreator(QStringLiteral("Quazzle"));
        writer.setPageLayout(layout);
        auto doc = PrintableCopy(box, heading, headingFont, LayoutPage(writer.pageLayout()));
        if (!PaintPages(*doc, writer)) RaiseError("Cannot print %s", std::string(heading));
    }
    return bytes.toStdString();
}

} // namespace

std::string TMemo::PrintedPdf(std::string_view heading, const TControl& headingLook) const {
    QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, kMargins, QPageLayout::Millimeter);
    return PdfOf(*Editor(), heading, headingLook.Widget()->font(), a4);
}

bool TMemo::PrintWithHeading(std::string_view heading, const TControl& headingLook,
                             const std::function<bool(const std::string&)>& mayWriteFile) const {
    // The printer and its box are in the media module; without it nothing can be printed.
    std::string why;
    const TMediaModule* media = MediaModule(&why);
    if (!media) RaiseError("%s", why);
    std::unique_ptr<TPrinterJob> job = media->NewPrinterJob(AnsiToQt(heading));
    if (!AskPrinter(*job)) return false;
    job->SetUp(QStringLiteral("Quazzle"), kMargins);
    if (QString pdf = job->PdfFileName(); !pdf.isEmpty()) {
        // Printed to a file: asked whether that name may be written, then written whole through
        // the one file path, as "Save as PDF..." does, never by the printer over a file in place.
        std::string file = QtToAnsi(pdf);
        if (mayWriteFile(file))
            WriteWholeFile(file, PdfOf(*Editor(), heading, headingLook.Widget()->font(), job->PageLayout()));
        return true;
    }
    auto doc = PrintableCopy(*Editor(), heading, headingLook.Widget()->font(), LayoutPage(job->PageLayout()));
    if (!PaintPages(*doc, job->Pages()) || job->Failed())
        RaiseError(PrintFailedMessage, std::string(heading));
    return true;
}

std::string DocumentsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Offered only where it is: else the box would open in the working folder, among the stories.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return QtToAnsi(folder);
}

std::string NameInWorkingFolder(const std::string& path) {
    QFileInfo file(AnsiToQt(path));
    // A link is judged by the file it leads to: a write through it lands there.
    for (int hop = 0; hop < 40 && file.isSymLink(); ++hop) file = QFileInfo(file.symLinkTarget());
    QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || folder != QDir::current().canonicalPath()) return {};
    return QtToAnsi(file.fileName());
}

void WriteWholeFile(const std::string& name, std::string_view bytes) {
    // Outside the working folder no start sweeps what a killed save of this name left beside it.
    rtl::SweepLeftoversOf(name);
    int made = rtl::CreateWholeFile(name, bytes);
    // A folder that takes no new file may still hold one this user may write: replaced as a save
    // replaces a story there, in place.
    bool refusedHere = (made == EACCES || made == EPERM) && rtl::Exists(name);
    if (made == EEXIST || refusedHere) {
        rtl::ReplaceWholeFile(name, bytes);
        return;
    }
    if (made != 0) RaiseError("Cannot create file %s", name);
}

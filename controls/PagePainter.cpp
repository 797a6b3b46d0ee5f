#include "controls/PagePainter.h"

#include "controls/Controls.h"
#include "controls/Dialogs.h"
#include "controls/MediaLoader.h"
#include "controls/Memo.h"
#include "runtime/CodePage.h"
#include "runtime/Errors.h"
#include "runtime/RunTime.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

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

std::string PrintedPdf(const TMemo& memo, std::string_view heading, const TControl& headingLook) {
    QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, kMargins, QPageLayout::Millimeter);
    return PdfOf(*memo.Editor(), heading, headingLook.Widget()->font(), a4);
}

bool PrintWithHeading(const TMemo& memo, std::string_view heading, const TControl& headingLook,
                      const std::function<bool(const std::string&)>& mayWriteFile) {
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
            rtl::WriteWholeFile(
                file, PdfOf(*memo.Editor(), heading, headingLook.Widget()->font(), job->PageLayout()));
        return true;
    }
    auto doc =
        PrintableCopy(*memo.Editor(), heading, headingLook.Widget()->font(), LayoutPage(job->PageLayout()));
    if (!PaintPages(*doc, job->Pages()) || job->Failed())
        RaiseError(PrintFailedMessage, std::string(heading));
    return true;
}

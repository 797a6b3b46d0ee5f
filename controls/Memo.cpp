#include "controls/Memo.h"

#include "runtime/CodePage.h"
#include "runtime/Errors.h"
#include "runtime/RunTime.h"

#include <QColor>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <limits>

namespace {

// The format property that names a mark's kind, for reading the marks back.
constexpr int kMarkProperty = QTextFormat::UserProperty + 1;

QString ToQtText(std::string_view text) {
    return AnsiLinesToQt(text);
}

// A text the box would give back just as it was put in, once its breaks are CR LF.
bool KeepsAsText(std::string_view text) {
    return text.find('\0') == std::string_view::npos;
}

// The bytes a text takes in a story file: a line break is CR LF.
long long FileBytes(const QString& text) {
    long long bytes = text.size();
    for (QChar c : text)
        if (c == QChar::ParagraphSeparator || c == QLatin1Char('\n')) ++bytes;
    return bytes;
}

// What could not be read back from a story file is never written to one.
void RefuseOverFileSize(const std::string& text) {
    if (static_cast<long long>(text.size()) > TMemo::MaxFileText) RaiseError("Text greater than 32K");
}

// The longest start of a text that takes no more than `room` bytes.
QString CutToFit(QString text, long long room) {
    long long bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bytes += text[i] == QLatin1Char('\n') ? 2 : 1;
        if (bytes > room) return text.left(i);
    }
    return text;
}

// The box of a memo. Tab moves the focus on, as in every other control; a box with a limit takes
// typing, pasting and dropping only as far as its limit, as a full edit box does.
class TMemoBox : public QPlainTextEdit {
public:
    explicit TMemoBox(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }
    long long Limit = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // A Tab that found no other control to go to is no character either.
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            e->ignore();
            return;
        }
        long long needed = 0;
        bool control = (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            needed = control ? 0 : 2;
        else if (!control && !e->text().isEmpty() && e->text().at(0).isPrint())
            needed = FileBytes(e->text());
        if (needed > Room()) {
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void insertFromMimeData(const QMimeData* source) override {
        if (Limit <= 0 || !source->hasText()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        QString text = source->text();
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        insertPlainText(CutToFit(text, Room()));
    }
    // The characters the box holds, as they are: Qt's own copy gives a no-break space as a blank.
    QMimeData* createMimeDataFromSelection() const override {
        QString text = textCursor().selectedText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        auto* data = new QMimeData;
        data->setText(text);
        return data;
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        if (Limit <= 0 || FileBytes(e->commitString()) <= Room()) {
            QPlainTextEdit::inputMethodEvent(e);
            return;
        }
        QInputMethodEvent cut(e->preeditString(), e->attributes());
        cut.setCommitString(CutToFit(e->commitString(), Room()), e->replacementStart(),
                            e->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
    }

private:
    // What may still go in where the cursor is, a selection being replaced. A text already over
    // the limit (a loaded file whose lone LFs each became CR LF) still takes what makes it no
    // longer, so it can be shortened.
    long long Room() const {
        if (Limit <= 0) return std::numeric_limits<long long>::max();
        const QTextDocument* doc = document();
        long long held = doc->characterCount() - 1 + (doc->blockCount() - 1);
        return std::max(Limit - held, 0LL) + FileBytes(textCursor().selectedText());
    }
};

// Made in its window's font (see TApplicationFontAs).
TMemoBox* NewMemoBox(QWidget* parent) {
    TApplicationFontAs font(parent);
    return new TMemoBox(parent);
}

} // namespace

TMemo::TMemo(QWidget* parent) : THolding(NewMemoBox(parent)), m_lines(*this) {
    auto* e = Bare();
    e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QObject::connect(e->document(), &QTextDocument::contentsChanged, e, [this] { m_displayValid = false; });
}

void TMemo::WidgetEvent(int type) {
    THoldingControl::WidgetEvent(type);
    // The scroll bar and the font the lines are laid out in may have changed.
    if (type == QEvent::StyleChange || type == QEvent::FontChange) {
        m_wrapTaken = -1;
        m_displayValid = false;
    }
}

QPlainTextEdit* TMemo::Editor() const {
    return Reached();
}

void TMemo::PutInWidget(std::string_view text) const {
    // The same text: the lines as laid out stay good.
    bool valid = m_displayValid;
    Bare()->setPlainText(ToQtText(text));
    m_displayValid = valid;
}

bool TMemo::WidgetIsEmpty() const {
    return Bare()->document()->isEmpty();
}

std::string TMemo::Text() const {
    if (const std::string* held = Held()) return *held;
    // Block by block: the document's plain text would turn every no-break space into a blank.
    std::vector<std::string> lines;
    for (QTextBlock block = Bare()->document()->begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        lines.push_back(QtToAnsi(text));
    }
    return WithBreaks(JoinWithBreaks(lines, "\n"));
}

void TMemo::SetText(std::string_view text) {
    m_displayValid = false;
    if (Unseen() && KeepsAsText(text)) {
        Hold(WithBreaks(text));
        return;
    }
    Release();
    Bare()->setPlainText(ToQtText(text));
}

void TMemo::AddLine(std::string_view line) {
    m_displayValid = false;
    std::string* held = Held();
    if (!held && Unseen() && line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos) {
        Hold(Text());
        held = Held();
    }
    if (held) {
        // A text that ends with a line break takes the line in its empty last line, and a break after it.
        if (!held->empty() && !held->ends_with("\r\n")) *held += "\r\n";
        *held += line;
        *held += "\r\n";
        return;
    }
    auto* doc = Bare()->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    if (!doc->lastBlock().text().isEmpty()) cursor.insertBlock();
    cursor.insertText(AnsiToQt(line));
    cursor.insertBlock();
}

bool TMemo::ReadOnly() const {
    return Bare()->isReadOnly();
}

void TMemo::SetReadOnly(bool readOnly) {
    Bare()->setReadOnly(readOnly);
    // A finished story can still be selected and copied, with the mouse and the keyboard.
    if (readOnly) Bare()->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int TMemo::WrapWidth() const {
    const auto* e = Bare();
    // What the frame, the scroll bar and the margins take is worked out once, not for every line
    // a play reads: they change only with the design, the style or the font.
    if (m_wrapTaken < 0) {
        int taken = 2 * e->frameWidth();
        if (e->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            taken += e->verticalScrollBar()->sizeHint().width();
        taken += static_cast<int>(2 * e->document()->documentMargin());
        m_wrapTaken = taken;
    }
    int width = e->width() - m_wrapTaken;
    return width > 1 ? width : 1;
}

const std::vector<std::string>& TMemo::DisplayLines() const {
    const auto* e = Bare();
    int width = WrapWidth();
    // A change of font drops the lines (WidgetEvent); a change of size shows in the width.
    if (m_displayValid && width == m_displayWidth) return m_display;
    QFont font = e->document()->defaultFont();

    m_display.clear();
    QTextOption option = e->document()->defaultTextOption();
    option.setWrapMode(e->wordWrapMode());
    auto layOut = [&](const QString& text) {
        if (text.isEmpty()) {
            m_display.emplace_back();
            return;
        }
        // Laid out the way the box lays out its own blocks, at the width it would give them.
        QTextLayout layout(text, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            m_display.push_back(QtToAnsi(text.mid(line.textStart(), line.textLength())));
        }
        layout.endLayout();
    };
    if (const std::string* held = Held()) {
        // The box's blocks would be the text's lines.
        for (std::string_view line : SplitAtBreaks(*held)) layOut(AnsiToQt(line));
    } else {
        for (QTextBlock block = e->document()->begin(); block.isValid(); block = block.next())
            layOut(block.text());
    }
    m_displayValid = true;
    m_displayWidth = width;
    return m_display;
}

std::string TMemo::ReadFileBytes(const std::string& fileName) {
    rtl::TFileReader file(fileName);
    // Refused from its size: a file too large for the box is not read at all.
    if (file.Size() > MaxFileText) RaiseError("Text greater than 32K");
    std::string bytes(static_cast<std::size_t>(MaxFileText) + 1, '\0');
    std::size_t size = 0;
    while (size < bytes.size()) {
        std::size_t n = file.Read(bytes.data() + size, bytes.size() - size);
        if (n == 0) break;
        size += n;
    }
    // It grew after it was opened.
    if (size > static_cast<std::size_t>(MaxFileText)) RaiseError("Text greater than 32K");
    bytes.resize(size);
    return bytes;
}

std::string TMemo::LoadFromFile(const std::string& fileName) {
    std::string bytes = ReadFileBytes(fileName);
    std::string_view text = bytes;
    if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    SetText(text);
    return bytes;
}

void TMemo::SaveToFile(const std::string& fileName) const {
    std::string text = Text();
    RefuseOverFileSize(text);
    rtl::ReplaceWholeFile(fileName, text);
}

void TMemo::CheckFileSize() const {
    RefuseOverFileSize(Text());
}

void TMemo::ApplyDesign(const TDesign& d) {
    TControl::ApplyDesign(d);
    Bare()->setVerticalScrollBarPolicy((d.Options & doVScroll) ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAsNeeded);
    SetReadOnly((d.Options & doReadOnly) != 0);
    static_cast<TMemoBox*>(Bare())->Limit = d.Limit;
    m_wrapTaken = -1;
    m_displayValid = false;
}

// --- lines

int TMemoLines::Count() const {
    const auto& lines = m_memo.DisplayLines();
    int n = static_cast<int>(lines.size());
    if (n > 0 && lines.back().empty()) --n;
    return n;
}

ShortString TMemoLines::Get(int index) const {
    // Past the count is the empty last line, or nothing.
    const auto& lines = m_memo.DisplayLines();
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return {};
    return ShortString(lines[static_cast<std::size_t>(index)]);
}

void TMemoLines::Add(std::string_view line) {
    m_memo.AddLine(line);
}

void TMemoLines::Delete(int index) {
    auto lines = GetAll();
    if (index < 0 || index >= static_cast<int>(lines.size())) return;
    lines.erase(lines.begin() + index);
    SetAll(std::move(lines));
}

void TMemoLines::Clear() {
    m_memo.Clear();
}

void TMemoLines::SetAll(std::vector<std::string> lines) {
    m_memo.SetText(JoinWithBreaks(lines, "\r\n", true));
}

// --- marks

void TMemo::MarkRange(int line, int start, int length, TMarkKind kind, std::string_view tooltip) {
    QTextBlock block = Editor()->document()->findBlockByNumber(line);
    if (!block.isValid() || start < 0 || length <= 0 || start >= block.length() - 1) return;
    int end = std::min(start + length, block.length() - 1);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + start);
    cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    // Apart from the story's own upper-case text also in a bold font: a typed word underlined in
    // blue, a drawn one in grey italics.
    if (kind == TMarkKind::Typed) {
        format.setFontWeight(QFont::Bold);
        format.setFontUnderline(true);
        format.setForeground(QColor(0, 0, 255));
    } else {
        format.setFontItalic(true);
        format.setForeground(QColor(96, 96, 96));
    }
    format.setProperty(kMarkProperty, static_cast<int>(kind));
    if (!tooltip.empty()) format.setToolTip(AnsiToQt(tooltip));
    cursor.mergeCharFormat(format);
}

std::vector<TMarkedRange> TMemo::MarkedRanges() const {
    std::vector<TMarkedRange> ranges;
    if (Held()) return ranges;
    for (QTextBlock block = Bare()->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(kMarkProperty)) continue;
            TMarkedRange range{block.blockNumber(), fragment.position() - block.position(), fragment.length(),
                               static_cast<TMarkKind>(format.intProperty(kMarkProperty)),
                               QtToAnsi(format.toolTip())};
            // Two fragments of one mark side by side are one stretch.
            if (!ranges.empty()) {
                TMarkedRange& last = ranges.back();
                if (last.Line == range.Line && last.Start + last.Length == range.Start &&
                    last.Kind == range.Kind && last.Tooltip == range.Tooltip) {
                    last.Length += range.Length;
                    continue;
                }
            }
            ranges.push_back(std::move(range));
        }
    }
    return ranges;
}

#pragma once
// The multi-line text box. Its lines are counted and read as the box displays them: a stored line
// wider than the box is as many lines as the box wraps it into, also while the box is hidden.

#include "controls/Controls.h"
#include "runtime/Strings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QPlainTextEdit;
class TMemo;

// How a marked stretch of a memo's text stands out; the text itself stays as it is.
enum class TMarkKind {
    Typed, // bold, underlined, blue
    Drawn, // italic, grey
};

// A marked stretch: a stored line of the text (from 0), the first character of the stretch in it
// (from 0) and its length, all in characters of the code page.
struct TMarkedRange {
    int Line, Start, Length;
    TMarkKind Kind;
    std::string Tooltip;
    bool operator==(const TMarkedRange&) const = default;
};

class TMemoLines : public TStrings {
public:
    explicit TMemoLines(TMemo& memo) : m_memo(memo) {}
    // An empty last line is not counted: a text ending in a line break has as many lines as breaks.
    int Count() const override;
    // A line keeps its first 255 characters; at or past the count it is empty.
    ShortString Get(int index) const override;
    // Adds a line at the end, as its own line.
    void Add(std::string_view line) override;
    void Delete(int index) override;
    void Clear() override;
    void SetAll(std::vector<std::string> lines) override;

private:
    TMemo& m_memo;
};

class TMemo : public THolding<QPlainTextEdit> {
public:
    // The most a story text may hold when read from a file.
    static constexpr long long MaxFileText = 32758;

    explicit TMemo(QWidget* parent);

    TMemoLines& Lines() { return m_lines; }
    const TMemoLines& Lines() const { return m_lines; }

    // The whole text, lines separated by CR LF, nothing added after the last.
    std::string Text() const;
    // CR LF, a lone CR and a lone LF all break a line.
    void SetText(std::string_view text);
    void Clear() { SetText(""); }

    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    // Reads a whole file: more than MaxFileText bytes is refused with "Text greater than 32K";
    // the text ends at the first NUL. "Cannot open file %s" when it cannot be read. Gives the
    // file's bytes as they were read, the NUL and what follows it included.
    std::string LoadFromFile(const std::string& fileName);
    // The bytes of a file as LoadFromFile reads them, with its refusals, into no box.
    static std::string ReadFileBytes(const std::string& fileName);
    // Writes the whole text byte for byte. The file is replaced whole or not at all:
    // "Cannot create file %s" when it cannot be created, "Stream write error" when a write fails.
    // A text of more than MaxFileText bytes is refused with "Text greater than 32K", the file
    // left as it was: it could not be read back.
    void SaveToFile(const std::string& fileName) const;
    // "Text greater than 32K" when the text, its breaks CR LF, is longer than a story file may be.
    void CheckFileSize() const;

    // The box itself, holding the memo's text.
    QPlainTextEdit* Editor() const;
    // The width that lines wrap at, in pixels, worked out from the box's own size.
    int WrapWidth() const;
    // The display lines, uncut.
    const std::vector<std::string>& DisplayLines() const;

    void ApplyDesign(const TDesign& design) override;

    // Marks a stretch of a stored line as a character format of the box's own document, with a
    // tooltip where one is given; a stretch past the line's end is cut to it. What the text
    // reads, copies and saves as does not change. A new text takes every mark away.
    void MarkRange(int line, int start, int length, TMarkKind kind, std::string_view tooltip = {});
    // Every marked stretch, in the order of the text.
    std::vector<TMarkedRange> MarkedRanges() const;

protected:
    void SetDesignText(const char* text) override { SetText(text ? text : ""); }
    // A held text has its lines CR LF, nothing after the last but what was put there.
    void PutInWidget(std::string_view text) const override;
    bool WidgetIsEmpty() const override;
    void WidgetEvent(int type) override;

private:
    friend class TMemoLines;
    void AddLine(std::string_view line);
    TMemoLines m_lines;
    mutable int m_wrapTaken = -1; // the frame, scroll bar and margins, in pixels; -1 until worked out
    // A view of the box's text as laid out; dropped whenever the text, size or font changes.
    mutable std::vector<std::string> m_display;
    mutable bool m_displayValid = false;
    mutable int m_displayWidth = -1;
};

#pragma once
// The items of a list box or combo box. The widget shows them straight from this model, so a
// whole load is one model reset, not an insert and a repaint per item.
//
// The items lie in one buffer of text, lines broken at CR LF, LF or a lone CR. A load hands the
// model the text it read and the number of its lines; where each line lies is worked out only
// when an item is read by position, and a sorted list is put in order only then (an item read,
// the list shown, a selection, a search, a change). A play loads a word file, draws among its
// usable items and reads the one drawn, and so never pays for either.

#include "platform/Strings.h"

#include <QAbstractListModel>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A growing buffer of bytes that are not cleared first: a load reads straight into it.
class TItemText {
public:
    TItemText() = default;
    TItemText(TItemText&&) noexcept = default;
    TItemText& operator=(TItemText&&) noexcept = default;

    const char* Data() const { return m_data.get(); }
    char* Data() { return m_data.get(); }
    std::size_t Size() const { return m_size; }
    std::size_t Capacity() const { return m_capacity; }
    std::string_view View() const { return {m_data.get(), m_size}; }

    // Room for at least `capacity` bytes; the bytes held so far stay.
    void Reserve(std::size_t capacity);
    // The bytes beyond `size` are dropped; a larger size takes bytes written into the room.
    void SetSize(std::size_t size) { m_size = size; }
    void Append(std::string_view bytes);

    // The marks of CountLineEnds for these bytes as they were read; empty when there are none.
    std::vector<std::uint32_t> Marks;

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// How a text breaks into lines: its line ends (a LF, or a CR not followed by LF), counted.
struct TLineCount {
    std::size_t Ends = 0;
    // Some line may be blank: one starts with a blank or a break, or is empty.
    bool MayHaveBlanks = false;
    // The first NUL or Ctrl-Z, where the counting stopped; npos when there is none.
    std::size_t Stop = std::string_view::npos;
};
// Every kMarkStep bytes after the first a count keeps the number of line ends before that place
// (mark k for the place (k + 1) * kMarkStep), so that a line is found from the nearest mark, not
// from the start.
inline constexpr std::size_t kMarkStep = 2048;
// The line ends within [from, to) of the text, up to a NUL or Ctrl-Z; a CR at the text's very end
// is a line end. `marks`, when given and counting from 0, gets the marks (on some machines none).
TLineCount CountLineEnds(std::string_view text, std::size_t from, std::size_t to,
                         std::vector<std::uint32_t>* marks = nullptr);
// The lines of a whole text: the line ends, and one more for a last line with no break.
std::size_t LinesOf(std::string_view text, const TLineCount& ends);
// Where line `line` (from 0) starts: just after the line end before it.
std::size_t LineStart(std::string_view text, std::size_t line, const std::vector<std::uint32_t>& marks = {});

class TItemModel : public QAbstractListModel, public TStrings {
    Q_OBJECT
public:
    // How many items a list control takes before it refuses more.
    static constexpr int Capacity = 32767;

    explicit TItemModel(bool sorted, QObject* parent = nullptr);

    bool Sorted() const { return m_sorted; }

    int Count() const override { return m_count; }
    ShortString Get(int index) const override;
    void Add(std::string_view item) override;
    void Delete(int index) override;
    void Clear() override;
    void SetAll(std::vector<std::string> items) override;
    int IndexOf(std::string_view item) const override;
    // Where Add put its last item.
    int LastAdded() const { return m_lastAdded; }
    // The item at a position of the list, at most 255 characters.
    std::string_view Raw(int index) const;

    // Replaces every item with the lines of the text: `lines` of them (at most Capacity), as
    // CountLineEnds and LinesOf gave them. One model reset.
    void TakeText(TItemText text, std::size_t lines, bool mayHaveBlanks);

    // For a draw: the items that hold a character other than a blank, and the `k`th of them.
    // The order they are counted in is the list's own once it is in order, else the order they
    // were loaded in; either way each usable item has one number. Neither sorts the list.
    int UsableCount() const;
    std::string_view UsableAt(int k) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;

private:
    struct TSpan {
        std::uint32_t Offset;
        std::uint32_t Length;
    };
    std::string_view Text(const TSpan& span) const { return {m_text.Data() + span.Offset, span.Length}; }
    // The place of every item, in load order.
    void Index() const;
    // The places in list order: sorted, for a sorted list.
    void Order() const;
    void Replace(TItemText text, std::size_t lines, bool mayHaveBlanks, std::vector<TSpan> spans);

    bool m_sorted;
    int m_lastAdded = -1;
    int m_count = 0;
    TItemText m_text;
    mutable int m_usable = 0;      // -1 until counted
    mutable bool m_indexed = true; // m_spans holds every item
    mutable bool m_ordered = true; // ... in list order
    mutable std::vector<TSpan> m_spans;
};

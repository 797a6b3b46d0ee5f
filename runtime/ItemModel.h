#pragma once
// The items of a list box or combo box. The widget shows them straight from this model, so a
// whole load is one model reset, not an insert and a repaint per item.
//
// The items lie in one buffer of text. A load reads a line file into it as the file holds them
// (breaks and all, platform/LineCount has the rules) and counts its lines; where each line lies is
// worked out only when an item is read by position, and a sorted list is put in order only then
// (an item read, the list shown, a selection, a search, a change). Items added or set are kept
// each by its place and length, with no break after it. A play loads a word file, draws among its
// usable items and reads the one drawn: it finds where every item lies only when the file may
// hold a blank line (to count the usable ones), and it never sorts.
//
// A load reads into the buffer the last load left behind, and the two are kept for the next
// loads (grown, never shrunk, until the list goes): a play reads each word file into memory it
// has used before. A load with nothing to keep should its read fail (the list holds no items, or
// its caller empties the list then) reads into the buffer the items lie in, so that one load
// after another uses one buffer, not two.

#include "runtime/LineCount.h"
#include "runtime/Strings.h"

#include <QAbstractListModel>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {
class TFileReader;
}

class TItemModel : public QAbstractListModel, public TStrings {
    Q_OBJECT
public:
    // How many items a list control takes before it refuses more.
    static constexpr int Capacity = 32767;

    explicit TItemModel(bool sorted, QObject* parent = nullptr);

    bool Sorted() const { return m_sorted; }
    // The sorted setting of an empty list: there is nothing to put in order. False, and nothing
    // changed, when the list holds items.
    bool SetSortedWhileEmpty(bool sorted);

    int Count() const override { return m_count; }
    ShortString Get(int index) const override;
    void Add(std::string_view item) override;
    void Delete(int index) override;
    void Clear() override;
    void SetAll(std::vector<std::string> items) override;
    int IndexOf(std::string_view item) const override;
    // The item at a position of the list, at most 255 characters.
    std::string_view Raw(int index) const;

    // Replaces every item with the lines of the file, read to its end: one model reset. False
    // when the file holds more lines than the list takes; the list then holds the first Capacity
    // of them. A read that fails raises its error and leaves the items as they were, or the list
    // empty when `keepItems` is false (for a caller that empties the list when a load fails).
    bool LoadLines(rtl::TFileReader& file, bool keepItems = true);

    // For a draw: the items that hold a character other than a blank, and the `k`th of them.
    // The order they are counted in is the list's own once it is in order, else the order they
    // were loaded in; either way each usable item has one number. Neither sorts the list.
    int UsableCount() const;
    std::string_view UsableAt(int k) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;

private:
    // A buffer of bytes that are not cleared first, so that a read goes straight into it.
    class TText {
    public:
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

        // The marks of the count of these bytes, when they were counted in one piece.
        TLineMarks Marks;

    private:
        // The bytes start on a cache line: the kernel copies a read into such a buffer at its
        // fastest, a large word file several times faster than into one that starts elsewhere.
        static constexpr std::align_val_t kAlignment{64};
        struct TFree {
            void operator()(char* p) const { ::operator delete[](p, kAlignment); }
        };
        std::unique_ptr<char[], TFree> m_data;
        std::size_t m_size = 0;
        std::size_t m_capacity = 0;
    };

    // What a read of a file into a text gave.
    struct TRead {
        std::size_t Lines = 0; // at most Capacity
        bool MayHaveBlanks = false;
        bool Full = false; // the file held more lines
    };
    static TRead ReadText(rtl::TFileReader& file, TText& text);

    struct TSpan {
        std::uint32_t Offset;
        std::uint32_t Length;
    };
    std::string_view Text(const TSpan& span) const { return {m_text.Data() + span.Offset, span.Length}; }
    // The place of every item, in load order.
    void Index() const;
    // The places in list order: sorted, for a sorted list.
    void Order() const;
    // The items become the `lines` of `text` (the spare text, or the text itself), or the `spans`
    // of it when given: one reset, told to the views when they may hold something of the items.
    void Replace(TText& text, std::size_t lines, bool mayHaveBlanks, std::vector<TSpan>* spans);

    bool m_sorted;
    int m_count = 0;
    TText m_text;
    TText m_spare;                 // the text the next load or SetAll fills
    mutable bool m_looked = true;  // a view has asked since the items last changed as one
    mutable int m_usable = 0;      // -1 until counted
    mutable bool m_indexed = true; // m_spans holds every item
    mutable bool m_ordered = true; // ... in list order
    mutable std::vector<TSpan> m_spans;
};

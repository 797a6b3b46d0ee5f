#include "runtime/ItemModel.h"

#include "runtime/CodePage.h"
#include "runtime/Errors.h"
#include "runtime/RunTime.h"

#include <algorithm>
#include <cstring>

// --- the buffer

void TItemModel::TText::Reserve(std::size_t capacity) {
    if (capacity <= m_capacity) return;
    std::size_t grown = std::max(capacity, m_capacity + m_capacity / 2);
    std::unique_ptr<char[], TFree> data(static_cast<char*>(::operator new[](grown, kAlignment)));
    if (m_size > 0) std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = grown;
}

void TItemModel::TText::Append(std::string_view bytes) {
    Reserve(m_size + bytes.size());
    if (!bytes.empty()) std::memcpy(m_data.get() + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
}

// --- the read

namespace {

// The most of a word file held whole: more than any list the program can write (32,767 items of
// 255 characters and CR LF). Past it, only each line's first 255 characters are kept.
constexpr std::size_t kMostHeld = 16 * 1024 * 1024;

} // namespace

// The file up to its end, NUL or Ctrl-Z, read in as few reads as its size allows, its lines
// counted as they arrive; what lies after the last line the list takes is never read.
TItemModel::TRead TItemModel::ReadText(rtl::TFileReader& file, TText& text) {
    constexpr auto kMostLines = static_cast<std::size_t>(Capacity);
    auto size = static_cast<std::size_t>(std::max<long long>(file.Size(), 0));
    text.SetSize(0);
    text.Marks.clear();
    text.Reserve(std::min(size, kMostHeld) + 1);
    std::size_t counted = 0; // line ends counted below this; the last byte read waits for the next
    bool whole = true;       // read in one piece: the count keeps its marks
    TLineCount ends;
    for (;;) {
        if (text.Size() == text.Capacity()) {
            if (text.Size() >= kMostHeld) {
                // Held whole, a file this large could take any memory: its lines are cut and
                // counted again. Fewer lines than the list takes fit in half as much.
                text.SetSize(CutLongLines(text.Data(), text.Size()));
                counted = 0;
                ends = {};
            }
            if (text.Size() == text.Capacity()) text.Reserve(text.Capacity() * 2);
            whole = false;
        }
        std::size_t room = text.Capacity() - text.Size();
        std::size_t got = file.Read(text.Data() + text.Size(), room);
        text.SetSize(text.Size() + got);
        // A regular file reads short only at its end.
        bool ended = got < room;
        std::string_view all = text.View();
        std::size_t upTo = ended ? all.size() : all.size() - 1;
        TLineCount more = CountLineEnds(all, counted, upTo, whole && ended ? &text.Marks : nullptr);
        ends.Ends += more.Ends;
        ends.MayHaveBlanks = ends.MayHaveBlanks || more.MayHaveBlanks;
        counted = upTo;
        if (more.Stop != std::string_view::npos) {
            // The text ends at the first NUL or Ctrl-Z.
            text.SetSize(more.Stop);
            ended = true;
        }
        // Past the limit of the list: what follows is never read.
        if (ends.Ends > kMostLines || ended) break;
    }
    std::string_view all = text.View();
    std::size_t lines = ends.Ends > kMostLines ? kMostLines + 1 : LinesOf(all, ends);
    if (lines <= kMostLines) return {lines, ends.MayHaveBlanks, false};
    text.SetSize(LineStart(all, kMostLines, text.Marks));
    return {kMostLines, ends.MayHaveBlanks, true};
}

// --- the model

namespace {

bool FoldedLess(std::string_view a, std::string_view b) {
    return CompareText(a, b) < 0;
}

} // namespace

TItemModel::TItemModel(bool sorted, QObject* parent) : QAbstractListModel(parent), m_sorted(sorted) {}

bool TItemModel::SetSortedWhileEmpty(bool sorted) {
    if (m_count != 0) return false;
    m_sorted = sorted;
    m_ordered = true;
    return true;
}

void TItemModel::Index() const {
    if (m_indexed) return;
    std::string_view text = m_text.View();
    m_spans.clear();
    m_spans.reserve(static_cast<std::size_t>(m_count));
    std::size_t start = 0;
    while (m_spans.size() < static_cast<std::size_t>(m_count)) {
        std::string_view item = ItemAt(text, start);
        m_spans.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(item.size())});
        start = NextLineStart(text, start + item.size());
    }
    m_indexed = true;
}

void TItemModel::Order() const {
    Index();
    if (m_ordered) return;
    auto less = [this](const TSpan& a, const TSpan& b) { return FoldedLess(Text(a), Text(b)); };
    // Files the program wrote are in order already; equal texts keep the order they came in.
    if (!std::is_sorted(m_spans.begin(), m_spans.end(), less))
        std::stable_sort(m_spans.begin(), m_spans.end(), less);
    m_ordered = true;
}

std::string_view TItemModel::Raw(int index) const {
    Order();
    return Text(m_spans[static_cast<std::size_t>(index)]);
}

ShortString TItemModel::Get(int index) const {
    if (index < 0 || index >= Count()) return {};
    return ShortString(Raw(index));
}

void TItemModel::Add(std::string_view item) {
    if (Count() >= Capacity) RaiseError("Unable to insert a line");
    Order();
    ShortString text(item);
    TSpan span{static_cast<std::uint32_t>(m_text.Size()), static_cast<std::uint32_t>(text.size())};
    m_text.Append(text.view());
    auto at = m_spans.end();
    // Equal texts keep the order they came in.
    if (m_sorted)
        at = std::upper_bound(m_spans.begin(), m_spans.end(), text.view(),
                              [this](std::string_view a, const TSpan& b) { return FoldedLess(a, Text(b)); });
    int row = static_cast<int>(at - m_spans.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_spans.insert(at, span);
    ++m_count;
    if (m_usable >= 0 && HasNonBlank(text.view())) ++m_usable;
    // Told row by row: the next change as one is told as well.
    m_looked = true;
    endInsertRows();
}

void TItemModel::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    Order();
    bool usable = HasNonBlank(Raw(index));
    beginRemoveRows(QModelIndex(), index, index);
    m_spans.erase(m_spans.begin() + index);
    --m_count;
    if (m_usable >= 0 && usable) --m_usable;
    m_looked = true;
    endRemoveRows();
}

void TItemModel::Replace(TText& text, std::size_t lines, bool mayHaveBlanks, std::vector<TSpan>* spans) {
    // A view that has not asked since it was last told holds nothing of the items (no place, no
    // row count, no selection): it asks again when it is next shown or used. A play loads one
    // word file after another into the hidden word list, and only the first load is told.
    bool tell = m_looked;
    if (tell) beginResetModel();
    if (&text != &m_text) std::swap(m_text, text);
    m_count = static_cast<int>(lines);
    m_usable = mayHaveBlanks ? -1 : m_count;
    if (spans)
        m_spans.swap(*spans);
    else
        m_spans.clear();
    m_indexed = m_spans.size() == lines;
    m_ordered = !m_sorted || lines < 2;
    // What a view asks while it is told counts as asked.
    m_looked = false;
    if (tell) endResetModel();
}

void TItemModel::Clear() {
    // An empty list has nothing a reset would tell.
    if (m_count == 0 && m_text.Size() == 0) return;
    m_spare.SetSize(0);
    m_spare.Marks.clear();
    std::vector<TSpan> none;
    Replace(m_spare, 0, false, &none);
}

void TItemModel::SetAll(std::vector<std::string> items) {
    bool overflow = items.size() > static_cast<std::size_t>(Capacity);
    if (overflow) items.resize(static_cast<std::size_t>(Capacity));
    std::size_t total = 0;
    for (const auto& item : items) total += std::min(item.size(), ShortString::MaxLength);
    m_spare.SetSize(0);
    m_spare.Marks.clear();
    m_spare.Reserve(total);
    std::vector<TSpan> spans;
    spans.reserve(items.size());
    bool blanks = false;
    for (const auto& item : items) {
        std::string_view kept = std::string_view(item).substr(0, ShortString::MaxLength);
        spans.push_back(
            {static_cast<std::uint32_t>(m_spare.Size()), static_cast<std::uint32_t>(kept.size())});
        m_spare.Append(kept);
        blanks = blanks || !HasNonBlank(kept);
    }
    Replace(m_spare, spans.size(), blanks, &spans);
    if (overflow) RaiseError("Unable to insert a line");
}

bool TItemModel::LoadLines(rtl::TFileReader& file, bool keepItems) {
    // Nothing to keep should the read fail: it goes where the items lie, over them.
    bool over = !keepItems || m_count == 0;
    TText& text = over ? m_text : m_spare;
    TRead read;
    try {
        read = ReadText(file, text);
    } catch (...) {
        if (over) {
            // What the read left is no item's.
            m_text.SetSize(0);
            m_text.Marks.clear();
            std::vector<TSpan> none;
            if (m_count > 0) Replace(m_text, 0, false, &none);
        }
        throw;
    }
    Replace(text, read.Lines, read.MayHaveBlanks, nullptr);
    return !read.Full;
}

int TItemModel::UsableCount() const {
    if (m_usable < 0) {
        Index();
        m_usable = static_cast<int>(std::count_if(m_spans.begin(), m_spans.end(),
                                                  [this](const TSpan& s) { return HasNonBlank(Text(s)); }));
    }
    return m_usable;
}

std::string_view TItemModel::UsableAt(int k) const {
    if (k < 0 || k >= UsableCount()) return {};
    if (!m_indexed) {
        // Every item is usable here (blanks would have needed the places to be counted).
        std::string_view text = m_text.View();
        return ItemAt(text, LineStart(text, static_cast<std::size_t>(k), m_text.Marks));
    }
    if (m_usable == m_count) return Text(m_spans[static_cast<std::size_t>(k)]);
    for (const TSpan& span : m_spans)
        if (HasNonBlank(Text(span)) && k-- == 0) return Text(span);
    return {};
}

int TItemModel::IndexOf(std::string_view item) const {
    Order();
    // No item is longer than 255 characters. The text is folded once, and an item of another
    // length is passed over without a look at its characters.
    if (item.size() > ShortString::MaxLength) return -1;
    ShortString folded = LowerLetters(item);
    auto equal = [&folded](std::string_view text) {
        // Names that share a start (t01, t02, ...) differ mostly at their end: it is looked at first.
        std::size_t n = text.size();
        if (n > 0 && FoldLetter(text[n - 1]) != folded[n - 1]) return false;
        for (std::size_t i = 0; i + 1 < n; ++i)
            if (FoldLetter(text[i]) != folded[i]) return false;
        return true;
    };
    for (std::size_t i = 0; i < m_spans.size(); ++i)
        if (m_spans[i].Length == folded.size() && equal(Text(m_spans[i]))) return static_cast<int>(i);
    return -1;
}

int TItemModel::rowCount(const QModelIndex& parent) const {
    m_looked = true;
    return parent.isValid() ? 0 : Count();
}

QModelIndex TItemModel::index(int row, int column, const QModelIndex& parent) const {
    m_looked = true;
    // A position handed out is a position in list order.
    Order();
    return QAbstractListModel::index(row, column, parent);
}

QVariant TItemModel::data(const QModelIndex& index, int role) const {
    m_looked = true;
    if (!index.isValid() || index.row() >= Count()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return AnsiToQt(Raw(index.row()));
    return {};
}

#include "platform/ItemModel.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUAZZLE_AVX2 1
#endif

// --- the buffer

void TItemText::Reserve(std::size_t capacity) {
    if (capacity <= m_capacity) return;
    std::size_t grown = std::max(capacity, m_capacity + m_capacity / 2);
    std::unique_ptr<char[]> data(new char[grown]);
    if (m_size > 0) std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = grown;
}

void TItemText::Append(std::string_view bytes) {
    Reserve(m_size + bytes.size());
    if (!bytes.empty()) std::memcpy(m_data.get() + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
}

// --- lines

namespace {

bool IsBreak(char c) {
    return c == '\r' || c == '\n';
}

// A line end: a LF, or a CR that no LF follows within the text.
bool IsLineEnd(std::string_view text, std::size_t i) {
    char c = text[i];
    return c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
}

// After the line end at i, the next line starts with a blank or a break: it may be blank.
bool NextMayBeBlank(std::string_view text, std::size_t i) {
    return i + 1 < text.size() && (text[i + 1] == ' ' || IsBreak(text[i + 1]));
}

#ifdef QUAZZLE_AVX2
const bool kHasAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");

// The line ends among 32 bytes at p, as bits; p[32] must be readable (it decides a CR at p[31]).
__attribute__((target("avx2"))) inline unsigned EndsMask(__m256i here, __m256i next, __m256i& mayBeBlank) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i blank = _mm256_set1_epi8(' ');
    __m256i nextLf = _mm256_cmpeq_epi8(next, lf);
    __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(here, lf),
                                   _mm256_andnot_si256(nextLf, _mm256_cmpeq_epi8(here, cr)));
    __m256i nextStarts =
        _mm256_or_si256(_mm256_or_si256(nextLf, _mm256_cmpeq_epi8(next, cr)), _mm256_cmpeq_epi8(next, blank));
    mayBeBlank = _mm256_or_si256(mayBeBlank, _mm256_and_si256(ends, nextStarts));
    return static_cast<unsigned>(_mm256_movemask_epi8(ends));
}

__attribute__((target("avx2"))) inline __m256i Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline std::uint64_t Bits(__m256i a, __m256i b) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(a)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(b))) << 32);
}

// The bytes up to the blank that are neither CR nor LF: blanks, tabs, NUL, Ctrl-Z.
__attribute__((target("avx2"))) inline __m256i OtherLow(__m256i v, __m256i lf, __m256i cr) {
    const __m256i blank = _mm256_set1_epi8(' ');
    __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(v, blank), v);
    return _mm256_andnot_si256(_mm256_or_si256(lf, cr), low);
}

// The NUL and Ctrl-Z bytes: the lookup by the low four bits gives back the byte itself for
// those two alone.
__attribute__((target("avx2"))) inline __m256i Stops(__m256i v) {
    const __m256i stopOf = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0x1A, -1, -1, -1, -1, 0));
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(stopOf, v), v);
}

// Byte by byte within a stretch of kMarkStep bytes at p (p[kMarkStep] must be readable): the line
// ends, counted in one byte counter per column; whether a line end there is followed by a byte
// up to the blank (a line that may be blank); and whether a NUL or Ctrl-Z is there.
__attribute__((target("avx2"))) inline std::size_t CountStretch(const char* p, __m256i& mayBeBlank,
                                                                bool& stop) {
    static_assert(kMarkStep / 32 < 256); // a byte counter per column does not overflow
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i blank = _mm256_set1_epi8(' ');
    __m256i counts = _mm256_setzero_si256();
    __m256i blanks = _mm256_setzero_si256();
    __m256i stops = _mm256_setzero_si256();
    for (std::size_t q = 0; q < kMarkStep; q += 32) {
        __m256i here = Load(p + q);
        __m256i next = Load(p + q + 1);
        __m256i ends =
            _mm256_or_si256(_mm256_cmpeq_epi8(here, lf),
                            _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr)));
        counts = _mm256_sub_epi8(counts, ends);
        __m256i nextLow = _mm256_cmpeq_epi8(_mm256_min_epu8(next, blank), next);
        blanks = _mm256_or_si256(blanks, _mm256_and_si256(ends, nextLow));
        stops = _mm256_or_si256(stops, Stops(here));
    }
    stop = !_mm256_testz_si256(stops, stops);
    mayBeBlank = _mm256_or_si256(mayBeBlank, blanks);
    __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    return static_cast<std::size_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                    _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
}

// Whole blocks from i on, up to `to` or the block that holds a NUL or Ctrl-Z; `marks` gets the
// ends counted before every kMarkStep bytes. A line end is a LF or a CR the next byte does not
// make the first half of CR LF. Stretches of kMarkStep bytes first, counted column by column;
// then blocks of 64 bytes, each byte looked at once as bits of its block: a block whose only
// bytes up to the blank are CR and LF (most of a word file) needs nothing more; any other such
// byte may end the text or start a blank line, and is looked at as well.
__attribute__((target("avx2,popcnt"))) std::size_t CountEndsAvx2(std::string_view text, std::size_t& at,
                                                                 std::size_t to, bool& mayHaveBlanks,
                                                                 std::vector<std::uint32_t>* marks) {
    static_assert(kMarkStep % 64 == 0);
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const char* p = text.data();
    std::size_t i = at;
    std::size_t ends = 0;
    __m256i stretchBlanks = _mm256_setzero_si256();
    for (; i + kMarkStep <= to && i + kMarkStep < text.size(); i += kMarkStep) {
        bool stop = false;
        __m256i blanksHere = _mm256_setzero_si256();
        std::size_t counted = CountStretch(p + i, blanksHere, stop);
        // The stretch that holds the end of the text goes block by block.
        if (stop) break;
        if (marks && i > 0) marks->push_back(static_cast<std::uint32_t>(ends));
        ends += counted;
        stretchBlanks = _mm256_or_si256(stretchBlanks, blanksHere);
    }
    // The byte after a stretch was looked at with it: a line end just before the blocks is done.
    std::uint64_t blanks = _mm256_testz_si256(stretchBlanks, stretchBlanks) ? 0 : 1;
    std::uint64_t endBefore = 0; // the last byte of the block before ended a line
    for (; i + 64 <= to && i + 64 < text.size(); i += 64) {
        __m256i a = Load(p + i);
        __m256i b = Load(p + i + 32);
        __m256i lfA = _mm256_cmpeq_epi8(a, lf), lfB = _mm256_cmpeq_epi8(b, lf);
        __m256i crA = _mm256_cmpeq_epi8(a, cr), crB = _mm256_cmpeq_epi8(b, cr);
        __m256i other = _mm256_or_si256(OtherLow(a, lfA, crA), OtherLow(b, lfB, crB));
        std::uint64_t lfBits = Bits(lfA, lfB);
        std::uint64_t crBits = Bits(crA, crB);
        // Where a line may start blank: at a break (an empty line) or at another low byte.
        std::uint64_t low = lfBits | crBits;
        if (!_mm256_testz_si256(other, other)) {
            if (Bits(Stops(a), Stops(b)) != 0) break;
            low |= Bits(OtherLow(a, lfA, crA), OtherLow(b, lfB, crB));
        }
        // None at the start, where there are no ends before: a small file needs no marks at all.
        if (marks && i % kMarkStep == 0 && i > 0) marks->push_back(static_cast<std::uint32_t>(ends));
        std::uint64_t lfAfter = (lfBits >> 1) | (static_cast<std::uint64_t>(p[i + 64] == '\n') << 63);
        std::uint64_t end = lfBits | (crBits & ~lfAfter);
        blanks |= ((end << 1) | endBefore) & low;
        endBefore = end >> 63;
        ends += static_cast<std::size_t>(_mm_popcnt_u64(end));
    }
    at = i;
    // The line after the last end counted here starts where the plain count takes over.
    if (endBefore && i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') blanks = 1;
    if (blanks) mayHaveBlanks = true;
    return ends;
}

// Moves i on to the block that holds the `left`th line end from i (counting from 1), or as far
// as whole blocks go; `left` drops by the ends passed.
__attribute__((target("avx2,popcnt"))) void SkipEndsAvx2(std::string_view text, std::size_t& i,
                                                         std::size_t& left) {
    __m256i unused = _mm256_setzero_si256();
    for (; i + 32 < text.size(); i += 32) {
        auto n = static_cast<std::size_t>(
            _mm_popcnt_u32(EndsMask(Load(text.data() + i), Load(text.data() + i + 1), unused)));
        if (n >= left) return;
        left -= n;
    }
}
#endif

} // namespace

TLineCount CountLineEnds(std::string_view text, std::size_t from, std::size_t to,
                         std::vector<std::uint32_t>* marks) {
    TLineCount count;
    std::size_t i = from;
    if (marks) marks->clear();
#ifdef QUAZZLE_AVX2
    if (kHasAvx2) count.Ends = CountEndsAvx2(text, i, to, count.MayHaveBlanks, from == 0 ? marks : nullptr);
#endif
    for (; i < to; ++i) {
        if (text[i] == '\0' || text[i] == '\x1A') {
            count.Stop = i;
            break;
        }
        if (!IsLineEnd(text, i)) continue;
        ++count.Ends;
        if (NextMayBeBlank(text, i)) count.MayHaveBlanks = true;
    }
    return count;
}

std::size_t LinesOf(std::string_view text, const TLineCount& ends) {
    bool openLast = !text.empty() && !IsBreak(text.back());
    return ends.Ends + (openLast ? 1 : 0);
}

std::size_t LineStart(std::string_view text, std::size_t line, const std::vector<std::uint32_t>& marks) {
    if (line == 0) return 0;
    std::size_t i = 0;
    std::size_t left = line;
    // The last mark with fewer ends before it than wanted: the line end sought lies beyond it.
    auto after = std::partition_point(marks.begin(), marks.end(),
                                      [line](std::uint32_t before) { return before < line; });
    if (after != marks.begin()) {
        auto mark = static_cast<std::size_t>(after - marks.begin() - 1);
        i = (mark + 1) * kMarkStep;
        left = line - marks[mark];
    }
#ifdef QUAZZLE_AVX2
    if (kHasAvx2) SkipEndsAvx2(text, i, left);
#endif
    for (; i < text.size(); ++i)
        if (IsLineEnd(text, i) && --left == 0) return i + 1;
    return text.size();
}

namespace {

// The text of the line that starts at `start`: up to its break, at most 255 characters.
std::size_t LineLength(std::string_view text, std::size_t start) {
    std::size_t stop = std::min(text.size(), start + ShortString::MaxLength);
    std::size_t end = start;
    while (end < stop && !IsBreak(text[end])) ++end;
    return end - start;
}

bool FoldedLess(std::string_view a, std::string_view b) {
    return CompareText(a, b) < 0;
}

} // namespace

// --- the model

TItemModel::TItemModel(bool sorted, QObject* parent) : QAbstractListModel(parent), m_sorted(sorted) {}

void TItemModel::Index() const {
    if (m_indexed) return;
    std::string_view text = m_text.View();
    m_spans.clear();
    m_spans.reserve(static_cast<std::size_t>(m_count));
    std::size_t start = 0;
    while (m_spans.size() < static_cast<std::size_t>(m_count)) {
        std::size_t length = LineLength(text, start);
        m_spans.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length)});
        // Past the break: a long line's further characters, then CR LF, LF or CR.
        std::size_t i = start + length;
        while (i < text.size() && !IsBreak(text[i])) ++i;
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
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
    endInsertRows();
    m_lastAdded = row;
}

void TItemModel::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    Order();
    bool usable = HasNonBlank(Raw(index));
    beginRemoveRows(QModelIndex(), index, index);
    m_spans.erase(m_spans.begin() + index);
    --m_count;
    if (m_usable >= 0 && usable) --m_usable;
    endRemoveRows();
}

void TItemModel::Replace(TItemText text, std::size_t lines, bool mayHaveBlanks, std::vector<TSpan> spans) {
    beginResetModel();
    m_text = std::move(text);
    m_count = static_cast<int>(lines);
    m_usable = mayHaveBlanks ? -1 : m_count;
    m_spans = std::move(spans);
    m_indexed = m_spans.size() == lines;
    m_ordered = !m_sorted || lines < 2;
    endResetModel();
}

void TItemModel::Clear() {
    // An empty list has nothing a reset would tell.
    if (m_count == 0 && m_text.Size() == 0) return;
    Replace(TItemText(), 0, false, {});
}

void TItemModel::SetAll(std::vector<std::string> items) {
    bool overflow = items.size() > static_cast<std::size_t>(Capacity);
    if (overflow) items.resize(static_cast<std::size_t>(Capacity));
    TItemText text;
    std::size_t total = 0;
    for (const auto& item : items) total += std::min(item.size(), ShortString::MaxLength);
    text.Reserve(total);
    std::vector<TSpan> spans;
    spans.reserve(items.size());
    bool blanks = false;
    for (const auto& item : items) {
        std::string_view kept = std::string_view(item).substr(0, ShortString::MaxLength);
        spans.push_back({static_cast<std::uint32_t>(text.Size()), static_cast<std::uint32_t>(kept.size())});
        text.Append(kept);
        blanks = blanks || !HasNonBlank(kept);
    }
    std::size_t lines = spans.size();
    Replace(std::move(text), lines, blanks, std::move(spans));
    if (overflow) RaiseError("Unable to insert a line");
}

void TItemModel::TakeText(TItemText text, std::size_t lines, bool mayHaveBlanks) {
    Replace(std::move(text), std::min(lines, static_cast<std::size_t>(Capacity)), mayHaveBlanks, {});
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
        std::size_t start = LineStart(text, static_cast<std::size_t>(k), m_text.Marks);
        return text.substr(start, LineLength(text, start));
    }
    if (m_usable == m_count) return Text(m_spans[static_cast<std::size_t>(k)]);
    for (const TSpan& span : m_spans)
        if (HasNonBlank(Text(span)) && k-- == 0) return Text(span);
    return {};
}

int TItemModel::IndexOf(std::string_view item) const {
    Order();
    for (std::size_t i = 0; i < m_spans.size(); ++i)
        if (SameText(Text(m_spans[i]), item)) return static_cast<int>(i);
    return -1;
}

int TItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QModelIndex TItemModel::index(int row, int column, const QModelIndex& parent) const {
    // A position handed out is a position in list order.
    Order();
    return QAbstractListModel::index(row, column, parent);
}

QVariant TItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return AnsiToQt(Raw(index.row()));
    return {};
}

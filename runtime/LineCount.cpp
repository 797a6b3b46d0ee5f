#include "runtime/LineCount.h"

#include "runtime/ShortString.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The x86 vector code here is AVX2's and AVX-512's (with GFNI), compiled for them function by
// function and run only where the processor has them.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUAZZLE_AVX2 1
#endif

namespace {

bool IsBreak(char c) {
    return c == '\r' || c == '\n';
}

bool IsStop(char c) {
    return c == '\0' || c == '\x1A';
}

// A byte up to the blank: a line that starts with one may be blank.
bool IsLow(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// A line end: a LF, or a CR that no LF follows within the text.
bool IsLineEnd(std::string_view text, std::size_t i) {
    char c = text[i];
    return c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
}

// The mark of the place i, when a count from 0 has just reached it.
void MarkAt(std::size_t i, std::size_t ends, TLineMarks* marks) {
    if (marks && i > 0 && i % kMarkStep == 0 && marks->size() + 1 == i / kMarkStep)
        marks->push_back(static_cast<std::uint32_t>(ends));
}

// The count from i to `to`, byte by byte, added to `count`.
void CountPlainly(std::string_view text, std::size_t i, std::size_t to, TLineCount& count,
                  TLineMarks* marks) {
    while (i < to) {
        MarkAt(i, count.Ends, marks);
        // Up to the place of the next mark.
        std::size_t stop = marks ? std::min(to, (i / kMarkStep + 1) * kMarkStep) : to;
        for (; i < stop; ++i) {
            char c = text[i];
            // Every byte above CR but Ctrl-Z is an ordinary character.
            if (static_cast<unsigned char>(c) > '\r' && c != '\x1A') continue;
            if (IsStop(c)) {
                count.Stop = i;
                return;
            }
            if (!IsLineEnd(text, i)) continue;
            ++count.Ends;
            if (i + 1 < text.size() && IsLow(text[i + 1])) count.MayHaveBlanks = true;
        }
    }
}

#ifdef QUAZZLE_AVX2
// Whether this processor has the instructions: asked of it as the program loads.
const bool g_processorHasAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
const bool g_processorHasAvx512 = g_processorHasAvx2 && __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("gfni") &&
                                  __builtin_cpu_supports("bmi2");

__attribute__((target("avx2"))) inline __m256i Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The line ends among 32 bytes, as a byte mask; `next` holds the same bytes one place on.
__attribute__((target("avx2"))) inline __m256i EndsOf(__m256i here, __m256i next) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    return _mm256_or_si256(_mm256_cmpeq_epi8(here, lf),
                           _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr)));
}

// The `length` bytes at p, a multiple of 32 up to kMarkStep; p[length] is read as the byte after
// them. True when they hold a NUL or Ctrl-Z; else their line ends are added to `count`. The line
// ends are counted in one byte counter per column of 32; the bytes after them and the NULs and
// Ctrl-Zs are each looked for with one running maximum or minimum.
__attribute__((target("avx2"))) inline bool CountBlock(const char* p, std::size_t length, TLineCount& count) {
    static_assert(kMarkStep / 32 < 256); // a byte counter per column does not overflow
    const __m256i ctrlZ = _mm256_set1_epi8('\x1A');
    __m256i counts = _mm256_setzero_si256();
    __m256i after = _mm256_setzero_si256();
    __m256i least = _mm256_set1_epi8(-1);
#pragma GCC unroll 4
    for (std::size_t q = 0; q < length; q += 32) {
        __m256i here = Load(p + q);
        __m256i next = Load(p + q + 1);
        __m256i ends = EndsOf(here, next);
        counts = _mm256_sub_epi8(counts, ends);
        // The byte after a line end with its bits flipped: 0xDF or more for a byte up to the blank.
        after = _mm256_max_epu8(after, _mm256_andnot_si256(next, ends));
        // 0 for a NUL or a Ctrl-Z, and for no other byte.
        least = _mm256_min_epu8(least, _mm256_min_epu8(here, _mm256_xor_si256(here, ctrlZ)));
    }
    if (!_mm256_testz_si256(_mm256_cmpeq_epi8(least, _mm256_setzero_si256()), _mm256_set1_epi8(-1)))
        return true;
    __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    count.Ends += static_cast<std::size_t>(_mm_cvtsi128_si64(half) + _mm_extract_epi64(half, 1));
    __m256i low = _mm256_cmpeq_epi8(_mm256_max_epu8(after, _mm256_set1_epi8(static_cast<char>(0xDF))), after);
    count.MayHaveBlanks = count.MayHaveBlanks || !_mm256_testz_si256(low, low);
    return false;
}

// A linear map of bytes whose only zeros are NUL and Ctrl-Z (0x1A): its rows are a basis of the
// bytes with an even number of bits in common with 0x1A.
constexpr std::uint64_t kStopMap = 0x01042040800A1800;

// The same, 64 bytes at a time, `length` a multiple of 64. The bytes are worked on as numbers, not
// compared into masks: each test is a difference, saturated to 0 or 1, which costs the processor
// less than masks do. Lines break at CR LF or at a LF alone nearly always: the line ends are then
// the LFs, which are counted one place on, in the bytes after (read for the CRs anyway), and set
// right at the block's two edges. A CR with no LF after it sends the block to the full count, where
// the line ends are the 1s of the tests' mix.
template <bool full>
__attribute__((target("avx2,avx512f,avx512bw,gfni"))) inline bool
CountBlock512(const char* p, std::size_t length, TLineCount& count) {
    static_assert(kMarkStep / 64 < 256);
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i one = _mm512_set1_epi8(1);
    const __m512i stopMap = _mm512_set1_epi64(static_cast<long long>(kStopMap));
    __m512i counts = _mm512_setzero_si512();
    __m512i loneCr = _mm512_setzero_si512();
    __m512i after = _mm512_set1_epi8(-1);
    __m512i least = _mm512_set1_epi8(-1);
#pragma GCC unroll 4
    for (std::size_t q = 0; q < length; q += 64) {
        __m512i here = _mm512_loadu_si512(p + q);
        __m512i next = _mm512_loadu_si512(p + q + 1);
        __m512i isCr = _mm512_subs_epu8(one, _mm512_xor_si512(here, cr));
        if constexpr (full) {
            __m512i isLf = _mm512_subs_epu8(one, _mm512_xor_si512(here, lf));
            __m512i nextNotLf = _mm512_min_epu8(_mm512_xor_si512(next, lf), one);
            // isLf | (isCr & nextNotLf): 1 at a line end, else 0.
            __m512i ends = _mm512_ternarylogic_epi32(isLf, isCr, nextNotLf, 0xF8);
            counts = _mm512_add_epi8(counts, ends);
            // The least byte after a line end.
            after = _mm512_mask_min_epu8(after, _mm512_test_epi8_mask(ends, ends), after, next);
        } else {
            __m512i lfNext = _mm512_subs_epu8(one, _mm512_xor_si512(next, lf));
            counts = _mm512_add_epi8(counts, lfNext);
            // loneCr | (isCr & ~lfNext)
            loneCr = _mm512_ternarylogic_epi32(loneCr, isCr, lfNext, 0xF4);
            // The least byte after a LF.
            after = _mm512_mask_min_epu8(after, _mm512_cmpeq_epi8_mask(here, lf), after, next);
        }
        least = _mm512_min_epu8(least, _mm512_gf2p8affine_epi64_epi8(here, stopMap, 0));
    }
    if (_mm512_cmpeq_epi8_mask(least, _mm512_setzero_si512()) != 0) return true;
    if (!full && _mm512_test_epi8_mask(loneCr, loneCr) != 0) return CountBlock512<true>(p, length, count);
    alignas(64) std::uint64_t sums[8];
    _mm512_store_si512(sums, _mm512_sad_epu8(counts, _mm512_setzero_si512()));
    for (std::uint64_t sum : sums) count.Ends += static_cast<std::size_t>(sum);
    // Counted one place on, the LFs of [1, length]: the block's are those of [0, length).
    if (!full) count.Ends = count.Ends + (p[0] == '\n' ? 1 : 0) - (p[length] == '\n' ? 1 : 0);
    count.MayHaveBlanks = count.MayHaveBlanks || _mm512_cmple_epu8_mask(after, _mm512_set1_epi8(' ')) != 0;
    return false;
}

// The count from i on in blocks of kMarkStep bytes (the last one shorter) of `step` bytes at a
// time, added to `count`, up to the step that holds a NUL or Ctrl-Z or to the last whole step
// before `to`; where the plain count goes on.
template <std::size_t step, bool (*countBlock)(const char*, std::size_t, TLineCount&)>
inline std::size_t CountByBlocks(std::string_view text, std::size_t i, std::size_t to, TLineCount& count,
                                 TLineMarks* marks) {
    if (text.empty()) return i;
    // A block reads the byte after it, so it ends before the text's last byte.
    std::size_t end = std::min(to, text.size() - 1);
    while (i + step <= end) {
        std::size_t length = std::min(kMarkStep, (end - i) / step * step);
        MarkAt(i, count.Ends, marks);
        if (countBlock(text.data() + i, length, count)) {
            // The text ends in this block: a step at a time up to where it does.
            for (std::size_t q = 0;; q += step)
                if (countBlock(text.data() + i + q, step, count)) return i + q;
        }
        i += length;
    }
    return i;
}

// Each way's blocks counted with no call between them: they are inlined here, where the
// instructions they use are allowed.
__attribute__((target("avx2"), flatten)) std::size_t
CountByBlocks256(std::string_view text, std::size_t i, std::size_t to, TLineCount& count, TLineMarks* marks) {
    return CountByBlocks<32, CountBlock>(text, i, to, count, marks);
}

__attribute__((target("avx2,avx512f,avx512bw,gfni"), flatten)) std::size_t
CountByBlocks512(std::string_view text, std::size_t i, std::size_t to, TLineCount& count, TLineMarks* marks) {
    return CountByBlocks<64, CountBlock512<false>>(text, i, to, count, marks);
}

// The first `n` places of a window of 64, as bits.
inline std::uint64_t FirstBits(std::size_t n) {
    return n >= 64 ? ~0ull : (1ull << n) - 1;
}

// The line ends among the bytes of the window [i, i + n) of the text, n <= 64, as bits, with the
// places whose next byte is up to the blank and the places of NULs and Ctrl-Zs. The
// window is read with masked loads: nothing past the text is touched, and a CR that is the text's
// last byte has no LF after it.
struct TWindow {
    std::uint64_t Ends;
    std::uint64_t LowAfter; // the byte after this place is in the text and up to the blank
    std::uint64_t Stops;
};
__attribute__((target("avx2,avx512f,avx512bw,gfni"))) inline TWindow WindowAt(std::string_view text,
                                                                              std::size_t i, std::size_t n) {
    const char* p = text.data() + i;
    const std::uint64_t here = FirstBits(n);
    const std::uint64_t next = FirstBits(text.size() - i - 1);
    __m512i bytes = _mm512_maskz_loadu_epi8(here, p);
    __m512i after = _mm512_maskz_loadu_epi8(next, p + 1);
    std::uint64_t lf = _mm512_mask_cmpeq_epi8_mask(here, bytes, _mm512_set1_epi8('\n'));
    std::uint64_t cr = _mm512_mask_cmpeq_epi8_mask(here, bytes, _mm512_set1_epi8('\r'));
    std::uint64_t lfAfter = _mm512_mask_cmpeq_epi8_mask(next, after, _mm512_set1_epi8('\n'));
    std::uint64_t lowAfter = _mm512_mask_cmple_epu8_mask(next, after, _mm512_set1_epi8(' '));
    __m512i mapped =
        _mm512_gf2p8affine_epi64_epi8(bytes, _mm512_set1_epi64(static_cast<long long>(kStopMap)), 0);
    std::uint64_t stops = _mm512_mask_cmpeq_epi8_mask(here, mapped, _mm512_setzero_si512());
    return {lf | (cr & ~lfAfter), lowAfter, stops};
}

// The count from i to `to` in windows of 64 bytes, for what the blocks leave (less than a step,
// or the step with the text's end in it): added to `count`, up to the first NUL or Ctrl-Z.
__attribute__((target("avx2,avx512f,avx512bw,gfni,popcnt,bmi"))) std::size_t
CountByWindows512(std::string_view text, std::size_t i, std::size_t to, TLineCount& count,
                  TLineMarks* marks) {
    while (i < to) {
        MarkAt(i, count.Ends, marks);
        std::size_t n = std::min<std::size_t>(64, to - i);
        TWindow w = WindowAt(text, i, n);
        std::uint64_t ends = w.Ends;
        if (w.Stops) {
            // The text ends there: only what lies before it counts.
            auto at = static_cast<std::size_t>(__builtin_ctzll(w.Stops));
            ends &= FirstBits(at);
            count.Stop = i + at;
        }
        count.Ends += static_cast<std::size_t>(__builtin_popcountll(ends));
        if (ends & w.LowAfter) count.MayHaveBlanks = true;
        if (w.Stops) return to;
        i += n;
    }
    return i;
}

// Just after the `left`th line end from i (counting from 1), 64 bytes at a time; the text's size
// when there are fewer.
__attribute__((target("avx2,avx512f,avx512bw,gfni,popcnt,bmi,bmi2"))) std::size_t
StartByWindows512(std::string_view text, std::size_t i, std::size_t left) {
    const __m512i lf = _mm512_set1_epi8('\n');
    const __m512i cr = _mm512_set1_epi8('\r');
    while (i < text.size()) {
        std::size_t n = std::min<std::size_t>(64, text.size() - i);
        std::uint64_t ends;
        if (i + 64 < text.size()) {
            // A whole window with a byte after it: one load, and the LF after each byte is the
            // next one's LF.
            __m512i bytes = _mm512_loadu_si512(text.data() + i);
            std::uint64_t lfs = _mm512_cmpeq_epi8_mask(bytes, lf);
            std::uint64_t crs = _mm512_cmpeq_epi8_mask(bytes, cr);
            std::uint64_t lfAfter = (lfs >> 1) | (static_cast<std::uint64_t>(text[i + 64] == '\n') << 63);
            ends = lfs | (crs & ~lfAfter);
        } else {
            ends = WindowAt(text, i, n).Ends;
        }
        auto here = static_cast<std::size_t>(__builtin_popcountll(ends));
        if (here >= left)
            return i + static_cast<std::size_t>(__builtin_ctzll(_pdep_u64(1ull << (left - 1), ends))) + 1;
        left -= here;
        i += n;
    }
    return text.size();
}

// Moves i on by 32 bytes at a time while the `left`th line end from i (counting from 1) lies
// beyond them; `left` drops by the ends passed.
__attribute__((target("avx2,popcnt"))) std::size_t SkipByBlocks(std::string_view text, std::size_t i,
                                                                std::size_t& left) {
    for (; i + 32 < text.size(); i += 32) {
        __m256i ends = EndsOf(Load(text.data() + i), Load(text.data() + i + 1));
        auto n = static_cast<std::size_t>(_mm_popcnt_u32(static_cast<unsigned>(_mm256_movemask_epi8(ends))));
        if (n >= left) break;
        left -= n;
    }
    return i;
}
#endif

} // namespace

namespace {

// The way this run counts: the one QUAZZLE_COUNT_WAY names, else the widest the processor has. A
// way it lacks, or a name of no way, ends the run with why: a test of a way must never pass by
// counting another way.
TCountWay WayOfRun() {
    const std::vector<TCountWay> here = CountWaysHere();
    const char* named = std::getenv("QUAZZLE_COUNT_WAY");
    if (!named || !*named) return here.back();
    std::optional<TCountWay> way = CountWayCalled(named);
    if (way && std::find(here.begin(), here.end(), *way) != here.end()) return *way;
    std::fprintf(stderr, "quazzle: QUAZZLE_COUNT_WAY=%s: %s\n", named,
                 way ? "this processor cannot count that way" : "no such way (plain, avx2 or avx512)");
    std::fflush(stderr);
    std::_Exit(2);
}

// Read at the first count, so that a run that never counts never asks.
TCountWay& Way() {
    static TCountWay way = WayOfRun();
    return way;
}

} // namespace

std::vector<TCountWay> CountWaysHere() {
    std::vector<TCountWay> ways{TCountWay::Plain};
#ifdef QUAZZLE_AVX2
    if (g_processorHasAvx2) ways.push_back(TCountWay::Avx2);
    if (g_processorHasAvx512) ways.push_back(TCountWay::Avx512);
#endif
    return ways;
}

const char* CountWayName(TCountWay way) {
    switch (way) {
    case TCountWay::Avx2:
        return "avx2";
    case TCountWay::Avx512:
        return "avx512";
    default:
        return "plain";
    }
}

std::optional<TCountWay> CountWayCalled(std::string_view name) {
    for (TCountWay way : {TCountWay::Plain, TCountWay::Avx2, TCountWay::Avx512})
        if (name == CountWayName(way)) return way;
    return std::nullopt;
}

void UseCountWay(TCountWay way) {
    Way() = way;
}

TCountWay CountWayInUse() {
    return Way();
}

TLineCount CountLineEnds(std::string_view text, std::size_t from, std::size_t to, TLineMarks* marks) {
    TLineCount count;
    if (marks) marks->clear();
    if (from != 0) marks = nullptr;
    if (from == 0 && !text.empty() && IsLow(text[0])) count.MayHaveBlanks = true;
    std::size_t i = from;
#ifdef QUAZZLE_AVX2
    if (Way() == TCountWay::Avx512) {
        i = CountByBlocks512(text, i, to, count, marks);
        i = CountByWindows512(text, i, to, count, marks);
    } else if (Way() == TCountWay::Avx2)
        i = CountByBlocks256(text, i, to, count, marks);
#endif
    CountPlainly(text, i, to, count, marks);
    return count;
}

std::size_t LinesOf(std::string_view text, const TLineCount& ends) {
    bool openLast = !text.empty() && !IsBreak(text.back());
    return ends.Ends + (openLast ? 1 : 0);
}

std::size_t LineStart(std::string_view text, std::size_t line, const TLineMarks& marks) {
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
    if (Way() == TCountWay::Avx512) return StartByWindows512(text, i, left);
    if (Way() == TCountWay::Avx2) i = SkipByBlocks(text, i, left);
#endif
    for (; i < text.size(); ++i)
        if (IsLineEnd(text, i) && --left == 0) return i + 1;
    return text.size();
}

std::string_view ItemAt(std::string_view text, std::size_t start) {
    std::size_t stop = std::min(text.size(), start + ShortString::MaxLength);
    std::size_t end = start;
    while (end < stop && !IsBreak(text[end])) ++end;
    return text.substr(start, end - start);
}

std::size_t NextLineStart(std::string_view text, std::size_t start) {
    std::size_t i = start;
    while (i < text.size() && !IsBreak(text[i])) ++i;
    return i < text.size() ? i + BreakAt(text, i) : text.size();
}

std::size_t CutLongLines(char* text, std::size_t size) {
    std::size_t kept = 0;
    std::size_t inLine = 0;
    for (std::size_t i = 0; i < size; ++i) {
        char c = text[i];
        if (IsBreak(c))
            inLine = 0;
        else if (inLine++ >= ShortString::MaxLength)
            continue;
        text[kept++] = c;
    }
    return kept;
}

namespace {

// Gives each piece of the text between its breaks to `piece`, in order.
template <class Piece> void ForEachPiece(std::string_view text, Piece piece) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i + 8 <= text.size()) {
            // Eight bytes at a time are passed over while none of them is below 14.
            std::uint64_t group;
            std::memcpy(&group, text.data() + i, 8);
            if (((group - 0x0E0E0E0E0E0E0E0Eull) & ~group & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        // Every byte above CR is an ordinary character.
        std::size_t length = static_cast<unsigned char>(text[i]) > '\r' ? 0 : BreakAt(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        piece(text.substr(start, i - start));
        i += length;
        start = i;
    }
    piece(text.substr(start));
}

} // namespace

std::vector<std::string_view> SplitAtBreaks(std::string_view text) {
    std::vector<std::string_view> pieces;
    ForEachPiece(text, [&pieces](std::string_view piece) { pieces.push_back(piece); });
    return pieces;
}

std::string WithBreaks(std::string_view text, std::string_view separator) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    bool first = true;
    ForEachPiece(text, [&](std::string_view piece) {
        if (!first) out += separator;
        out += piece;
        first = false;
    });
    return out;
}

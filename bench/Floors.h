#pragma once
// The floors a play is measured against, for the play rows of the benchmark and for a play in a
// process of its own: per star-word, open the word file, read it whole into one buffer used again
// and again, count its line ends with a vectorised count, close it, draw a number; and the same
// with the file probed first, as the rules ask of every star-word.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

// The line ends of a buffer, counted 32 bytes at a time where the processor can (std::count on
// chars is not vectorised by this compiler and would make the floor three times slower).
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2,popcnt"))) inline std::size_t CountNewlinesAvx2(const char* p, std::size_t n) {
    const __m256i lf = _mm256_set1_epi8('\n');
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        count += static_cast<std::size_t>(
            _mm_popcnt_u32(static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lf)))));
    }
    return count + static_cast<std::size_t>(std::count(p + i, p + n, '\n'));
}
#endif

inline std::size_t CountNewlines(const char* p, std::size_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    if (avx2) return CountNewlinesAvx2(p, n);
#endif
    return static_cast<std::size_t>(std::count(p, p + n, '\n'));
}

// The least a star-word can cost: open, one whole read into a buffer used again and again, a
// vectorised count of the line ends, close, one draw.
class ReadFloor {
public:
    // `plainCount`: the line ends counted with std::count, as a first floor was measured.
    // `probe`: each file probed first as the rules ask (opened for reading and writing, its
    // status looked at, closed), the least any play pays in system calls.
    explicit ReadFloor(bool plainCount = false, bool probe = false)
        : m_plainCount(plainCount), m_probe(probe) {
        m_buffer.resize(1 << 16);
    }

    void Run(const std::string& fileName) {
        // With the probe, the file's size is known: a read with room for a byte more than it
        // holds reads it whole at once (a regular file reads short only at its end), as a play's
        // load does. Without, reads go on until one gives nothing.
        std::size_t probed = 0;
        if (m_probe) {
            int probe = ::open(fileName.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            struct stat st {};
            if (probe < 0 || ::fstat(probe, &st) != 0) std::abort();
            ::close(probe);
            probed = static_cast<std::size_t>(st.st_size) + 1;
        }
        int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) std::abort();
        if (m_buffer.size() < probed) m_buffer.resize(probed);
        std::size_t size = 0;
        for (;;) {
            if (size == m_buffer.size()) m_buffer.resize(m_buffer.size() * 2);
            std::size_t room = m_buffer.size() - size;
            ssize_t got = ::read(fd, m_buffer.data() + size, room);
            if (got < 0) std::abort();
            size += static_cast<std::size_t>(got);
            if (got == 0 || (m_probe && static_cast<std::size_t>(got) < room)) break;
        }
        ::close(fd);
        auto lines = m_plainCount
                         ? static_cast<long>(std::count(m_buffer.data(), m_buffer.data() + size, '\n'))
                         : static_cast<long>(CountNewlines(m_buffer.data(), size));
        std::uniform_int_distribution<long> pick(0, lines > 0 ? lines - 1 : 0);
        benchmark::DoNotOptimize(pick(m_generator));
    }

private:
    // One buffer starting on a cache line, as a list's does: the kernel copies a read into such
    // a buffer at its fastest (a large word file several times faster than into one that starts
    // elsewhere), and a floor takes the fastest way there is.
    class TBuffer {
    public:
        TBuffer() = default;
        TBuffer(const TBuffer&) = delete;
        TBuffer& operator=(const TBuffer&) = delete;
        ~TBuffer() { ::operator delete[](m_data, kAlignment); }
        char* data() { return m_data; }
        std::size_t size() const { return m_size; }
        // Grows to n bytes, keeping those it holds.
        void resize(std::size_t n) {
            auto* grown = static_cast<char*>(::operator new[](n, kAlignment));
            if (m_size > 0) std::memcpy(grown, m_data, std::min(m_size, n));
            ::operator delete[](m_data, kAlignment);
            m_data = grown;
            m_size = n;
        }

    private:
        static constexpr std::align_val_t kAlignment{64};
        char* m_data = nullptr;
        std::size_t m_size = 0;
    };
    TBuffer m_buffer;
    bool m_plainCount;
    bool m_probe;
    std::mt19937_64 m_generator{12345};
};

} // namespace bench

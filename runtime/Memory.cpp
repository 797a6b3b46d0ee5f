#include "runtime/Memory.h"

// The policy is asked of the C library by its own names: a test of which library this is would
// have to come after some library header, and before one it silently left the policy out.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void KeepFreedMemory() {
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    // Setting the trim threshold also fixes the size from which a block is mapped on its own (at
    // 128 KiB, no longer sliding), so that size is set too.
    ::mallopt(M_TRIM_THRESHOLD, 4 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
}

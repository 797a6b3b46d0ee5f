#include "runtime/Memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void KeepFreedMemory() {
#ifdef __GLIBC__
    // Setting the trim threshold also fixes the size from which a block is mapped on its own (at
    // 128 KiB, no longer sliding), so that size is set too.
    ::mallopt(M_TRIM_THRESHOLD, 4 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
}

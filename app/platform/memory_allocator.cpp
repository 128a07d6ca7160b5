#include "platform/memory_allocator.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void configureMemoryAllocator() {
#if defined(M_ARENA_MAX) && defined(M_MMAP_THRESHOLD)
    mallopt(M_ARENA_MAX, 1);
    // Blocks of a mebibyte and more (a reply's bytes, the array of a list of records) are
    // mapped on their own and given back when freed. Left to itself the allocator raises this
    // bound to the size of the first such block freed and keeps the next ones in its heap,
    // which then grows with every reload.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

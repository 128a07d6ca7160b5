#include "platform/memory_allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void configureMemoryAllocator() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

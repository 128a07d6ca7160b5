#include "platform/memory_allocator.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void configureMemoryAllocator() {
#if defined(M_ARENA_MAX)
    mallopt(M_ARENA_MAX, 1);
#endif
}

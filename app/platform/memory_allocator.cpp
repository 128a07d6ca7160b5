#include "platform/memory_allocator.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include <cstdint>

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

namespace {

// A huge page on the systems we run on.
constexpr std::size_t hugePage = 2 * 1024 * 1024;
// Room left in the last huge page for the allocator's and the container's own headers: the
// allocator maps a block's size with its header rounded up to whole small pages, so what is
// asked for must come within a small page of the end of a huge page, but not beyond it.
constexpr std::size_t headerRoom = 64;

} // namespace

std::size_t hugePageBlockSize(std::size_t size) {
    if (size < hugePage) {
        return size;
    }
    return (size + headerRoom + hugePage - 1) / hugePage * hugePage - headerRoom;
}

void adviseHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#if defined(MADV_HUGEPAGE)
    // A smaller block cannot hold a huge page.
    if (data == nullptr || size < hugePage) {
        return;
    }
    // Blocks this large are mapped on their own (configureMemoryAllocator), so the pages the
    // block touches belong to its mapping alone. The system backs every 2 MiB of the mapping
    // that lies whole inside the advised range with one huge page when it is first touched.
    constexpr std::uintptr_t page = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = start & ~(page - 1);
    const std::uintptr_t end = (start + size + page - 1) & ~(page - 1);
    // Advice only: when the system has no huge pages to give, the block stays as it is.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    // The allocator has written its header into the first small page already, so the first
    // 2 MiB of a mapping that starts on a huge-page boundary (hugePageBlockSize) would stay in
    // small pages: it is made one huge page now, its header copied over.
    constexpr int collapse = 25; // MADV_COLLAPSE, Linux 6.1; older systems refuse it
    if ((first & (hugePage - 1)) == 0 && end - first >= hugePage) {
        madvise(reinterpret_cast<void*>(first), hugePage, collapse);
    }
#endif
}

void populatePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#if defined(__linux__)
    constexpr std::size_t page = 4096;
    // Not worth a call below a few pages.
    if (data == nullptr || size < 16 * page) {
        return;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Only whole pages inside the block: the ones at its edges may be shared with its
    // neighbours, which are not ours to touch.
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + size) & ~(page - 1);
    constexpr int populateWrite = 23; // MADV_POPULATE_WRITE, Linux 5.14; older systems refuse it
    // Advice only: on refusal the pages come one fault at a time, as they would have.
    madvise(reinterpret_cast<void*>(first), end - first, populateWrite);
#endif
}

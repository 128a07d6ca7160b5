#pragma once

#include <cstddef>

// How the process allocates memory, set once at start before any thread runs.
//
// The C library's allocator gives each thread that allocates an arena of its own. The replies
// are read into records on the reader pool's threads, and the records of the load before are
// freed on the UI thread when the new ones replace them, so with an arena per thread the freed
// memory stays scattered over several arenas and the process grows with every reload of
// changed data. One arena keeps it in one place, where the next reload takes it again; and
// the large blocks of a reload are given back to the system when freed.
void configureMemoryAllocator();

// Asks the system to back the block at `data` with huge pages where it can (Linux's
// transparent huge pages): a block of megabytes written once after it is allocated, as a
// reply's bytes or the array of a list of records, then costs one page fault per 2 MiB instead
// of one per 4 KiB. Only whole pages inside the block are advised; the block is freed as usual.
// Elsewhere, and for blocks too small to hold a huge page, it does nothing.
void adviseHugePages(void* data, std::size_t size);

// The size to allocate for a block of at least `size` bytes that is to be backed by huge pages
// (adviseHugePages): a block of whole huge pages less one small page, which the allocator maps
// as whole huge pages and the system places on a huge-page boundary, so that all of the block,
// not only the huge pages that happen to fit inside it, can be backed. Below a huge page,
// `size` itself.
std::size_t hugePageBlockSize(std::size_t size);

// Has the system put in place at once the pages of a block that is about to be written whole,
// such as the array of a list of records being read: one call instead of a page fault for
// every 4 KiB as the block fills. Linux only; elsewhere, and on systems that refuse it,
// nothing happens and the pages come as they are touched.
void populatePages(void* data, std::size_t size);

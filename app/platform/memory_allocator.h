#pragma once

// How the process allocates memory, set once at start before any thread runs.
//
// The C library's allocator gives each thread that allocates an arena of its own. The replies
// are read into records on the reader pool's threads, and the records of the load before are
// freed on the UI thread when the new ones replace them, so with an arena per thread the freed
// memory stays scattered over several arenas and the process grows with every reload of
// changed data. One arena keeps it in one place, where the next reload takes it again; and
// the large blocks of a reload are given back to the system when freed.
void configureMemoryAllocator();

#pragma once
// How many heaps the C library's allocator keeps for the program's threads.
//
// By default glibc gives threads new heaps as they meet on a busy one, up to
// eight per core: on a desktop machine the program ended with a dozen heaps
// of 9 to 43 MiB each, one for every pool thread that had built one of the
// stores following the library. Each keeps the pages of what it freed
// wherever a small long-lived block still sits in them, so a settled
// 100,000-file library held about 130 MiB beyond its live blocks. Eight heaps
// shared by all threads hold about 46 MiB less after the library has settled;
// the pool's throughput (thumbnails rendered and read back on a thread per
// core) and the GUI thread's longest stalls stayed as they were, where two
// or four heaps made reading thumbnails back from the disk 1.5 times slower.
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kelvast {

/// The number of heaps `limitAllocatorHeaps` allows.
inline constexpr int allocatorHeaps = 8;

/// Limits the allocator to `allocatorHeaps` heaps. Called first thing in
/// main, before any thread starts: threads that already have a heap keep it.
/// A limit chosen in the environment (MALLOC_ARENA_MAX, or malloc.arena_max
/// in GLIBC_TUNABLES) is left as it is.
inline void limitAllocatorHeaps()
{
#if defined(__GLIBC__)
    if (std::getenv("MALLOC_ARENA_MAX"))
        return;
    if (const char* tunables = std::getenv("GLIBC_TUNABLES"); tunables && std::strstr(tunables, "malloc.arena_max"))
        return;
    mallopt(M_ARENA_MAX, allocatorHeaps);
#endif
}

} // namespace kelvast

/*
 * Narrows a buffer to whole 2 MiB-aligned blocks and hands them to madvise. On other systems it
 * does nothing.
 */
#include "huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ovrin {

void AdviseHugePages(void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    // Start rounds up and end rounds down: a 4 MiB buffer at 0x100000 gives 0x200000 to 0x400000,
    // one huge page.
    auto start = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHugePage - 1);
    // A buffer holding no whole aligned block is left alone, and madvise's result is ignored.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace ovrin

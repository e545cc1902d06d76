/*
 * Finds a needle in a haystack. For needles of two or more bytes it uses SSE2 to test sixteen
 * candidate starts at once, and otherwise falls back to std::string_view::find.
 */
#include "substring_scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ovrin {

namespace {
std::size_t ScalarFind(std::string_view haystack, std::string_view needle, std::size_t from) {
    return haystack.find(needle, from);
}
}  // namespace

std::size_t FindSubstring(std::string_view haystack, std::string_view needle, std::size_t from) {
    const std::size_t n = needle.size();
    if (n == 0 || from > haystack.size() || haystack.size() - from < n) {
        // An empty needle matches at from when from is in range. A from past the end, or too few
        // bytes left for the needle, gives npos.
        return n == 0 && from <= haystack.size() ? from : std::string_view::npos;
    }
#if defined(__SSE2__)
    if (n >= 2) {
        const char* base = haystack.data();
        const std::size_t last_start = haystack.size() - n;  // the last place a match can begin
        const __m128i first = _mm_set1_epi8(needle.front());
        const __m128i last = _mm_set1_epi8(needle.back());
        std::size_t i = from;
        // 16 candidate starts at a time: both the first and the last byte must agree.
        for (; i + 16 <= last_start + 1; i += 16) {
            __m128i block_first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
            __m128i block_last =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + n - 1));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
                _mm_cmpeq_epi8(block_first, first), _mm_cmpeq_epi8(block_last, last))));
            while (mask) {
                unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
                // The first and last bytes already agree, so only the n - 2 bytes between them are
                // compared. Bits are taken lowest first, which gives the earliest start.
                if (std::memcmp(base + i + bit + 1, needle.data() + 1, n - 2) == 0) {
                    return i + bit;
                }
                mask &= mask - 1;
            }
        }
        // Starts left after the last whole block are searched by the scalar find.
        return ScalarFind(haystack, needle, i);
    }
#endif
    return ScalarFind(haystack, needle, from);
}

}  // namespace ovrin

#include "io/byte_search.h"

#include <bit>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define CORVANE_HAS_AVX2_SEARCH 1
#endif

namespace corvane {

namespace {

constexpr std::size_t kWordBytes = 64;

std::size_t SearchFrom(std::size_t first, const char* bytes, std::size_t count,
                       std::uint32_t* positions, std::size_t found) {
  for (std::size_t at = first; at < count; ++at) {
    if (IsSpecialByte(bytes[at])) positions[found++] = static_cast<std::uint32_t>(at);
  }
  return found;
}

std::size_t SearchPlain(const char* bytes, std::size_t count, std::uint32_t* positions) {
  return SearchFrom(0, bytes, count, positions, 0);
}

// Appends base plus the place of every set bit, lowest first. The first
// four are written whether the bits hold so many or not, so the usual word
// of a log (a line end or two) costs no branch.
[[gnu::always_inline]] inline std::uint32_t* AppendBitPlaces(std::uint64_t bits, std::uint32_t base,
                                                             std::uint32_t* out) {
  const int count = std::popcount(bits);
  for (int i = 0; i < 4; ++i) {
    out[i] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
    bits &= bits - 1;
    // Hides from the compiler that the bits may have run out, or it skips
    // the remaining stores by a branch, one that mispredicts on every other
    // word of a log.
    asm("" : "+r"(bits));
  }
  for (std::uint32_t* at = out + 4; bits != 0; bits &= bits - 1) {
    *at++ = base + static_cast<std::uint32_t>(std::countr_zero(bits));
  }
  return out + count;
}

// The bytes of whole words go to a word search, the rest to the plain one.
constexpr std::size_t WholeWordBytes(std::size_t count) { return count - count % kWordBytes; }

#if defined(__SSE2__)
[[gnu::always_inline]] inline std::uint64_t SpecialBits16(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\x1a'))));
  return static_cast<std::uint16_t>(_mm_movemask_epi8(special));
}

[[gnu::always_inline]] inline std::uint64_t SpecialBitsSse2(const char* at) {
  return SpecialBits16(at) | SpecialBits16(at + 16) << 16 | SpecialBits16(at + 32) << 32 |
         SpecialBits16(at + 48) << 48;
}

std::size_t SearchSse2(const char* bytes, std::size_t count, std::uint32_t* positions) {
  std::uint32_t* out = positions;
  const std::size_t whole = WholeWordBytes(count);
  for (std::size_t at = 0; at < whole; at += kWordBytes) {
    out = AppendBitPlaces(SpecialBitsSse2(bytes + at), static_cast<std::uint32_t>(at), out);
  }
  return SearchFrom(whole, bytes, count, positions, static_cast<std::size_t>(out - positions));
}
#endif

#if defined(CORVANE_HAS_AVX2_SEARCH)
// Every CPU with AVX2 also has these; the search asks for all of them.
#define CORVANE_AVX2_TARGET gnu::target("avx2,popcnt,bmi")

// A byte equals the table entry that its low four bits pick only when it
// is NUL, LF or CR: the other entries have the high bit set, which no byte
// that picks them has, and a byte with the high bit set picks 0. Byte 26
// shares its low four bits with LF and is compared on its own.
[[CORVANE_AVX2_TARGET, gnu::always_inline]] inline std::uint64_t SpecialBits32(const char* at) {
  const __m256i table = _mm256_setr_epi8(                                 //
      0, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1,  //
      0, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1);
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i special =
      _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes),
                      _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\x1a')));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(special));
}

[[CORVANE_AVX2_TARGET, gnu::always_inline]] inline std::uint64_t SpecialBitsAvx2(const char* at) {
  return SpecialBits32(at) | SpecialBits32(at + 32) << 32;
}

[[CORVANE_AVX2_TARGET]] std::size_t SearchAvx2(const char* bytes, std::size_t count,
                                               std::uint32_t* positions) {
  std::uint32_t* out = positions;
  const std::size_t whole = WholeWordBytes(count);
  for (std::size_t at = 0; at < whole; at += kWordBytes) {
    out = AppendBitPlaces(SpecialBitsAvx2(bytes + at), static_cast<std::uint32_t>(at), out);
  }
  return SearchFrom(whole, bytes, count, positions, static_cast<std::size_t>(out - positions));
}
#endif

}  // namespace

bool CpuCanSearch(ByteSearch search) {
  switch (search) {
    case ByteSearch::Plain:
      return true;
    case ByteSearch::Sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case ByteSearch::Avx2:
#if defined(CORVANE_HAS_AVX2_SEARCH)
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
             __builtin_cpu_supports("bmi");
#else
      return false;
#endif
  }
  return false;
}

ByteSearch FastestByteSearch() {
  static const ByteSearch fastest = [] {
    for (const ByteSearch search : {ByteSearch::Avx2, ByteSearch::Sse2}) {
      if (CpuCanSearch(search)) return search;
    }
    return ByteSearch::Plain;
  }();
  return fastest;
}

ByteSearcher SearcherFor(ByteSearch search) {
  switch (search) {
#if defined(CORVANE_HAS_AVX2_SEARCH)
    case ByteSearch::Avx2:
      return SearchAvx2;
#endif
#if defined(__SSE2__)
    case ByteSearch::Sse2:
      return SearchSse2;
#endif
    default:
      return SearchPlain;
  }
}

}  // namespace corvane

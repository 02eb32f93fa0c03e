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

// Every x86-64 processor has SSE2, so a build for one always has its search.
#if defined(__SSE2__)
constexpr bool kSse2Built = true;
#else
constexpr bool kSse2Built = false;
#endif

bool IsListedAt(const char* bytes, std::size_t at) {
  return IsSpecialByte(bytes[at]) && !(bytes[at] == '\n' && at > 0 && bytes[at - 1] == '\r');
}

std::size_t SearchFrom(std::size_t first, const char* bytes, std::size_t count,
                       std::uint32_t* positions, std::size_t found) {
  for (std::size_t at = first; at < count; ++at) {
    if (IsListedAt(bytes, at)) positions[found++] = static_cast<std::uint32_t>(at);
  }
  return found;
}

std::size_t SearchPlain(const char* bytes, std::size_t count, std::uint32_t* positions) {
  return SearchFrom(0, bytes, count, positions, 0);
}

// Appends base plus the place of every set bit, lowest first. The first
// two are written whether the bits hold so many or not, so the usual word
// of a log (a line end or two, now that a CR LF is one entry) costs no
// branch.
constexpr int kFixedPlaces = 2;
static_assert(kFixedPlaces <= kSearchSlack);
[[gnu::always_inline]] inline std::uint32_t* AppendBitPlaces(std::uint64_t bits, std::uint32_t base,
                                                             std::uint32_t* out) {
  const int count = std::popcount(bits);
  for (int i = 0; i < kFixedPlaces; ++i) {
    out[i] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
    bits &= bits - 1;
    // Hides from the compiler that the bits may have run out, or it skips
    // the remaining stores by a branch, one that mispredicts on every other
    // word of a log.
    asm("" : "+r"(bits));
  }
  for (std::uint32_t* at = out + kFixedPlaces; bits != 0; bits &= bits - 1) {
    *at++ = base + static_cast<std::uint32_t>(std::countr_zero(bits));
  }
  return out + count;
}

// The bytes of whole words go to a word search, the rest to the plain one.
constexpr std::size_t WholeWordBytes(std::size_t count) { return count - count % kWordBytes; }

#if defined(__SSE2__)
[[gnu::always_inline]] inline __m128i SpecialBytes16(__m128i bytes) {
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\x1a'))));
}

[[gnu::always_inline]] inline __m128i Load16(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

[[gnu::always_inline]] inline std::uint64_t BitsOf16(__m128i bytes) {
  return static_cast<std::uint16_t>(_mm_movemask_epi8(bytes));
}

// Reads at[-1] too, to leave out the LF of a CR LF.
[[gnu::always_inline]] inline std::uint64_t ListedBits16(const char* at) {
  const __m128i bytes = Load16(at);
  const __m128i lf_after_cr = _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                            _mm_cmpeq_epi8(Load16(at - 1), _mm_set1_epi8('\r')));
  return BitsOf16(_mm_andnot_si128(lf_after_cr, SpecialBytes16(bytes)));
}

[[gnu::always_inline]] inline std::uint64_t ListedBitsSse2(const char* at) {
  return ListedBits16(at) | ListedBits16(at + 16) << 16 | ListedBits16(at + 32) << 32 |
         ListedBits16(at + 48) << 48;
}

// The first word has no byte before it to load; its CR and LF bits are
// matched instead.
[[gnu::always_inline]] inline std::uint64_t FirstWordBitsSse2(const char* at) {
  std::uint64_t special = 0;
  std::uint64_t carriage_returns = 0;
  std::uint64_t line_feeds = 0;
  for (std::ptrdiff_t part = 0; part < 4; ++part) {
    const __m128i bytes = Load16(at + 16 * part);
    special |= BitsOf16(SpecialBytes16(bytes)) << 16 * part;
    carriage_returns |= BitsOf16(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))) << 16 * part;
    line_feeds |= BitsOf16(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))) << 16 * part;
  }
  return special & ~(line_feeds & carriage_returns << 1);
}

std::size_t SearchSse2(const char* bytes, std::size_t count, std::uint32_t* positions) {
  std::uint32_t* out = positions;
  const std::size_t whole = WholeWordBytes(count);
  if (whole > 0) out = AppendBitPlaces(FirstWordBitsSse2(bytes), 0, out);
  for (std::size_t at = kWordBytes; at < whole; at += kWordBytes) {
    out = AppendBitPlaces(ListedBitsSse2(bytes + at), static_cast<std::uint32_t>(at), out);
  }
  return SearchFrom(whole, bytes, count, positions, static_cast<std::size_t>(out - positions));
}
#endif

#if defined(CORVANE_HAS_AVX2_SEARCH)
// Every CPU with AVX2 also has these; the search asks for all of them.
#define CORVANE_AVX2_TARGET gnu::target("avx2,popcnt,bmi")

[[CORVANE_AVX2_TARGET, gnu::always_inline]] inline __m256i Load32(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// A byte equals the table entry that its low four bits pick only when it
// is NUL, LF or CR: the other entries have the high bit set, which no byte
// that picks them has, and a byte with the high bit set picks 0. Byte 26
// shares its low four bits with LF and is compared on its own.
[[CORVANE_AVX2_TARGET, gnu::always_inline]] inline __m256i SpecialBytes32(__m256i bytes) {
  const __m256i table = _mm256_setr_epi8(                                 //
      0, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1,  //
      0, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1);
  return _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes),
                         _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\x1a')));
}

[[CORVANE_AVX2_TARGET, gnu::always_inline]] inline std::uint64_t BitsOf32(__m256i bytes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

// Reads at[-1] too, to leave out the LF of a CR LF.
[[CORVANE_AVX2_TARGET, gnu::always_inline]] inline std::uint64_t ListedBits32(const char* at) {
  const __m256i bytes = Load32(at);
  const __m256i lf_after_cr =
      _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')),
                       _mm256_cmpeq_epi8(Load32(at - 1), _mm256_set1_epi8('\r')));
  return BitsOf32(_mm256_andnot_si256(lf_after_cr, SpecialBytes32(bytes)));
}

[[CORVANE_AVX2_TARGET, gnu::always_inline]] inline std::uint64_t ListedBitsAvx2(const char* at) {
  return ListedBits32(at) | ListedBits32(at + 32) << 32;
}

// The first word has no byte before it to load; its CR and LF bits are
// matched instead.
[[CORVANE_AVX2_TARGET, gnu::always_inline]] inline std::uint64_t FirstWordBitsAvx2(const char* at) {
  std::uint64_t special = 0;
  std::uint64_t carriage_returns = 0;
  std::uint64_t line_feeds = 0;
  for (std::ptrdiff_t half = 0; half < 2; ++half) {
    const __m256i bytes = Load32(at + 32 * half);
    special |= BitsOf32(SpecialBytes32(bytes)) << 32 * half;
    carriage_returns |= BitsOf32(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'))) << 32 * half;
    line_feeds |= BitsOf32(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'))) << 32 * half;
  }
  return special & ~(line_feeds & carriage_returns << 1);
}

[[CORVANE_AVX2_TARGET]] std::size_t SearchAvx2(const char* bytes, std::size_t count,
                                               std::uint32_t* positions) {
  std::uint32_t* out = positions;
  const std::size_t whole = WholeWordBytes(count);
  if (whole > 0) out = AppendBitPlaces(FirstWordBitsAvx2(bytes), 0, out);
  for (std::size_t at = kWordBytes; at < whole; at += kWordBytes) {
    out = AppendBitPlaces(ListedBitsAvx2(bytes + at), static_cast<std::uint32_t>(at), out);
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
      return kSse2Built;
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

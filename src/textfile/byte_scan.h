// Finding where a run of bytes that an item takes over unchanged ends: the
// first NUL, or the first byte that its kind of item treats in a way of its
// own, or Ctrl-Z, which may end the data. The read buffer keeps a NUL after
// its filled part, so every scan stops there at the latest, and room for
// kScanOverrun bytes after that NUL, which a scan may look at and ignore.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Sixteen bytes at a time where the target has SSE2, unless the build asks
// for the portable byte-by-byte scan (option KORVIDAL_PORTABLE_SCAN), which
// every other target runs.
#if defined(__SSE2__) && !defined(KORVIDAL_PORTABLE_SCAN)
#define KORVIDAL_SCAN_WITH_SSE2 1
#include <emmintrin.h>
#endif

namespace korvidal::textfile {

// Bytes that a scan may read past the NUL that stops it.
inline constexpr std::size_t kScanOverrun = 15;

// A plain item stops at carriage return, line feed and comma; a quoted one
// only at its closing quote.
enum class RunKind : std::uint8_t { kPlain, kQuoted };

namespace scan_detail {

template <RunKind kind>
constexpr bool stops(std::uint8_t byte) {
  if (byte == 0x00 || byte == 0x1A) return true;
  if constexpr (kind == RunKind::kPlain) return byte == '\r' || byte == '\n' || byte == ',';
  return byte == '"';
}

}  // namespace scan_detail

// How many bytes from `first` on come before the first stopping byte of
// `kind`, given a NUL at or after it with kScanOverrun readable bytes beyond.
template <RunKind kind>
inline std::size_t run_length(const std::uint8_t* first) {
#if defined(KORVIDAL_SCAN_WITH_SSE2)
  // Sixteen bytes at a time: one compare per stopping byte.
  const __m128i nul = _mm_setzero_si128();
  const __m128i ctrl_z = _mm_set1_epi8(0x1A);
  const std::uint8_t* p = first;
  for (;;) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, ctrl_z));
    if constexpr (kind == RunKind::kPlain) {
      hit = _mm_or_si128(hit, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                           _mm_cmpeq_epi8(v, _mm_set1_epi8(','))));
    } else {
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    }
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return static_cast<std::size_t>(p - first) + static_cast<std::size_t>(std::countr_zero(mask));
    p += 16;
  }
#else
  const std::uint8_t* p = first;
  while (!scan_detail::stops<kind>(*p)) ++p;
  return static_cast<std::size_t>(p - first);
#endif
}

}  // namespace korvidal::textfile

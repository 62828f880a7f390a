// Finding where a run of bytes that an item takes over unchanged ends: the
// first byte that does anything else in its kind of item (item_bytes.h).
// The read buffer keeps a NUL after its filled part, so every scan stops
// there at the latest, and room for kScanOverrun bytes after that NUL,
// which a scan may look at and ignore.
//
// Built with KORVIDAL_PORTABLE_SCAN defined, the byte-at-a-time scan serves
// on every machine; otherwise SSE2 is used where the compiler offers it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "textfile/item_bytes.h"

// Sixteen bytes at a time where the target has SSE2, unless the build asks
// for the portable byte-by-byte scan (option KORVIDAL_PORTABLE_SCAN), which
// every other target runs.
#if defined(__SSE2__) && !defined(KORVIDAL_PORTABLE_SCAN)
#define KORVIDAL_SSE2_SCAN 1
#include <emmintrin.h>
#endif

namespace korvidal::textfile {

// The bytes a scan looks at in one step, and those that it may read past
// the NUL that stops it.
inline constexpr std::size_t kScanStep = 16;
inline constexpr std::size_t kScanOverrun = kScanStep - 1;

// The NUL after the filled part is what stops every scan.
static_assert(role<RunKind::kPlain>(0x00) != ByteRole::kGathered &&
              role<RunKind::kQuoted>(0x00) != ByteRole::kGathered);

// The byte-at-a-time scan: how many bytes from `first` on are gathered in
// an item of `kind` before the first that is not.
template <RunKind kind>
inline std::size_t run_length_bytewise(const std::uint8_t* first) {
  const std::uint8_t* p = first;
  while (role<kind>(*p) == ByteRole::kGathered) ++p;
  return static_cast<std::size_t>(p - first);
}

#if defined(KORVIDAL_SSE2_SCAN)
namespace scan_detail {

// The lanes of `v` that hold a byte on which a run of `kind` stops: one
// compare per such byte.
template <RunKind kind, std::size_t... i>
inline __m128i stops_in(__m128i v, std::index_sequence<i...>) {
  constexpr auto stopping = stopping_bytes<kind>();
  __m128i hit = _mm_setzero_si128();
  ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(stopping[i]))))), ...);
  return hit;
}

}  // namespace scan_detail
#endif

// How many bytes from `first` on come before the first stopping byte of
// `kind`, given a NUL at or after it with kScanOverrun readable bytes beyond.
template <RunKind kind>
inline std::size_t run_length(const std::uint8_t* first) {
#if defined(KORVIDAL_SSE2_SCAN)
  // A step of sixteen bytes at a time.
  static_assert(kScanStep == sizeof(__m128i));
  constexpr auto lanes = std::make_index_sequence<stopping_bytes<kind>().size()>();
  const std::uint8_t* p = first;
  for (;;) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(scan_detail::stops_in<kind>(v, lanes)));
    if (mask != 0) return static_cast<std::size_t>(p - first) + static_cast<std::size_t>(std::countr_zero(mask));
    p += kScanStep;
  }
#else
  return run_length_bytewise<kind>(first);
#endif
}

}  // namespace korvidal::textfile

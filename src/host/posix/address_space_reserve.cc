#include "host/posix/address_space_reserve.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// A sanitizer's run takes far more address space than any limit could
// leave, and its leak check reads all of the program's data, so a build
// with one keeps no reserve.
#if defined(__SANITIZE_ADDRESS__)
#define KORVIDAL_NO_ADDRESS_RESERVE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define KORVIDAL_NO_ADDRESS_RESERVE 1
#endif
#endif

namespace korvidal::host::posix {

#if defined(KORVIDAL_NO_ADDRESS_RESERVE)

void give_back_address_space_reserve() {}

#else

namespace {

// More than the program's heap ever holds (the longest item is 32766
// bytes), and more than the 1 MiB that the C library maps at once when
// the heap cannot grow in place.
constexpr std::size_t kReserveBytes = std::size_t{2} << 20;

// In the zero-filled data: the loader maps it, but no page of it is ever
// touched, so it takes address space and no memory.
alignas(64) char reserve[kReserveBytes];

}  // namespace

void give_back_address_space_reserve() {
  // Only whole pages inside the reserve: its neighbours stay mapped.
  auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  auto first = reinterpret_cast<std::uintptr_t>(reserve);
  std::uintptr_t start = (first + page - 1) / page * page;
  std::uintptr_t end = (first + kReserveBytes) / page * page;
  if (end > start) munmap(reinterpret_cast<void*>(start), end - start);
}

#endif

}  // namespace korvidal::host::posix

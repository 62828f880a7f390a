#include "host/posix/terminal_readiness.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#if defined(__APPLE__) || defined(KORVIDAL_SELECT_KEY_WAIT)
#include <sys/select.h>
#include <sys/time.h>
#else
#include <poll.h>
#endif

namespace korvidal::host::posix {
namespace {

// A wait that failed other than by a signal (a closed descriptor, no room
// for the wait, a limit on open files) can never tell a key: the keyboard
// is as good as gone. Taken as time passing, a wait without a limit would
// end as if a key had come.
Readiness failed_wait() { return errno == EINTR ? Readiness::kInterrupted : Readiness::kHungUp; }

}  // namespace

#if defined(__APPLE__) || defined(KORVIDAL_SELECT_KEY_WAIT)

// A descriptor select() cannot watch (FD_SETSIZE and above, only where the
// program was started with over a thousand descriptors open) is no
// keyboard the program can wait on: it counts as gone.
Readiness wait_until_readable(int fd, int milliseconds) {
  if (fd < 0 || fd >= FD_SETSIZE) return Readiness::kHungUp;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  timeval limit{};
  timeval* limit_or_none = nullptr;
  if (milliseconds >= 0) {
    limit.tv_sec = milliseconds / 1000;
    limit.tv_usec = static_cast<decltype(limit.tv_usec)>((milliseconds % 1000) * 1000);
    limit_or_none = &limit;
  }
  int ready = ::select(fd + 1, &readable, nullptr, nullptr, limit_or_none);
  if (ready < 0) return failed_wait();
  if (ready == 0) return Readiness::kTimedOut;
  int queued = 0;
  if (::ioctl(fd, FIONREAD, &queued) != 0 || queued <= 0) return Readiness::kHungUp;
  return Readiness::kReadable;
}

#else

Readiness wait_until_readable(int fd, int milliseconds) {
  pollfd watch{fd, POLLIN, 0};
  int ready = ::poll(&watch, 1, milliseconds);
  if (ready < 0) return failed_wait();
  if (ready == 0) return Readiness::kTimedOut;
  if ((watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Readiness::kHungUp;
  return Readiness::kReadable;
}

#endif

}  // namespace korvidal::host::posix

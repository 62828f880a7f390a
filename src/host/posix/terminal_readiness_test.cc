#include "host/posix/terminal_readiness.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

namespace korvidal::host::posix {
namespace {

// A pseudo-terminal whose program side is in raw input mode, as the key
// wait has it; the test types on the other side, or hangs it up.
struct RawPseudoTerminal {
  int master = -1;
  int slave = -1;

  RawPseudoTerminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios modes{};
    if (slave >= 0 && ::tcgetattr(slave, &modes) == 0) {
      ::cfmakeraw(&modes);
      ::tcsetattr(slave, TCSANOW, &modes);
    }
  }
  ~RawPseudoTerminal() {
    if (slave >= 0) ::close(slave);
    hang_up();
  }
  RawPseudoTerminal(const RawPseudoTerminal&) = delete;
  RawPseudoTerminal& operator=(const RawPseudoTerminal&) = delete;

  void type(const char* bytes) { ASSERT_GT(::write(master, bytes, std::strlen(bytes)), 0); }
  void hang_up() {
    if (master >= 0) ::close(master);
    master = -1;
  }
};

struct ReadinessCase {
  const char* what;
  const char* typed;  // before the wait; nullptr for nothing
  bool hung_up;       // the other side closed before the wait
  int milliseconds;
  Readiness expected;
};

const ReadinessCase kCases[] = {
    {"nothing typed, a short limit", nullptr, false, 30, Readiness::kTimedOut},
    {"nothing typed, only a look", nullptr, false, 0, Readiness::kTimedOut},
    {"one byte typed, no limit", "a", false, -1, Readiness::kReadable},
    {"one byte typed, only a look", "a", false, 0, Readiness::kReadable},
    {"an escape sequence typed", "\x1b[A", false, -1, Readiness::kReadable},
    {"hung up, no limit", nullptr, true, -1, Readiness::kHungUp},
    {"hung up with a byte typed", "x", true, -1, Readiness::kHungUp},
};

TEST(TerminalReadinessTest, TellsInputHangUpAndTimeOutApart) {
  for (const ReadinessCase& c : kCases) {
    SCOPED_TRACE(c.what);
    RawPseudoTerminal terminal;
    ASSERT_GE(terminal.slave, 0);
    if (c.typed != nullptr) terminal.type(c.typed);
    if (c.hung_up) terminal.hang_up();
    EXPECT_EQ(wait_until_readable(terminal.slave, c.milliseconds), c.expected);
  }
}

void nothing(int) {}

// A signal during a wait with no limit ends it, so that the caller can look
// again whether it still has the terminal.
TEST(TerminalReadinessTest, ASignalEndsTheWait) {
  RawPseudoTerminal terminal;
  ASSERT_GE(terminal.slave, 0);
  struct sigaction wake {};
  wake.sa_handler = nothing;
  sigemptyset(&wake.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGALRM, &wake, &before), 0);
  // Again every 20 ms, in case the first comes before the wait begins.
  itimerval repeated{};
  repeated.it_value.tv_usec = 20'000;
  repeated.it_interval.tv_usec = 20'000;
  ASSERT_EQ(::setitimer(ITIMER_REAL, &repeated, nullptr), 0);
  Readiness readiness = wait_until_readable(terminal.slave, -1);
  itimerval off{};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &before, nullptr);
  EXPECT_EQ(readiness, Readiness::kInterrupted);
}

// A closed descriptor has no terminal behind it any more.
TEST(TerminalReadinessTest, AClosedDescriptorIsGone) {
  int fd = -1;
  {
    RawPseudoTerminal terminal;
    ASSERT_GE(terminal.slave, 0);
    fd = ::dup(terminal.slave);
    ASSERT_GE(fd, 0);
  }
  ::close(fd);
  EXPECT_EQ(wait_until_readable(fd, -1), Readiness::kHungUp);
}

// A wait that fails for a reason other than a signal tells no key and no
// time passing: the keyboard counts as gone, so that a wait without a
// limit never ends as if a key had come. poll() fails so for real when the
// process may have no descriptor open at all.
TEST(TerminalReadinessTest, AWaitThatFailsIsAKeyboardGone) {
#if defined(__APPLE__) || defined(KORVIDAL_SELECT_KEY_WAIT)
  GTEST_SKIP() << "select() takes no limit on open files into account, and no other failure of it can be caused "
                  "here (a closed descriptor and a signal are tried above)";
#else
  RawPseudoTerminal terminal;
  ASSERT_GE(terminal.slave, 0);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit none = before;
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  Readiness no_limit = wait_until_readable(terminal.slave, -1);
  Readiness short_limit = wait_until_readable(terminal.slave, 30);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_EQ(no_limit, Readiness::kHungUp);
  EXPECT_EQ(short_limit, Readiness::kHungUp);
#endif
}

}  // namespace
}  // namespace korvidal::host::posix

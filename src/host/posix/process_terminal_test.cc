#include "host/posix/process_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <exception>
#include <set>
#include <string>

namespace korvidal::host::posix {
namespace {

// A pseudo-terminal: the test holds the master side, the program's end is
// the slave side, in the modes a shell leaves it in.
struct PseudoTerminal {
  int master = -1;
  int slave = -1;
  termios found{};

  PseudoTerminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // A failure here leaves slave at -1, which the tests check before they fork.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (slave >= 0) ::tcgetattr(slave, &found);
  }
  ~PseudoTerminal() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Collects what was written to the slave until 100 ms pass with nothing new. The slave
  // descriptor held here keeps the child's death from hanging up the master, so this works after
  // the child is gone.
  std::string output() const {
    std::string bytes;
    char buffer[256];
    pollfd watch{master, POLLIN, 0};
    while (::poll(&watch, 1, 100) > 0) {
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }
};

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN];
}

struct EndCase {
  const char* what;
  void (*end)();
  int signal_number;
};

// std::terminate is expected to show as SIGABRT because the child's terminate handler is
// std::abort.
const EndCase kEnds[] = {
    {"std::terminate", [] { std::terminate(); }, SIGABRT},
    {"SIGTERM", [] { ::kill(::getpid(), SIGTERM); }, SIGTERM},
    {"SIGUSR2", [] { ::kill(::getpid(), SIGUSR2); }, SIGUSR2},
    {"SIGXCPU", [] { ::kill(::getpid(), SIGXCPU); }, SIGXCPU},
    {"SIGSEGV", [] { ::kill(::getpid(), SIGSEGV); }, SIGSEGV},
};

// In a child process: the terminal set up and the screen in use, then the
// end; the terminal must be back as found, and the child dead by the
// signal.
TEST(ProcessTerminalTest, EveryEndPutsTheTerminalBackAndDiesByItsSignal) {
  for (const EndCase& c : kEnds) {
    SCOPED_TRACE(c.what);
    PseudoTerminal terminal;
    ASSERT_GE(terminal.slave, 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::set_terminate([] { std::abort(); });  // quiet: no message of the library's own
      process_terminal.take_over_signals();
      if (!process_terminal.take(terminal.slave, terminal.slave)) ::_exit(2);
      std::string set_up = process_terminal.change_screen_modes({1, 23, true, true});
      if (::write(terminal.slave, set_up.data(), set_up.size()) < 0) ::_exit(3);
      c.end();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    // The scroll region, the colours and the hidden cursor as set up, then
    // the whole screen, the terminal's colours and the cursor shown.
    EXPECT_EQ(terminal.output(),
              "\033[1;23r\033[0;37;40m\033[?25l"
              "\0337\033[r\0338\033[0m\033[?25h");
    termios now{};
    ASSERT_EQ(::tcgetattr(terminal.slave, &now), 0);
    EXPECT_TRUE(same_modes(now, terminal.found));
  }
}

// The keys the program read and did not take go back into the terminal's
// queue at an end by a signal, in front of the keys typed after them.
TEST(ProcessTerminalTest, AnEndBySignalTypesTheHeldKeysBackInFrontOfTheQueuedOnes) {
  if (::geteuid() != 0) GTEST_SKIP() << "typing into a terminal that is not the controlling one needs root";
  PseudoTerminal terminal;
  ASSERT_GE(terminal.slave, 0);
  // Without line editing, so that the queued keys can be seen and read
  // before a line end.
  termios reading = terminal.found;
  reading.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  reading.c_cc[VMIN] = 0;
  reading.c_cc[VTIME] = 0;
  ASSERT_EQ(::tcsetattr(terminal.slave, TCSANOW, &reading), 0);
  // Where the system (or an emulator standing in for it) does not type the
  // byte it is given, nothing here can be seen: qemu-user for a big-endian
  // target types a zero byte.
  char probe = 'p';
  ASSERT_EQ(::ioctl(terminal.slave, TIOCSTI, &probe), 0);
  char typed_back = 0;
  ASSERT_EQ(::read(terminal.slave, &typed_back, 1), 1);
  if (typed_back != probe) GTEST_SKIP() << "TIOCSTI here types a byte other than the one given";
  ASSERT_EQ(::write(terminal.master, "cd", 2), 2);
  pollfd typed{terminal.slave, POLLIN, 0};
  ASSERT_EQ(::poll(&typed, 1, 2000), 1);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    process_terminal.take_over_signals();
    if (!process_terminal.take(-1, terminal.slave)) ::_exit(2);
    const std::uint8_t held[] = {'a', 'b'};
    process_terminal.keys_held(held);
    ::kill(::getpid(), SIGTERM);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  char queued[16] = {};
  ssize_t got = ::read(terminal.slave, queued, sizeof queued);
  EXPECT_EQ(std::string(queued, got > 0 ? static_cast<std::size_t>(got) : 0), "abcd");
  EXPECT_EQ(terminal.output(), "") << "keys typed back were echoed";
}

// In a child process: the terminal set up and the screen in use, then
// `signal_number` sent to itself. Returns its wait status (a stopped child
// is killed first) and what the terminal showed.
struct SignalledRun {
  int status = 0;
  bool stopped = false;
  std::string output;
  bool modes_as_found = false;
};

SignalledRun run_until_signalled(int signal_number) {
  SignalledRun run;
  PseudoTerminal terminal;
  if (terminal.slave < 0) return run;
  pid_t child = ::fork();
  if (child < 0) return run;
  if (child == 0) {
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    process_terminal.take_over_signals();
    if (!process_terminal.take(terminal.slave, terminal.slave)) ::_exit(2);
    std::string set_up = process_terminal.change_screen_modes({1, 23, true, true});
    if (::write(terminal.slave, set_up.data(), set_up.size()) < 0) ::_exit(3);
    ::kill(::getpid(), signal_number);
    ::_exit(0);
  }
  ::waitpid(child, &run.status, WUNTRACED);
  if (WIFSTOPPED(run.status)) {
    run.stopped = true;
    ::kill(child, SIGKILL);
    ::waitpid(child, &run.status, 0);
  }
  run.output = terminal.output();
  termios now{};
  run.modes_as_found = ::tcgetattr(terminal.slave, &now) == 0 && same_modes(now, terminal.found);
  return run;
}

// Whatever the signal, when it ends the program the terminal is put back
// first, exactly as after SIGTERM: every signal below the real-time ones is
// tried (SIGKILL cannot be caught, SIGSTOP puts nothing back). Under an
// emulator (qemu-user) the crash signals are left out: the emulator takes
// them for faults of the code it runs, and now and then ends the program
// by another signal before any handler of ours runs, so a run there would
// test the emulator; a native build tries them all.
TEST(ProcessTerminalTest, EverySignalThatEndsTheProgramPutsTheTerminalBack) {
  SignalledRun reference = run_until_signalled(SIGTERM);
  ASSERT_TRUE(WIFSIGNALED(reference.status));
  ASSERT_TRUE(reference.modes_as_found);
  const bool emulated = ::getenv("KORVIDAL_EMULATOR") != nullptr;
  const std::set<int> crash_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
  int ended = 0;
  for (int signal_number = 1; signal_number < 32; ++signal_number) {
    if (signal_number == SIGKILL || signal_number == SIGSTOP) continue;
    if (emulated && crash_signals.count(signal_number) != 0) continue;
    SCOPED_TRACE(::strsignal(signal_number));
    SignalledRun run = run_until_signalled(signal_number);
    if (run.stopped || !WIFSIGNALED(run.status)) continue;
    ++ended;
    EXPECT_EQ(WTERMSIG(run.status), signal_number);
    EXPECT_EQ(run.output, reference.output);
    EXPECT_TRUE(run.modes_as_found);
  }
  // POSIX names 16 such signals that the program neither ignores nor
  // leaves out (SIGPOLL is not on every system); a system may add more.
  EXPECT_GE(ended, emulated ? 16 - static_cast<int>(crash_signals.size()) : 16);
}

// SIGTTOU held off for as long as it lives: a process in the background
// may change its terminal's modes and foreground group, as a shell does.
struct TerminalOutputHeldOff {
  sigset_t before{};
  TerminalOutputHeldOff() {
    sigset_t terminal_output;
    sigemptyset(&terminal_output);
    sigaddset(&terminal_output, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &terminal_output, &before);
  }
  ~TerminalOutputHeldOff() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }
  TerminalOutputHeldOff(const TerminalOutputHeldOff&) = delete;
  TerminalOutputHeldOff& operator=(const TerminalOutputHeldOff&) = delete;
};

bool give_foreground(int fd, pid_t group) {
  TerminalOutputHeldOff held_off;
  return ::tcsetpgrp(fd, group) == 0;
}

// A child in a session of its own whose controlling terminal is `terminal`,
// found in modes with TOSTOP, so that output from the background would stop
// it. It takes the terminal and sets the screen up; then another process
// group takes the terminal's foreground, as a shell does, and
// `in_the_background` runs. Returns the child's wait status, stopped or
// exited.
int run_in_a_session(PseudoTerminal& terminal, void (*in_the_background)(int fd, const termios& found)) {
  termios tostop = terminal.found;
  tostop.c_lflag |= TOSTOP;
  if (::tcsetattr(terminal.slave, TCSANOW, &tostop) != 0) return -1;
  terminal.found = tostop;
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setsid() < 0 || ::ioctl(terminal.slave, TIOCSCTTY, 0) != 0) ::_exit(10);
    process_terminal.take_over_signals();
    if (!process_terminal.take(terminal.slave, terminal.slave)) ::_exit(11);
    std::string set_up = process_terminal.change_screen_modes({1, 23, true, true});
    if (::write(terminal.slave, set_up.data(), set_up.size()) < 0) ::_exit(12);
    // The stand-in for the shell lives until the child ends, however it
    // ends: then its end of the pipe reads as ended.
    int alive[2];
    if (::pipe(alive) != 0) ::_exit(14);
    pid_t shell = ::fork();
    if (shell == 0) {
      process_terminal.give_back_signals();
      ::setpgid(0, 0);
      ::close(alive[1]);
      char byte = 0;
      while (::read(alive[0], &byte, 1) != 0) {
      }
      ::_exit(0);
    }
    ::close(alive[0]);
    ::setpgid(shell, shell);
    bool given = give_foreground(terminal.slave, shell);
    if (given) in_the_background(terminal.slave, terminal.found);
    ::kill(shell, SIGKILL);
    ::waitpid(shell, nullptr, 0);
    ::_exit(given ? 0 : 13);
  }
  int status = 0;
  ::waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  return status;
}

// The modes a shell's line editor runs in: no echo, no line editing.
termios line_editor_modes(const termios& found) {
  termios modes = found;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  return modes;
}

// What a shell does when it takes the terminal over: its own modes.
void set_modes_as_the_shell(int fd, const termios& found) {
  TerminalOutputHeldOff held_off;
  termios editor = line_editor_modes(found);
  ::tcsetattr(fd, TCSANOW, &editor);
}

// At an end in the background the screen is put back, with output that
// would stop a background job, and the input modes go back as found while
// they are still the program's raw ones; modes a shell set meanwhile stay.
TEST(ProcessTerminalTest, AnEndInTheBackgroundPutsTheTerminalBack) {
  struct Case {
    const char* what;
    void (*in_the_background)(int fd, const termios& found);
    bool shell_set_its_modes;
  };
  const Case cases[] = {
      {"raw modes still in force", [](int, const termios&) { process_terminal.release(); }, false},
      {"the shell's modes in force",
       [](int fd, const termios& found) {
         set_modes_as_the_shell(fd, found);
         process_terminal.release();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PseudoTerminal terminal;
    ASSERT_GE(terminal.slave, 0);
    int status = run_in_a_session(terminal, c.in_the_background);
    ASSERT_TRUE(WIFEXITED(status)) << "stopped or killed: " << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(terminal.output(),
              "\033[1;23r\033[0;37;40m\033[?25l"
              "\0337\033[r\0338\033[0m\033[?25h");
    termios now{};
    ASSERT_EQ(::tcgetattr(terminal.slave, &now), 0);
    EXPECT_TRUE(same_modes(now, c.shell_set_its_modes ? line_editor_modes(terminal.found) : terminal.found));
  }
}

// Continued in the background, the program puts the screen back at once
// and sets nothing up; once it is in the foreground again, with no signal
// (`fg` of a job that runs), its next look at the terminal sets the whole
// terminal up again.
TEST(ProcessTerminalTest, AfterAContinueInTheBackgroundTheForegroundSetsTheTerminalUpAgain) {
  PseudoTerminal terminal;
  ASSERT_GE(terminal.slave, 0);
  int status = run_in_a_session(terminal, [](int fd, const termios&) {
    // As a SIGSTOP leaves it: nothing put back, the raw modes in force.
    ::kill(::getpid(), SIGCONT);
    if (process_terminal.cursor_position_known() == false) ::_exit(20);
    if (!give_foreground(fd, ::getpgrp())) ::_exit(21);
    if (!process_terminal.wait_for_foreground(fd, SIGTTOU)) ::_exit(22);
    if (process_terminal.cursor_position_known()) ::_exit(23);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "stopped or killed: " << status;
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The set-up, its put-back at the continue, the set-up again (the
  // scrolling area with the cursor kept); the child then ends without a
  // put-back.
  EXPECT_EQ(terminal.output(),
            "\033[1;23r\033[0;37;40m\033[?25l"
            "\0337\033[r\0338\033[0m\033[?25h"
            "\0337\033[1;23r\0338\033[0;37;40m\033[?25l");
  termios now{};
  ASSERT_EQ(::tcgetattr(terminal.slave, &now), 0);
  EXPECT_FALSE(same_modes(now, terminal.found));
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0U) << "not in raw input mode";
}

TEST(ProcessTerminalTest, ASignalIgnoredAtStartStaysIgnored) {
  PseudoTerminal terminal;
  ASSERT_GE(terminal.slave, 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGUSR1, SIG_IGN);
    // SIGUSR1 is already ignored here, so that is the disposition found at start-up. Were it
    // caught instead, the child would die by the signal and never exit with 7.
    process_terminal.take_over_signals();
    if (!process_terminal.take(terminal.slave, terminal.slave)) ::_exit(2);
    ::kill(::getpid(), SIGUSR1);
    process_terminal.release();
    ::_exit(7);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
}  // namespace korvidal::host::posix

#include "platform/host.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include "platform/failure.h"
#include "platform/posix_folders.h"
#include "platform/spawn_runner.h"
#include "platform/system_clock.h"
#include "platform/terminal_display.h"
#include "test_support/scoped_temp_dir.h"

namespace platform {
namespace {

bool OnDisk(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(SpawnRunnerTest, RunsAProgramFromPathWithItsArgumentsAsGiven) {
  test_support::ScopedTempDir temp;
  ASSERT_FALSE(temp.path().empty());
  Seam seam;
  SpawnRunner runner(seam);
  runner.Run("true", {});
  // No shell sees the arguments: blanks and ";" stay inside one name.
  runner.Run("touch", {temp.path() + "/a b", temp.path() + "/c;touch d"});
  EXPECT_TRUE(OnDisk(temp.path() + "/a b"));
  EXPECT_TRUE(OnDisk(temp.path() + "/c;touch d"));
  EXPECT_FALSE(OnDisk(temp.path() + "/a"));
  // A shell would have split the line at ";" and run "touch d", leaving "d" in the current
  // directory, so this name is looked up relative to it.
  EXPECT_FALSE(OnDisk("d"));
  EXPECT_EQ(seam.operations(), 2);
}

TEST(SpawnRunnerTest, AProgramThatIsNotThereFails) {
  Seam seam;
  SpawnRunner runner(seam);
  EXPECT_THROW(runner.Run("no-such-program-here", {}), Failure);
  EXPECT_THROW(runner.Run("/no/such/dir/PROGRAM", {}), Failure);
  // A directory or a file without execute permission is no program either.
  EXPECT_THROW(runner.Run("/tmp", {}), Failure);
  EXPECT_THROW(runner.Run("/etc/passwd", {}), Failure);
}

TEST(SpawnRunnerTest, AProgramThatFailsOrIsKilledIsAFailure) {
  Seam seam;
  SpawnRunner runner(seam);
  EXPECT_THROW(runner.Run("false", {}), Failure);
  EXPECT_THROW(runner.Run("sh", {"-c", "exit 3"}), Failure);
  EXPECT_THROW(runner.Run("sh", {"-c", "kill -9 $$"}), Failure);
  try {
    runner.Run("sh", {"-c", "exit 3"});
  } catch (const Failure& failure) {
    // The note names the program without its arguments and gives the decoded exit code, 3, not the
    // raw wait status.
    EXPECT_STREQ(failure.what(), "run sh: exit status 3");
  }
}

// The body is empty because only the disposition matters: exec resets a signal that has a handler
// to its default but leaves an ignored one ignored.
void CaughtInTheTest(int) {}

// A signal we catch is the default again in the started program (killed by
// it), one we ignore stays ignored there, as a program started by a shell
// expects.
TEST(SpawnRunnerTest, AStartedProgramGetsCaughtSignalsBackAndIgnoredOnesKept) {
  struct sigaction caught {
  }, ignored{}, old_usr1{}, old_usr2{};
  caught.sa_handler = CaughtInTheTest;
  sigemptyset(&caught.sa_mask);
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  sigaction(SIGUSR1, &caught, &old_usr1);
  sigaction(SIGUSR2, &ignored, &old_usr2);
  Seam seam;
  SpawnRunner runner(seam);
  // Were USR1 still ignored or blocked in the shell, it would reach "exit 0" and Run would not
  // throw.
  EXPECT_THROW(runner.Run("sh", {"-c", "kill -USR1 $$; exit 0"}), Failure);
  EXPECT_NO_THROW(runner.Run("sh", {"-c", "kill -USR2 $$; exit 0"}));
  // Dispositions belong to the whole process, so they are put back for the tests that follow.
  sigaction(SIGUSR1, &old_usr1, nullptr);
  sigaction(SIGUSR2, &old_usr2, nullptr);
}

TEST(SpawnRunnerTest, FindsAProgramByItsDosPathInAnyCase) {
  EXPECT_EQ(SpawnRunner::Find("C:\\BIN\\TRUE"), SpawnRunner::Find("/bin/true"));
  EXPECT_FALSE(SpawnRunner::Find("true").empty());
}

TEST(SystemClockTest, TellsLocalTime) {
  SystemClock clock;
  time_t before = time(nullptr);
  DateTime now = clock.Now();
  tm local{};
  localtime_r(&before, &local);
  // The C library counts years from 1900 and months from 0, so March 2024 is held as 124 and 2.
  EXPECT_EQ(now.year, local.tm_year + 1900);
  EXPECT_EQ(now.month, local.tm_mon + 1);
  // Within a second or two of the reading above, unless the minute turned.
  int seconds = now.minute * 60 + now.second;
  int expected = local.tm_min * 60 + local.tm_sec;
  EXPECT_TRUE(seconds - expected < 3 || now.minute != local.tm_min);
  EXPECT_GE(now.fraction, 0.0);
  EXPECT_LT(now.fraction, 1.0);
}

// Runs `body` in a child whose standard input and output are a fresh
// terminal, and returns what the child wrote there and whether the
// terminal was left in its normal mode.
class HostOnTerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    // The bytes the program writes, untranslated.
    termios settings;
    ASSERT_EQ(tcgetattr(slave_, &settings), 0);
    // With output processing on, the terminal could turn "\n" into "\r\n", and the "\r\n" looked
    // for below would arrive as "\r\r\n".
    settings.c_oflag &= ~OPOST;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &settings), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  // Called only inside the EXPECT_EXIT bodies, thus in the child; the test process keeps its own
  // standard input and output.
  void BecomeTheTerminalsProgram() {
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
  }
  std::string Output() {
    std::string bytes;
    pollfd p{master_, POLLIN, 0};
    char buffer[4096];
    // The parent holds the slave side open too, so the child's end brings no hang-up; 100 ms of
    // silence counts as the end of the output.
    while (poll(&p, 1, 100) > 0) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }
  // The mode belongs to the terminal, not to a descriptor or process, so what the child left
  // behind can be read here after it is gone.
  bool Cooked() {
    termios now;
    tcgetattr(slave_, &now);
    return (now.c_lflag & ICANON) != 0 && (now.c_lflag & ECHO) != 0;
  }

  int master_ = -1;
  int slave_ = -1;
};

TEST_F(HostOnTerminalTest, LeavesTheLastScreenAndACookedTerminalWhenItEnds) {
  // The inner block destroys Host before _Exit, which runs no destructors itself.
  EXPECT_EXIT(
      {
        BecomeTheTerminalsProgram();
        {
          Host host;
          host.platform().console.Print("bye");
          if (!host.platform().console.visible()) std::_Exit(2);
        }
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  std::string out = Output();
  EXPECT_NE(out.find("bye"), std::string::npos);
  EXPECT_NE(out.find("\x1b[1;1H\r\n\x1b[?25h"), std::string::npos) << out;
  EXPECT_TRUE(Cooked());
}

TEST_F(HostOnTerminalTest, RestoresTheTerminalOnSigterm) {
  // The signal ends the child while Host is still in scope, so its destructor cannot do the
  // restoring.
  EXPECT_EXIT(
      {
        BecomeTheTerminalsProgram();
        Host host;
        host.platform().console.Print("working");
        host.platform().console.Flush();
        raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "");
  std::string out = Output();
  EXPECT_NE(out.find("working"), std::string::npos);
  EXPECT_NE(out.find(kAnsiInterruptRestore), std::string::npos);
  EXPECT_TRUE(Cooked());
}

TEST_F(HostOnTerminalTest, CtrlCEndsTheProgramAsSigintWould) {
  // A byte written to the master side arrives as typed input. Wait has to end the child by SIGINT;
  // returning from it would reach _Exit(0) and fail the test.
  EXPECT_EXIT(
      {
        BecomeTheTerminalsProgram();
        Host host;
        host.platform().console.Print("waiting");
        ssize_t sent = write(master_, "\x03", 1);
        (void)sent;
        host.platform().keys.Wait();
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
  EXPECT_NE(Output().find(kAnsiInterruptRestore), std::string::npos);
  EXPECT_TRUE(Cooked());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The kit's own locks and the queries that tell who holds what, on the
// host: a conflicting lock is refused (also to this process's second
// holder, as flock does), a shared one is not; the holder is named; a
// symlink where the lock file should be is refused and never followed.
TEST(PosixFoldersTest, FileLocksTheirHoldersAndTheFilesAndProcessesTheyName) {
  test_support::ScopedTempDir temp;
  Seam seam;
  PosixFolders folders(seam);
  const std::string lock = temp.path() + "/bbs.lock";
  using Kind = Folders::LockKind;
  const auto none = std::chrono::milliseconds(0);
  {
    const auto held = folders.LockFile(lock, Kind::kExclusive, none);
    ASSERT_TRUE(held);
    struct stat st;
    ASSERT_EQ(stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(folders.LockHolders(lock), std::vector<long>{getpid()});
    EXPECT_FALSE(folders.LockFile(lock, Kind::kShared, none));
  }
  EXPECT_TRUE(folders.LockHolders(lock).empty());
  if (geteuid() == 0) {
    // Taken by root in a folder of another user: the file is that user's.
    const std::string theirs = temp.path() + "/theirs";
    ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(folders.LockFile(theirs + "/bbs.lock", Kind::kShared, none));
    struct stat st;
    ASSERT_EQ(stat((theirs + "/bbs.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  {
    const auto first = folders.LockFile(lock, Kind::kShared, none);
    const auto second = folders.LockFile(lock, Kind::kShared, none);
    EXPECT_TRUE(first && second);
    EXPECT_FALSE(folders.LockFile(lock, Kind::kExclusive, none));
  }
  const std::string target = temp.path() + "/target";
  const std::string link = temp.path() + "/link.lock";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_THROW(folders.LockFile(link, Kind::kExclusive, none), Failure);
  EXPECT_FALSE(OnDisk(target));

  EXPECT_TRUE(folders.SameFile(temp.path() + "/./bbs.lock", lock));
  ASSERT_EQ(symlink(lock.c_str(), (temp.path() + "/other").c_str()), 0);
  EXPECT_TRUE(folders.SameFile(temp.path() + "/other", lock));
  EXPECT_FALSE(folders.SameFile(target, lock));
  const std::optional<uint64_t> own = folders.ProcessAge(getpid());
  ASSERT_TRUE(own);
  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  const std::optional<uint64_t> young = folders.ProcessAge(child);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(young);
  EXPECT_LE(*young, *own);
  EXPECT_LE(*young, 1u);
  EXPECT_FALSE(folders.ProcessAge(child));
}

}  // namespace
}  // namespace platform

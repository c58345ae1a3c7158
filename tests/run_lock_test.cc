// Two runs of TLM-IBBS in one module directory: the second waits for the
// first, or gives up with a message, and touches no file meanwhile.

#include "platform/run_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "core/configuration.h"
#include "core/text.h"
#include "ibbs.h"
#include "test_support/scoped_temp_dir.h"
#include "test_support/test_platform.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Outcome = platform::RunLock::Outcome;

// Copies the bytes out from behind the stored pointers, so a map taken earlier stays as it was
// when the files change later and the two can be compared with ==.
std::map<std::string, std::string> Contents(
    const test_support::MemoryFiles& files) {
  std::map<std::string, std::string> contents;
  for (const auto& [key, bytes] : files.all()) contents[key] = *bytes;
  return contents;
}

TEST(RunLockTest, OneHolderAtATimeAndFreeOnceReleased) {
  test_support::ScopedTempDir dir;
  platform::RunLock first(dir.path());
  platform::RunLock second(dir.path());
  EXPECT_EQ(first.Try(), Outcome::kHeld);
  // Asking again through the object that already holds the lock succeeds; only a different RunLock
  // object is turned away, even inside one process.
  EXPECT_EQ(first.Try(), Outcome::kHeld);
  EXPECT_EQ(second.Try(), Outcome::kBusy);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Acquire(milliseconds(300), milliseconds(50)),
            Outcome::kBusy);
  // A busy answer may not come early: the wait has to use up its full 300 ms. The steady clock
  // keeps changes to the system time out of the measurement.
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(300));
  first.Release();
  // `first` still exists here, so it is Release() and not the destructor that lets `second` in.
  EXPECT_EQ(second.Acquire(milliseconds(300)), Outcome::kHeld);

  // A directory that does not exist must be told apart from a busy one, and the reason has to
  // contain the last part of the path.
  platform::RunLock nowhere(dir.path() + "/missing");
  EXPECT_EQ(nowhere.Try(), Outcome::kUnavailable);
  EXPECT_NE(nowhere.reason().find("missing"), std::string::npos);
}

// The module on fakes, its directory locked by a real lock in a temporary
// directory.
class ExclusiveRunTest : public ::testing::Test {
 protected:
  ExclusiveRunTest() {
    core::Configuration config;
    config.network_address = "1:234/56";
    config.logs_path = "LOGS";
    host.files.AddDirectory("LOGS");
    host.files.Put("TLM-IBBS.CFG", config.ToBytes());
  }
  // Each call empties `diagnostics` and makes its own lock, so a test sees one run's text only and
  // the lock ends with the call. A busy directory costs up to 200 ms per call.
  int Run(const std::string& command) {
    diagnostics.str("");
    platform::RunLock lock(dir.path());
    return IbbsMainExclusive(host.platform, lock, milliseconds(200), {command},
                             diagnostics);
  }

  test_support::ScopedTempDir dir;
  test_support::TestPlatform host;
  std::ostringstream diagnostics;
};

TEST_F(ExclusiveRunTest, BusyDirectoryEndsWithAMessageAndTouchesNothing) {
  // Held until the test ends, so every Run below, on the same directory, meets a taken lock.
  platform::RunLock other(dir.path());
  ASSERT_EQ(other.Try(), Outcome::kHeld);
  const auto before = Contents(host.files);
  // Lower case and trailing blanks are included because these spellings must also stop at the lock
  // and return 1.
  for (const char* command : {"-IBBSOUT", "-ibbsin", "-SETUP", "-RESET  "}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Run(command), 1);
    // The 200 ms limit given in Run appears in whole seconds, hence "0 s".
    const std::string message =
        "Another TLM-IBBS run still uses this directory after 0 s; nothing was "
        "done.";
    EXPECT_EQ(diagnostics.str(), "TLM-IBBS: " + message + "\n");
    EXPECT_EQ(core::TrimRight(host.Row(1)), message);
    // Nothing resets this count between passes, so zero on the last pass covers all four commands.
    EXPECT_EQ(host.seam.operations(), 0);
    EXPECT_EQ(Contents(host.files), before);
  }
  // The usage screen works on no file and needs no lock.
  EXPECT_EQ(Run("-HELP"), 0);
  EXPECT_EQ(host.Row(4).substr(0, 7), "<Usage>");
}

TEST_F(ExclusiveRunTest, FreeDirectoryRunsTheCommand) {
  EXPECT_EQ(Run("-IBBSOUT"), 0);
  EXPECT_EQ(diagnostics.str(), "");
  // Shows that the command really ran: an exit status of 0 with no diagnostics would not prove it.
  EXPECT_TRUE(host.files.Has("LOGS\\TLM-IBBS.LOG"));
  // The lock went with the run.
  platform::RunLock after(dir.path());
  EXPECT_EQ(after.Try(), Outcome::kHeld);
}

// Real processes: TLM-IBBS copied into a scratch bin directory beside a
// DIRLIST stand-in that signals it has started and then sleeps, so the
// first run holds the module directory for a while.
class TwoProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path().empty());
    root = temp.path();
    for (const char* sub :
         {"bin", "module", "logs", "inbound", "game", "signals"}) {
      fs::create_directory(root / sub);
    }
    fs::copy_file(TLM_IBBS_PROGRAM, root / "bin" / "TLM-IBBS");
    const fs::path stand_in = root / "bin" / "DIRLIST";
    // The marker is written before the sleep, so a test that sees it has most of three seconds
    // left. The exec then hands the unchanged arguments to the real program, whose exit status
    // becomes the script's. The temporary stream closes at the end of the statement, so the script
    // is complete before it can be run.
    std::ofstream(stand_in)
        << "#!/bin/sh\n"
        << ": > '" << (root / "signals" / "dirlist-started").string() << "'\n"
        << "sleep 3\n"
        << "exec '" << DIRLIST_PROGRAM << "' \"$@\"\n";
    fs::permissions(stand_in, fs::perms::owner_all);

    core::Configuration config;
    config.network_address = "1:234/56";
    config.route_to_address = "1:234/1";
    config.game_path = (root / "game").string();
    config.ibbs_path = (root / "module").string();
    config.logs_path = (root / "logs").string();
    config.inbound_path = (root / "inbound").string();
    config.node_id = "821151";
    std::ofstream(root / "module" / "TLM-IBBS.CFG", std::ios::binary)
        << config.ToBytes();
  }
  void TearDown() override {
    for (pid_t pid : {first, second}) {
      // The test for a positive pid matters: kill(-1, ...) would signal every process the user may
      // signal. Start and Exit leave -1 when there is no child to end.
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  }

  // Starts TLM-IBBS in the module directory, its output to `out`.
  pid_t Start(const char* command, const std::string& out) {
    const pid_t pid = fork();
    // The child leaves only through execl or _exit, so it never returns into the test framework or
    // flushes output buffers copied from the parent. Status 126 means the directory change failed,
    // 127 that the program could not be started.
    if (pid == 0) {
      const int fd =
          open((root / out).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
      if (chdir((root / "module").c_str()) != 0) _exit(126);
      const std::string program = (root / "bin" / "TLM-IBBS").string();
      execl(program.c_str(), "TLM-IBBS", command, static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }

  // The exit status once the process has ended (-1 after ten seconds).
  int Exit(pid_t& pid) {
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    return -1;
  }

  // With WNOHANG, waitpid returns 0 while the child is alive. If the child has ended, this call
  // reaps it and drops its status, so Exit can no longer collect it.
  bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

  // Every file under the module, logs and game directories with its bytes.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    // "signals" and "bin" are left out, as they hold the test's own tools. Full paths as keys make
    // an added or removed file show up as well as a changed one.
    for (const char* sub : {"module", "logs", "game", "inbound"}) {
      for (const auto& entry : fs::directory_iterator(root / sub)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return files;
  }

  // A file that cannot be opened reads as an empty string, so a missing log fails the later
  // searches instead of stopping here.
  std::string Read(const std::string& name) {
    std::ifstream in(root / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test_support::ScopedTempDir temp;
  fs::path root;
  pid_t first = -1;
  pid_t second = -1;
};

TEST_F(TwoProcessesTest, OutboundWaitsWhileInboundRuns) {
  first = Start("-IBBSIN", "first.out");
  ASSERT_GT(first, 0);
  // The first run is inside DIRLIST, holding the module directory.
  for (int i = 0; i < 500 && !fs::exists(root / "signals" / "dirlist-started");
       ++i) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  // The loop also ends after 500 rounds of 10 ms, about five seconds, so the marker has to be
  // checked once more.
  ASSERT_TRUE(fs::exists(root / "signals" / "dirlist-started"));
  const auto before = Snapshot();

  second = Start("-IBBSOUT", "second.out");
  ASSERT_GT(second, 0);
  // Long enough for the second run to start and meet the lock, yet well inside the three-second
  // sleep; the check that `first` still runs confirms it.
  std::this_thread::sleep_for(milliseconds(1200));
  EXPECT_TRUE(Running(second)) << Read("second.out");
  EXPECT_TRUE(Running(first));
  EXPECT_EQ(Snapshot(), before);

  EXPECT_EQ(Exit(first), 0) << Read("first.out");
  EXPECT_EQ(Exit(second), 0) << Read("second.out");
  EXPECT_NE(Read("second.out").find("Waiting for another TLM-IBBS run"),
            std::string::npos)
      << Read("second.out");
  // The inbound run finished its work before the outbound run began.
  const std::string log = Read("logs/TLM-IBBS.LOG");
  const size_t inbound = log.find("Starting IBBS in INBOUND Mode");
  ASSERT_NE(inbound, std::string::npos) << log;
  // The search starts at the inbound entry, so an outbound entry written only before it would fail
  // the test.
  EXPECT_NE(log.find("Starting IBBS in OUTBOUND Mode", inbound),
            std::string::npos)
      << log;
}

}  // namespace

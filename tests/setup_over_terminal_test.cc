// The real TLM-IBBS -SETUP on a pseudo-terminal: a sysop edits the BBS
// name, saves and quits, and the terminal is usable afterwards.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class SetupOverTerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tlm-setup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
  }
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(slave_);
    fs::remove_all(dir_);
  }

  // Starts the program in the temporary directory, the terminal as its
  // standard input, output and error and as its controlling terminal.
  void Start() {
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      dup2(slave_, STDERR_FILENO);
      close(master_);
      if (chdir(dir_.c_str()) != 0) _exit(126);
      execl(TLM_IBBS_PROGRAM, "TLM-IBBS", "-SETUP",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // Reads the terminal until the text appears after what was seen so far;
  // false after five seconds without it.
  bool WaitFor(const std::string& text) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      size_t at = output_.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      Drain(100);
    }
  }

  // Takes what the program has written, waiting up to `ms` for it.
  void Drain(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) > 0) {
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) output_.append(buffer, static_cast<size_t>(n));
    }
  }

  bool Cooked() {
    termios now{};
    tcgetattr(slave_, &now);
    return (now.c_lflag & ICANON) != 0 && (now.c_lflag & ECHO) != 0;
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

  // The child's exit status, or -1 when it has not ended in five seconds.
  int Exit() {
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      Drain(10);  // a full terminal would stop the program
    }
    return -1;
  }

  std::string FileBytes(const std::string& name) {
    std::ifstream in(fs::path(dir_) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  std::string output_;
  size_t seen_ = 0;
};

TEST_F(SetupOverTerminalTest, EditSaveAndQuitLeaveAUsableTerminal) {
  Start();
  ASSERT_TRUE(WaitFor("Quit Setup")) << output_;
  ASSERT_TRUE(WaitFor("Option:")) << output_;
  EXPECT_FALSE(Cooked());  // keys come one by one, unechoed
  Type("c");
  ASSERT_TRUE(WaitFor("Exit NO Save")) << output_;
  ASSERT_TRUE(WaitFor("Option:")) << output_;
  // A cursor key first: it must change nothing.
  Type("\x1b[A");
  Type("m");
  ASSERT_TRUE(WaitFor("Full BBS Name : ")) << output_;
  Type("Pty Test BBS\r");
  ASSERT_TRUE(WaitFor("Pty Test BBS")) << output_;
  ASSERT_TRUE(WaitFor("Option:")) << output_;
  Type("q");
  ASSERT_TRUE(WaitFor("Quit Setup")) << output_;
  ASSERT_TRUE(WaitFor("Option:")) << output_;
  Type("q");
  ASSERT_EQ(Exit(), 0) << output_;

  const std::string cfg = FileBytes("TLM-IBBS.CFG");
  ASSERT_EQ(cfg.size(), 516u);
  EXPECT_EQ(cfg.substr(0, 5), "0:0/0");
  EXPECT_EQ(cfg.substr(475, 34), "Pty Test BBS" + std::string(22, ' '));
  EXPECT_EQ(cfg.substr(510, 6), "940239");

  EXPECT_TRUE(Cooked());
}

}  // namespace

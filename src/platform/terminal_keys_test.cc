/*
 * Drives both key readers over kernel descriptors: a pipe feeds StreamKeys, and the slave side of
 * a pseudo-terminal feeds TtyKeys. A test writes raw bytes at the far end and compares the keys
 * that Wait and Poll give back. The bytes go out before the Wait that needs them, since a Wait on
 * an open descriptor with nothing to read blocks for ever. The fixtures open a fresh pair for each
 * test, so no bytes or terminal settings carry over.
 */
#include "platform/terminal_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "platform/failure.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The NUL is added by count, as a literal that starts with NUL would make an empty string. Key(72)
// is the two bytes 0 and 72, the form of the Up key.
std::string Key(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

// A failed ASSERT returns from Send alone; the calling test goes on.
void Send(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

class StreamKeysTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
  void TearDown() override {
    close(fds_[0]);
    CloseWriter();
  }
  // The -1 marks the end as closed, so a test may close it early and TearDown does not close the
  // same number again.
  void CloseWriter() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
};

TEST_F(StreamKeysTest, BytesAreKeysThenOneEnterThenTheEnd) {
  StreamKeys keys(fds_[0]);
  Send(fds_[1], "ab\r\nc");
  CloseWriter();
  // The CR LF comes out as one Enter. The last "\r" was never sent: it is the Enter given to the
  // first wait after the end.
  for (const char* expected : {"a", "b", "\r", "c", "\r"}) {
    EXPECT_EQ(keys.Wait(), expected);
  }
  EXPECT_THROW(keys.Wait(), InputEnded);
  EXPECT_THROW(keys.Wait(), InputEnded);
  // Poll gives "" at the end of input, where Wait throws.
  EXPECT_EQ(keys.Poll(), "");
}

TEST_F(StreamKeysTest, OnlyTheLineFeedRightAfterACarriageReturnIsDropped) {
  StreamKeys keys(fds_[0]);
  Send(fds_[1], "x\r");
  EXPECT_EQ(keys.Wait(), "x");
  EXPECT_EQ(keys.Wait(), "\r");
  Send(fds_[1], "\ny\n\n");  // the pair split between two reads
  EXPECT_EQ(keys.Wait(), "y");
  EXPECT_EQ(keys.Wait(), "\n");
  // Reading y cleared the flag the CR had set, so both of these line feeds count.
  EXPECT_EQ(keys.Wait(), "\n");
}

TEST_F(StreamKeysTest, PollAndPauseNeverWait) {
  StreamKeys keys(fds_[0]);
  auto start = Clock::now();
  EXPECT_EQ(keys.Poll(), "");
  keys.Pause(5);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  Send(fds_[1], "k");
  EXPECT_EQ(keys.Poll(), "k");
}

class TtyKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &cooked_), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  bool Canonical() {
    termios now;
    tcgetattr(slave_, &now);
    return (now.c_lflag & ICANON) != 0 && (now.c_lflag & ECHO) != 0;
  }

  int master_ = -1;
  int slave_ = -1;
  termios cooked_{};
};

TEST_F(TtyKeysTest, DecodesTheTerminalsKeySequences) {
  struct Row {
    const char* sent;
    std::string key;
  };
  // Some literals are split after \x1b because a hex escape takes in any hex digit that follows,
  // such as c or 1.
  const Row rows[] = {
      {"\x1b[A", Key(72)},
      {"\x1bOA", Key(72)},
      {"\x1b[B", Key(80)},
      {"\x1b[D", Key(75)},
      {"\x1bOC", Key(77)},
      {"\x1b[H", Key(71)},
      {"\x1b[F", Key(79)},
      {"\x1bOH", Key(71)},
      {"\x1b[1~", Key(71)},
      {"\x1b[4~", Key(79)},
      {"\x1b[2~", Key(82)},
      {"\x1b[3~", Key(83)},
      {"\x1b[5~", Key(73)},
      {"\x1b[6~", Key(81)},
      {"\x1bOP", Key(59)},
      {"\x1bOS", Key(62)},
      {"\x1b[11~", Key(59)},
      {"\x1b[15~", Key(63)},
      {"\x1b[17~", Key(64)},
      {"\x1b[21~", Key(68)},
      {"\x1b[23~", Key(133)},
      {"\x1b[24~", Key(134)},
      {"\x1b[[A", Key(59)},
      {"\x1b[[E", Key(63)},
      {"\x1b[1;5A", Key(72)},
      {"\r", "\r"},
      {"\x7f", "\x7f"},
      {"\xc3\xa9", "\x82"},
      {"\xe2\x96\x88", "\xdb"},
      // Alt with a letter or digit: ESC and the key at once.
      {"\x1b"
       "c",
       Key(46)},
      {"\x1bX", Key(45)},
      {"\x1bq", Key(16)},
      {"\x1bm", Key(50)},
      {"\x1b"
       "1",
       Key(120)},
      {"\x1b=", Key(131)},
  };
  // One reader serves all rows, so a byte left over from one row would show up as a wrong key in
  // the next.
  TtyKeys keys(slave_);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.sent)));
    Send(master_, row.sent);
    EXPECT_EQ(keys.Wait(), row.key);
  }
  // A sequence that stands for no key is dropped whole.
  Send(master_, "\x1b[99~z");
  // 99 lies past the end of the tilde table; z comes next because all five bytes of the sequence
  // were erased.
  EXPECT_EQ(keys.Wait(), "z");
  EXPECT_EQ(keys.Poll(), "");
}

TEST_F(TtyKeysTest, EscAloneIsTheEscKey) {
  TtyKeys keys(slave_);
  Send(master_, "\x1b");
  // This returns once the 50 ms for a second byte have run out, so what is sent later cannot join
  // the ESC.
  EXPECT_EQ(keys.Wait(), "\x1b");
  // A key typed after the Esc has arrived is a key of its own.
  Send(master_, "\x1b");
  EXPECT_EQ(keys.Wait(), "\x1b");
  Send(master_, "x");
  EXPECT_EQ(keys.Wait(), "x");
  // Alt with a key that has no scan code, or with a typed character, is no
  // key at all; ESC before Enter is Esc, then Enter.
  Send(master_, "\x1b,\x1b\xc3\xa9\x1b\rz");
  EXPECT_EQ(keys.Wait(), "\x1b");
  EXPECT_EQ(keys.Wait(), "\r");
  EXPECT_EQ(keys.Wait(), "z");
}

TEST_F(TtyKeysTest, PauseLeavesTheKeyUnreadAndPollNeverWaits) {
  TtyKeys keys(slave_);
  auto start = Clock::now();
  EXPECT_EQ(keys.Poll(), "");
  Send(master_, "k");
  // Pause ends early on a key and parks it in the queue, where the next Poll finds it.
  keys.Pause(5);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(keys.Poll(), "k");
  EXPECT_EQ(keys.Poll(), "");
}

TEST_F(TtyKeysTest, RawWhileAliveAndRestoredAfter) {
  {
    // The inner block ends the reader's life before the settings are looked at again.
    TtyKeys keys(slave_);
    EXPECT_FALSE(Canonical());
  }
  EXPECT_TRUE(Canonical());
}

TEST_F(TtyKeysTest, CtrlCRestoresTheTerminalAndEndsAsSigintWould) {
  // The statement runs in a child process, as the signal kills it. The first Wait gives a; the
  // second meets the Ctrl-C.
  EXPECT_EXIT(
      {
        TtyKeys keys(slave_);
        Send(master_, "a\x03");
        keys.Wait();
        keys.Wait();
      },
      testing::KilledBySignal(SIGINT), "");
  // The child shared this terminal: it left it cooked again.
  EXPECT_TRUE(Canonical());
}

TEST(TtyKeysNoTerminalTest, RefusesWhatIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_THROW(TtyKeys keys(fds[0]), Failure);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace platform

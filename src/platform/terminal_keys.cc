#include "platform/terminal_keys.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/failure.h"

namespace platform {

namespace {

// How long the rest of an escape sequence may take to arrive. A terminal
// sends a sequence in one go; a person pressing Esc then a key is slower.
constexpr int kSequenceMs = 50;

constexpr char kCtrlC = 3;
constexpr char kEsc = 27;

long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

enum class ReadResult { kRead, kNothing, kEnded };

// Waits in the kernel up to `timeout_ms` (-1: for ever) for input on `fd`
// and appends what is there.
ReadResult ReadSome(int fd, int timeout_ms, std::string& into,
                    const std::function<void()>& wake = nullptr) {
  long deadline = timeout_ms < 0 ? 0 : NowMs() + timeout_ms;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int left = timeout_ms < 0
                   ? -1
                   : static_cast<int>(std::max(0L, deadline - NowMs()));
    int n = poll(&p, 1, left);
    if (n < 0) {
      if (errno == EINTR) {
        if (wake) wake();
        continue;
      }
      throw Failure(std::string("keys: poll: ") + std::strerror(errno));
    }
    if (n == 0) return ReadResult::kNothing;
    char buffer[256];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<size_t>(got));
      return ReadResult::kRead;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of file, or a terminal that hung up: no key can come any more.
    return ReadResult::kEnded;
  }
}

// The first wait after the input ended gets Enter, so a "press any key"
// still goes on; a dialogue that keeps waiting ends the program.
std::string EndOfInput(bool& enter_given) {
  if (enter_given) throw InputEnded();
  enter_given = true;
  return "\r";
}

std::string Extended(int scan) {
  std::string key(1, '\0');
  key += static_cast<char>(scan);
  return key;
}

// Scan codes for the final letter of ESC [ ... or ESC O ...; 0 for none.
int LetterScan(char c) {
  static constexpr struct {
    char letter;
    int scan;
  } kLetters[] = {
      {'A', 72}, {'B', 80}, {'C', 77}, {'D', 75},  // Up, Down, Right, Left
      {'H', 71}, {'F', 79},                        // Home, End
      {'P', 59}, {'Q', 60}, {'R', 61}, {'S', 62},  // F1 to F4
      {'Z', 15},                                   // Shift-Tab
  };
  for (const auto& entry : kLetters) {
    if (entry.letter == c) return entry.scan;
  }
  return 0;
}

// Scan codes for ESC [ n ~ (the VT220 numbering); 0 for none.
int TildeScan(int n) {
  static constexpr int kNumbers[] = {
      0, 71, 82, 83, 79, 73, 81, 71, 79,  // 1 Home, 2 Ins, 3 Del, 4 End,
                                          // 5 PgUp, 6 PgDn, 7 Home, 8 End
      0, 0, 59, 60, 61, 62, 63,           // 11 to 15: F1 to F5
      0, 64, 65, 66, 67, 68,              // 17 to 21: F6 to F10
      0, 133, 134,                        // 23 F11, 24 F12
  };
  constexpr int kCount = static_cast<int>(sizeof kNumbers / sizeof kNumbers[0]);
  return n >= 0 && n < kCount ? kNumbers[n] : 0;
}

// Scan codes of Alt with a letter or digit (Alt+C = 46, Alt+1 = 120); 0
// for a key that has none.
int AltScan(char c) {
  static constexpr char kLetterRows[][11] = {"QWERTYUIOP", "ASDFGHJKL",
                                             "ZXCVBNM"};
  static constexpr int kRowStarts[] = {16, 30, 44};
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; kLetterRows[row][i] != '\0'; ++i) {
      if (kLetterRows[row][i] == c) return kRowStarts[row] + i;
    }
  }
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

}  // namespace

TtyKeys::TtyKeys(int fd) : fd_(fd) {
  if (tcgetattr(fd_, &saved_) != 0) {
    throw Failure(std::string("keys: terminal: ") + std::strerror(errno));
  }
  termios raw = saved_;
  // Keys arrive one by one, unechoed and untranslated (Enter stays 13), and
  // Ctrl-C, Ctrl-Z and Ctrl-S arrive as bytes. Output processing is left
  // on, so a helper program's lines still begin at the left.
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &raw) != 0) {
    throw Failure(std::string("keys: raw mode: ") + std::strerror(errno));
  }
  raw_ = true;
}

TtyKeys::~TtyKeys() { Restore(); }

void TtyKeys::Restore() {
  if (!raw_) return;
  tcsetattr(fd_, TCSANOW, &saved_);
  raw_ = false;
}

void TtyKeys::Interrupt() {
  Restore();
  // The sysop expects Ctrl-C to stop the program; SIGINT lets the host's
  // handler put the screen back and ends with the usual status.
  raise(SIGINT);
  std::_Exit(128 + SIGINT);
}

bool TtyKeys::Fill(int timeout_ms) {
  if (ended_) return false;
  if (wake_) wake_();
  ReadResult result = ReadSome(fd_, timeout_ms, bytes_, wake_);
  if (result == ReadResult::kEnded) ended_ = true;
  return result == ReadResult::kRead;
}

bool TtyKeys::Have(size_t count) {
  while (bytes_.size() < count) {
    if (!Fill(kSequenceMs)) return false;
  }
  return true;
}

std::string TtyKeys::TakeKey() {
  while (!bytes_.empty()) {
    char c = bytes_[0];
    if (c == kCtrlC) Interrupt();
    std::string key;
    if (c == kEsc) {
      key = TakeEscape();
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      key = TakeUtf8();
    } else {
      key = bytes_.substr(0, 1);
      bytes_.erase(0, 1);
    }
    if (!key.empty()) return key;
  }
  return "";
}

std::string TtyKeys::TakeEscape() {
  // ESC with nothing after it in time is the Esc key.
  if (!Have(2)) {
    bytes_.erase(0, 1);
    return std::string(1, kEsc);
  }
  const unsigned char second = static_cast<unsigned char>(bytes_[1]);
  if (second != '[' && second != 'O') return TakeAltKey(second);
  if (!Have(3)) {
    bytes_.erase(0, 1);
    return std::string(1, kEsc);
  }
  if (bytes_[1] == 'O') {
    int scan = LetterScan(bytes_[2]);
    bytes_.erase(0, 3);
    return scan ? Extended(scan) : "";
  }
  if (bytes_[2] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (!Have(4)) {
      bytes_.erase(0, 3);
      return "";
    }
    char letter = bytes_[3];
    bytes_.erase(0, 4);
    return letter >= 'A' && letter <= 'E' ? Extended(59 + (letter - 'A')) : "";
  }
  return TakeControlSequence();
}

std::string TtyKeys::TakeAltKey(unsigned char second) {
  // A terminal sends Alt with a key as ESC and the key in one go: one
  // extended key, which means nothing here, not Esc and then the key.
  if (second >= 0x20 && second < 0x7F) {
    bytes_.erase(0, 2);
    int scan = AltScan(static_cast<char>(second));
    return scan ? Extended(scan) : "";
  }
  if (second >= 0x80) {
    bytes_.erase(0, 1);
    TakeUtf8();  // Alt with a typed character: no key
    return "";
  }
  // ESC before a control byte or another ESC: the Esc key, and the
  // control (Enter, Ctrl-C) is a key of its own.
  bytes_.erase(0, 1);
  return std::string(1, kEsc);
}

std::string TtyKeys::TakeControlSequence() {
  // Parameter and intermediate bytes run up to one final byte (@ to ~).
  size_t end = 2;
  for (;;) {
    if (!Have(end + 1)) {
      bytes_.erase(0, end);
      return "";
    }
    unsigned char c = static_cast<unsigned char>(bytes_[end]);
    if (c >= 0x40 && c <= 0x7E) break;
    if (c < 0x20 || c > 0x3F) {
      // Not a sequence after all; the stray byte is read as a key.
      bytes_.erase(0, end);
      return "";
    }
    ++end;
  }
  char final_byte = bytes_[end];
  int number = std::atoi(bytes_.substr(2, end - 2).c_str());
  bytes_.erase(0, end + 1);
  // Modifiers (ESC [ 1 ; 5 A for Ctrl-Up) give the plain key.
  int scan = final_byte == '~' ? TildeScan(number) : LetterScan(final_byte);
  return scan ? Extended(scan) : "";
}

std::string TtyKeys::TakeUtf8() {
  unsigned char lead = static_cast<unsigned char>(bytes_[0]);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || !Have(length)) {
    bytes_.erase(0, 1);
    return "";
  }
  char32_t code_point = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(bytes_[i]);
    if ((next & 0xC0) != 0x80) {
      bytes_.erase(0, i);
      return "";
    }
    code_point = (code_point << 6) | (next & 0x3F);
  }
  bytes_.erase(0, length);
  int byte = Cp437FromUnicode(code_point);
  return byte < 0 ? "" : std::string(1, static_cast<char>(byte));
}

std::string TtyKeys::Poll() {
  if (keys_.empty()) {
    Fill(0);
    std::string key = TakeKey();
    if (!key.empty()) keys_.push_back(key);
  }
  if (keys_.empty()) return "";
  std::string key = keys_.front();
  keys_.pop_front();
  return key;
}

std::string TtyKeys::Wait() {
  for (;;) {
    if (!keys_.empty()) {
      std::string key = keys_.front();
      keys_.pop_front();
      return key;
    }
    std::string key = TakeKey();
    if (!key.empty()) return key;
    if (ended_) return EndOfInput(enter_given_);
    Fill(-1);
  }
}

void TtyKeys::Pause(int seconds) {
  long deadline = NowMs() + seconds * 1000L;
  while (keys_.empty()) {
    std::string key = TakeKey();
    if (!key.empty()) {
      keys_.push_back(key);
      return;
    }
    long left = deadline - NowMs();
    if (ended_ || left <= 0) return;
    Fill(static_cast<int>(left));
  }
}

bool StreamKeys::Fill(int timeout_ms) {
  if (ended_) return false;
  if (next_ == bytes_.size()) {
    bytes_.clear();
    next_ = 0;
  }
  if (wake_) wake_();
  ReadResult result = ReadSome(fd_, timeout_ms, bytes_, wake_);
  if (result == ReadResult::kEnded) ended_ = true;
  return result == ReadResult::kRead;
}

std::string StreamKeys::Take() {
  while (next_ < bytes_.size()) {
    char c = bytes_[next_++];
    // The flag outlives one read, so a pair split between reads still
    // counts once.
    bool pair = c == '\n' && after_cr_;
    after_cr_ = c == '\r';
    if (!pair) return std::string(1, c);
  }
  return "";
}

std::string StreamKeys::Poll() {
  std::string key = Take();
  if (key.empty() && Fill(0)) key = Take();
  return key;
}

std::string StreamKeys::Wait() {
  for (;;) {
    std::string key = Take();
    if (!key.empty()) return key;
    if (ended_) return EndOfInput(enter_given_);
    Fill(-1);
  }
}

}  // namespace platform

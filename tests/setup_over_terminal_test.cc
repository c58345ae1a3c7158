// The real programs on a pseudo-terminal: TLM-IBBS -SETUP as a sysop uses
// it (edits, keys, resizes), the other commands and the converters as they
// end, read back through a small model of the terminal's screen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a terminal shows after a stream of output: the text of each cell
// (UTF-8), the cursor, pending wrap at the right edge and scrolling at the
// bottom. Knows the sequences the programs write (cursor position, erase
// display and line, colours, which it ignores) and skips any other.
class TerminalModel {
 public:
  TerminalModel(int rows, int columns) { Resize(rows, columns); }

  // A resize keeps what fits, as terminals do.
  void Resize(int rows, int columns) {
    std::vector<std::vector<std::string>> cells(
        rows, std::vector<std::string>(columns, " "));
    for (int r = 0; r < rows && r < rows_; ++r)
      for (int c = 0; c < columns && c < columns_; ++c)
        cells[r][c] = cells_[r][c];
    cells_ = std::move(cells);
    rows_ = rows;
    columns_ = columns;
    row_ = std::min(row_, rows_ - 1);
    column_ = std::min(column_, columns_ - 1);
    wrap_ = false;
  }

  void Feed(const std::string& bytes) {
    for (char ch : bytes) Byte(static_cast<unsigned char>(ch));
  }

  // Row `row` (from 1), blanks on the right removed.
  std::string Row(int row) const {
    std::string text;
    for (const std::string& cell : cells_[row - 1]) text += cell;
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // The first row (from 1) that holds `text`, or 0.
  int Find(const std::string& text) const {
    for (int r = 1; r <= rows_; ++r)
      if (Row(r).find(text) != std::string::npos) return r;
    return 0;
  }
  int cursor_row() const { return row_ + 1; }
  int cursor_column() const { return column_ + 1; }

 private:
  void Byte(unsigned char c) {
    if (state_ == kEscape) {
      state_ = c == '[' ? kCsi : kText;
      params_.clear();
      return;
    }
    if (state_ == kCsi) {
      if (c >= 0x40 && c <= 0x7E) {
        state_ = kText;
        Csi(static_cast<char>(c));
      } else {
        params_ += static_cast<char>(c);
      }
      return;
    }
    if (c == 0x1B) {
      state_ = kEscape;
    } else if (c == '\r') {
      column_ = 0;
      wrap_ = false;
    } else if (c == '\n') {
      LineFeed();
    } else if (c == '\b') {
      if (column_ > 0) --column_;
      wrap_ = false;
    } else if (c >= 0x80 && c < 0xC0) {
      if (!glyph_.empty()) glyph_ += static_cast<char>(c);
      if (!glyph_.empty() && --continuation_ == 0) Put(glyph_);
    } else if (c >= 0xC0) {
      glyph_ = std::string(1, static_cast<char>(c));
      continuation_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    } else if (c >= 0x20) {
      Put(std::string(1, static_cast<char>(c)));
    }
  }

  void Put(const std::string& glyph) {
    glyph_.clear();
    if (wrap_) {
      column_ = 0;
      LineFeed();
    }
    cells_[row_][column_] = glyph;
    if (column_ == columns_ - 1) {
      wrap_ = true;
    } else {
      ++column_;
    }
  }

  void LineFeed() {
    wrap_ = false;
    if (row_ < rows_ - 1) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin());
    cells_.emplace_back(columns_, " ");
  }

  void Csi(char final_byte) {
    if (!params_.empty() && params_[0] == '?') return;  // modes
    std::vector<int> numbers{0};
    for (char ch : params_) {
      if (ch == ';') {
        numbers.push_back(0);
      } else if (ch >= '0' && ch <= '9') {
        numbers.back() = numbers.back() * 10 + (ch - '0');
      }
    }
    wrap_ = false;
    if (final_byte == 'H') {
      row_ = std::clamp(std::max(numbers[0], 1), 1, rows_) - 1;
      column_ = std::clamp(std::max(numbers.size() > 1 ? numbers[1] : 1, 1), 1,
                           columns_) -
                1;
    } else if (final_byte == 'J' && numbers[0] == 2) {
      for (auto& row : cells_) row.assign(columns_, " ");
    } else if (final_byte == 'K') {
      for (int c = column_; c < columns_; ++c) cells_[row_][c] = " ";
    }
  }

  enum State { kText, kEscape, kCsi };
  std::vector<std::vector<std::string>> cells_;
  int rows_ = 0;
  int columns_ = 0;
  int row_ = 0;
  int column_ = 0;
  bool wrap_ = false;
  State state_ = kText;
  std::string params_;
  std::string glyph_;
  int continuation_ = 0;
};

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

  // Starts a program in the temporary directory, the terminal as its
  // standard input, output and error and as its controlling terminal.
  void Start(const char* program = TLM_IBBS_PROGRAM,
             const char* word = "-SETUP") {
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
      execl(program, program, word, static_cast<char*>(nullptr));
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

  // Reads the terminal until its screen shows the text on row `row` (0:
  // anywhere); false after five seconds without it.
  bool WaitForScreen(const std::string& text, int row = 0) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      const TerminalModel screen = Screen();
      if (row == 0 ? screen.Find(text) != 0
                   : screen.Row(row).find(text) != std::string::npos)
        return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      Drain(100);
    }
  }

  // Reads the terminal until row `row` of its screen is exactly `text`
  // (blanks on the right aside); false after five seconds.
  bool WaitForRow(int row, const std::string& text) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Screen().Row(row) != text) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Drain(100);
    }
    return true;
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

  // Takes everything the program writes in the next `ms`.
  void Settle(int ms) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) Drain(20);
  }

  // Changes the terminal's size as a window does, with SIGWINCH to the
  // program.
  void ResizeTo(int rows, int columns) {
    Drain(50);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    // The terminal tells the program with SIGWINCH.
    resizes_.push_back({output_.size(), rows, columns});
  }

  // The terminal's screen after everything read so far.
  TerminalModel Screen() const {
    TerminalModel screen(25, 80);
    size_t at = 0;
    for (const Resize& resize : resizes_) {
      screen.Feed(output_.substr(at, resize.at - at));
      screen.Resize(resize.rows, resize.columns);
      at = resize.at;
    }
    screen.Feed(output_.substr(at));
    return screen;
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
        Drain(10);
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
  void PutFile(const std::string& name, const std::string& bytes) {
    std::ofstream(fs::path(dir_) / name, std::ios::binary) << bytes;
  }

  // What the program writes to standard error when its output goes to
  // files: the note as it stands, one line per note.
  std::string NoteFromAPipedRun(const char* program, const char* word) {
    const std::string command = "cd '" + dir_ + "' && '" + program + "' " +
                                word + " </dev/null >/dev/null 2>note.txt";
    EXPECT_NE(std::system(command.c_str()), -1);
    std::string note = FileBytes("note.txt");
    fs::remove(fs::path(dir_) / "note.txt");
    return note;
  }

  // Rows from `first` on, down to the first empty one, joined by blanks:
  // a message cut at blanks reads whole again.
  static std::string RowsJoined(const TerminalModel& screen, int first) {
    std::string text;
    for (int row = first; row <= 25 && !screen.Row(row).empty(); ++row) {
      if (!text.empty()) text += ' ';
      text += screen.Row(row);
    }
    return text;
  }

  // Into the editor from the setup menu, waiting for its key prompt.
  void OpenEditor() {
    Start();
    ASSERT_TRUE(WaitFor("Quit Setup")) << output_;
    ASSERT_TRUE(WaitFor("Option:")) << output_;
    Type("c");
    ASSERT_TRUE(WaitFor("Exit NO Save")) << output_;
    ASSERT_TRUE(WaitFor("Option:")) << output_;
  }

  struct Resize {
    size_t at;  // output read before the resize
    int rows;
    int columns;
  };

  std::string dir_;
  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  std::string output_;
  size_t seen_ = 0;
  std::vector<Resize> resizes_;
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

TEST_F(SetupOverTerminalTest,
       MalformedAddressIsRefusedAsTypedAndTheEditorStays) {
  OpenEditor();
  Type("a");
  ASSERT_TRUE(
      WaitForScreen("Your Network Address (zone:net/node[.point]) : ", 22))
      << output_;
  Type("1234/56\r");
  ASSERT_TRUE(
      WaitForScreen("Address refused: type zone:net/node, point "
                    "optional (1:234/56 or 1:234/56.7)",
                    20))
      << output_;
  TerminalModel screen = Screen();
  EXPECT_EQ(screen.Row(3), "(A) Your Network Address: 0:0/0");
  EXPECT_EQ(screen.Row(22), "Option:");
  Type("b");
  ASSERT_TRUE(WaitForScreen("Route to Address (zone:net/node[.point]) : ", 22))
      << output_;
  Type("1:1/1\r");
  ASSERT_TRUE(WaitForScreen("(B) Route To Address: 1:1/1", 4)) << output_;
  EXPECT_EQ(Screen().Find("Address refused"), 0);
  Type("q");
  ASSERT_TRUE(WaitFor("Quit Setup")) << output_;
  Type("q");
  ASSERT_EQ(Exit(), 0) << output_;
  const std::string cfg = FileBytes("TLM-IBBS.CFG");
  ASSERT_EQ(cfg.size(), 516u);
  EXPECT_EQ(cfg.substr(0, 6), "0:0/0 ");
  EXPECT_EQ(cfg.substr(35, 6), "1:1/1 ");
}

TEST_F(SetupOverTerminalTest, BackspaceOverAWrappedAnswerTakesItOffTheScreen) {
  OpenEditor();
  Type("m");
  ASSERT_TRUE(WaitForScreen("Full BBS Name : ", 22)) << output_;
  // "? " stands at column 17, so 62 letters fill row 22 and 8 wrap.
  Type(std::string(70, 'N'));
  ASSERT_TRUE(WaitForRow(23, std::string(8, 'N'))) << output_;
  Type(std::string(10, '\x7f'));
  EXPECT_TRUE(WaitForRow(22, "Full BBS Name : ? " + std::string(60, 'N')))
      << Screen().Row(22);
  EXPECT_EQ(Screen().Row(23), "");
  Type("X\r");
  EXPECT_TRUE(WaitForRow(15, "(M) BBS Name: " + std::string(60, 'N') + "X"))
      << Screen().Row(15);
}

TEST_F(SetupOverTerminalTest, AltWithALetterIsNotTheLetter) {
  Start();
  ASSERT_TRUE(WaitFor("Option:")) << output_;
  Type(
      "\x1b"
      "c");  // Alt+C
  Settle(300);
  EXPECT_EQ(Screen().Find("Exit NO Save"), 0) << output_;
  Type("c");
  ASSERT_TRUE(WaitFor("Exit NO Save")) << output_;
  ASSERT_TRUE(WaitFor("Option:")) << output_;
  Type("\x1bx\x1bq");  // Alt+X, Alt+Q
  Settle(300);
  EXPECT_NE(Screen().Find("Exit NO Save"), 0) << output_;
  Type("x");
  ASSERT_TRUE(WaitFor("Quit Setup")) << output_;
  Type("q");
  ASSERT_EQ(Exit(), 0) << output_;
  EXPECT_EQ(FileBytes("TLM-IBBS.CFG"), "");  // Alt+Q did not save
}

TEST_F(SetupOverTerminalTest, EmptyScreensSayWhatWasLookedForAndWhichKey) {
  Start();
  ASSERT_TRUE(WaitFor("Option:")) << output_;
  Type("c");
  ASSERT_TRUE(WaitFor("Exit NO Save")) << output_;
  Type("q");  // the defaults saved: IBBS Path C:\\TOLM\\IBBS
  ASSERT_TRUE(WaitFor("Quit Setup")) << output_;
  Type("n");
  ASSERT_TRUE(WaitForRow(5, "Press Any Key to Continue")) << output_;
  EXPECT_EQ(Screen().Row(2), "File Not Found");
  EXPECT_EQ(Screen().Row(3), "Looked for C:\\TOLM\\IBBS\\TLM-NODE.LST");
  Type(" ");
  ASSERT_TRUE(WaitFor("Quit Setup")) << output_;
  Type("i");
  ASSERT_TRUE(WaitForRow(4, "Press Any Key to Continue")) << output_;
  EXPECT_EQ(Screen().Row(2), " No Game Status Packets Received");
  Type(" ");
  ASSERT_TRUE(WaitFor("Quit Setup")) << output_;
  Type("q");
  ASSERT_EQ(Exit(), 0) << output_;
}

TEST_F(SetupOverTerminalTest, WaitingForTheRunLockShowsAtOnce) {
  // Another run's lock on the module directory.
  const int held = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  Start();
  EXPECT_TRUE(WaitForScreen(
      "Waiting for another TLM-IBBS run in this directory to end...", 1))
      << output_;
  EXPECT_EQ(Screen().Find("Quit Setup"), 0);
  close(held);
  ASSERT_TRUE(WaitFor("Quit Setup")) << output_;
  Type("q");
  ASSERT_EQ(Exit(), 0) << output_;
}

TEST_F(SetupOverTerminalTest, NoteToStderrFollowsTheScreenOnLinesOfItsOwn) {
  const std::string note = NoteFromAPipedRun(TLM_IBBS_PROGRAM, "-IBBSOUT");
  ASSERT_GT(note.size(), 81u) << note;  // too long for one line
  ASSERT_EQ(note.back(), '\n');
  Start(TLM_IBBS_PROGRAM, "-IBBSOUT");
  ASSERT_EQ(Exit(), 1) << output_;
  const TerminalModel screen = Screen();
  EXPECT_EQ(screen.Row(1),
            "ERROR:001 - Invalid Configuration Data, Run TLM-IBBS -SETUP");
  EXPECT_EQ(RowsJoined(screen, 2), note.substr(0, note.size() - 1));
}

TEST_F(SetupOverTerminalTest, ConverterReportShowsOnceCutAtBlanks) {
  PutFile("TOLM.GBL", std::string(92, 'g'));  // already converted
  const std::string report = NoteFromAPipedRun(GAMEUPG_PROGRAM, "");
  ASSERT_GT(report.size(), 81u) << report;
  Start(GAMEUPG_PROGRAM, nullptr);
  ASSERT_EQ(Exit(), 1) << output_;
  const TerminalModel screen = Screen();
  const int row = screen.Find("GAMEUPG: check TOLM.GBL");
  ASSERT_NE(row, 0) << output_;
  EXPECT_EQ(RowsJoined(screen, row), report.substr(0, report.size() - 1));
  EXPECT_EQ(output_.find("GAMEUPG:", output_.find("GAMEUPG:") + 1),
            std::string::npos)
      << output_;
}

TEST_F(SetupOverTerminalTest, ConverterReportOnAPipeRunsOnAtTheLastColumn) {
  // Only the screen's own terminal gets the report cut at blanks; written
  // out as text its row runs on at column 80, as the screen always did.
  for (const char* program : {GAMEUPG_PROGRAM, CFGUPG_PROGRAM}) {
    SCOPED_TRACE(program);
    const std::string command =
        "cd '" + dir_ + "' && '" + program + "' </dev/null >out.txt 2>note.txt";
    ASSERT_NE(std::system(command.c_str()), -1);
    std::string report = FileBytes("note.txt");
    const std::string out = FileBytes("out.txt");
    fs::remove(fs::path(dir_) / "note.txt");
    fs::remove(fs::path(dir_) / "out.txt");
    ASSERT_GT(report.size(), 81u) << report;
    report.pop_back();
    EXPECT_NE(
        out.find("\n" + report.substr(0, 80) + "\n" + report.substr(80) + "\n"),
        std::string::npos)
        << out;
  }
}

TEST_F(SetupOverTerminalTest, ResizeRepaintsAndTooSmallSaysWhatIsNeeded) {
  OpenEditor();
  ResizeTo(20, 60);
  ASSERT_TRUE(WaitForRow(1, "Terminal too small: 80x25 needed (now 60x20)"))
      << Screen().Row(1);
  EXPECT_EQ(Screen().Find("Exit NO Save"), 0);
  // Keys still work while it is too small; the screen follows later.
  Type("i");
  Settle(200);
  EXPECT_EQ(Screen().Find("Attach Flag"), 0);
  ResizeTo(25, 80);
  ASSERT_TRUE(WaitForRow(11, "(I) Attach Flag [Toggle]: CRASH")) << output_;
  // The repaint goes down the screen: its prompt row comes last.
  ASSERT_TRUE(WaitForRow(22, "Option:")) << output_;
  const TerminalModel screen = Screen();
  EXPECT_EQ(screen.Find("Terminal too small"), 0);
  EXPECT_EQ(screen.Row(1), "TLM-IBBS Configuration Menu.");
  EXPECT_EQ(screen.Row(18), "(X) Exit NO Save");
  EXPECT_EQ(screen.Row(22), "Option:");
  EXPECT_EQ(screen.cursor_row(), 22);
  EXPECT_EQ(screen.cursor_column(), 8);
  // A resize between sizes of 80x25 or more draws the whole screen again
  // too.
  ResizeTo(30, 100);
  Settle(200);
  output_ += "\x1b[H\x1b[2J";  // as if the terminal had lost it all
  ResizeTo(25, 80);
  ASSERT_TRUE(WaitForRow(11, "(I) Attach Flag [Toggle]: CRASH")) << output_;
  Type("x");
  ASSERT_TRUE(WaitFor("Quit Setup")) << output_;
  Type("q");
  ASSERT_EQ(Exit(), 0) << output_;
}

TEST_F(SetupOverTerminalTest, HelperProgramsNoteIsNotDrawnOver) {
  // A member whose inbound folder is missing: DIRLIST IN fails with a note
  // of its own, and the run ends through the error exit.
  auto field = [](const std::string& text, size_t width) {
    return (text + std::string(width, ' ')).substr(0, width);
  };
  fs::create_directory(fs::path(dir_) / "logs");
  const std::string config =
      field("1:2/3", 35) + field("1:2/1", 35) + field(dir_, 60) +
      field(dir_, 60) + field(dir_, 60) + field(dir_, 60) +
      field(dir_ + "/missing", 60) + field(dir_ + "/logs", 60) +
      std::string(10, '\0') + field("Sysop", 35) + field("BBS", 34) +
      std::string(1, '\0') + field("123456", 6);
  ASSERT_EQ(config.size(), 516u);
  PutFile("TLM-IBBS.CFG", config);
  Start(TLM_IBBS_PROGRAM, "-IBBSIN");
  ASSERT_EQ(Exit(), 1) << output_;
  const TerminalModel screen = Screen();
  EXPECT_EQ(screen.Row(1),
            "ERROR:002 - Invalid Configuration Data, Run TLM-IBBS -SETUP");
  EXPECT_EQ(screen.Row(2).rfind("DIRLIST", 0), 0u) << output_;
  EXPECT_NE(screen.Find("TLM-IBBS: "), 0) << output_;
}

}  // namespace

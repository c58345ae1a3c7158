/*
 * Tests the two displays by driving a real Console and comparing the exact bytes that come out.
 * Rig ties a stream, a display and a console together, and Take hands over what was written since
 * the last call, so each expectation covers one step. WithoutSequences reduces ANSI output to its
 * visible text where the exact cursor moves do not matter. The cases run from the glyph table over
 * plain output to live drawing and terminals that are too small.
 */
#include "platform/terminal_display.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/cp437.h"

namespace platform {
namespace {

// A console drawing into a display whose bytes the test reads.
template <typename D>
struct Rig {
  // The order of these members matters: the display is built on the stream and the console on the
  // display.
  std::ostringstream out;
  D display{out};
  Console console{&display};

  std::string Take() {
    std::string bytes = out.str();
    out.str("");
    return bytes;
  }
};

// What is left of ANSI output once the cursor moves, colours and erases
// that the display makes (ESC [ parameters final) are taken out.
std::string WithoutSequences(const std::string& bytes) {
  // "\x1b[5;10HHi" leaves "Hi": the skip ends at the first byte from 0x40 to 0x7E, here the "H".
  // An escape byte not followed by "[" is kept, so the control-byte test would catch it.
  std::string left;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E))
        ++end;
      i = end;
      continue;
    }
    left += bytes[i];
  }
  return left;
}

TEST(Cp437Test, ControlBytesShowAsGlyphs) {
  // The explicit length 4 keeps the leading zero byte, which shows as a space.
  EXPECT_EQ(Cp437ToUtf8(std::string("\0\x01\x1b\x7f", 4)), " ☺←⌂");
  EXPECT_EQ(Cp437ToUtf8("\xb3\xc9\xdb\xe1\xfe"), "│╔█ß■");
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    std::string glyph = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    for (unsigned char c : glyph) {
      EXPECT_TRUE(c >= 0x20 && c != 0x7F) << static_cast<int>(c);
    }
    // Only 32 to 126 and 128 to 255 must survive the round trip; the glyphs of control bytes do
    // not map back.
    if (byte >= 32 && byte != 127) {
      EXPECT_EQ(
          Cp437FromUnicode(Cp437ToUnicode(static_cast<unsigned char>(byte))),
          byte);
    }
  }
  EXPECT_EQ(Cp437FromUnicode(0x263A), -1);  // typed ☺ is no control byte
}

TEST(PlainDisplayTest, WritesEachScreenTrimmedBeforeItIsCleared) {
  Rig<PlainDisplay> rig;
  rig.console.PrintLine("Hello   ");
  rig.console.Locate(3, 5);
  rig.console.Print("x");
  EXPECT_EQ(rig.Take(), "");  // nothing until the screen goes
  rig.console.Clear();
  // Row 1 loses its trailing blanks, row 2 is empty, row 3 keeps the four blanks before column 5,
  // and the form feed line ends the screen.
  EXPECT_EQ(rig.Take(), "Hello\n\n    x\n\f\n");
  rig.console.Print("second");
  rig.console.Finish();
  EXPECT_EQ(rig.Take(), "second\n\f\n");
}

TEST(PlainDisplayTest, ABlankScreenWritesNothing) {
  Rig<PlainDisplay> rig;
  rig.console.Print("   ");
  rig.console.Clear();
  rig.console.Finish();
  EXPECT_EQ(rig.Take(), "");
  EXPECT_FALSE(rig.console.visible());
}

TEST(PlainDisplayTest, ControlBytesFromANameNeverReachTheOutput) {
  Rig<PlainDisplay> rig;
  rig.console.SetColour(12);
  // Holds a complete clear-screen sequence. Its escape byte must come out as an arrow and the rest
  // as ordinary text, and colour 12 must leave no trace.
  rig.console.Print("\x01 \x1b[2J\x07\xb3");
  rig.console.Finish();
  std::string out = rig.Take();
  EXPECT_EQ(out, "☺ ←[2J•│\n\f\n");
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

TEST(AnsiDisplayTest, DrawsChangesWithDosColoursAndPutsTheCursorBack) {
  Rig<AnsiDisplay> rig;
  EXPECT_TRUE(rig.console.visible());
  rig.console.Clear();
  std::string start = rig.Take();
  // rfind from position 0 tests for a prefix.
  EXPECT_EQ(start.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);

  rig.console.Locate(5, 10);
  rig.console.Print("Hi");
  // The first cell drawn sets its colour even though it is the default 7, because the clear left
  // the terminal's colour unknown.
  EXPECT_EQ(rig.Take(), "\x1b[5;10H\x1b[0;37mHi");
  rig.console.SetColour(1);
  rig.console.Print("b");
  // Background 6 is DOS green plus red (2 + 4), which is ANSI 2 + 1, so 40 + 3 = 43.
  rig.console.SetColour(12, 6);
  rig.console.Print("R\xdb");
  // The background is black again; the leading 0 in the expected sequence resets the brown one.
  rig.console.SetColour(8);
  rig.console.Print("g");
  // DOS blue (1) is ANSI 34, bright red (12) is 91, brown background 43,
  // dark grey (8) is 90; a run of one colour sets it once.
  EXPECT_EQ(rig.Take(),
            "\x1b[5;12H\x1b[0;34mb"
            "\x1b[5;13H\x1b[0;91;43mR█"
            "\x1b[5;15H\x1b[0;90mg");
  rig.console.Flush();
  EXPECT_EQ(rig.Take(), "\x1b[5;16H");
  rig.console.Finish();
  // The cursor goes to the last used row, 5, and the line break puts it on the fresh line below.
  EXPECT_EQ(rig.Take(), "\x1b[0m\x1b[5;1H\r\n\x1b[?25h");
}

TEST(AnsiDisplayTest, NothingIsWrittenForAProgramThatDrawsNothing) {
  Rig<AnsiDisplay> rig;
  rig.console.Flush();
  rig.console.Finish();
  EXPECT_EQ(rig.Take(), "");
}

TEST(AnsiDisplayTest, NoScreenByteReachesTheTerminalAsAControl) {
  Rig<AnsiDisplay> rig;
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  rig.console.Print(every);  // also a partial change, before any clear
  // The 40 bytes fit the row, so it is the line end on row 25 that scrolls.
  rig.console.Locate(25, 1);
  rig.console.PrintLine(every.substr(0, 40));  // scrolls: a whole repaint
  rig.console.Flush();
  std::string left = WithoutSequences(rig.Take());
  for (unsigned char c : left) {
    ASSERT_TRUE(c >= 0x20 && c != 0x7F) << "raw byte " << static_cast<int>(c);
  }
  // Guards against passing because the control bytes were simply dropped: 1, 2 and 3 must show as
  // glyphs.
  EXPECT_NE(left.find("☺☻♥"), std::string::npos);
  EXPECT_NE(left.find("→←"), std::string::npos);  // bytes 26 and 27
}

TEST(AnsiDisplayTest, TooSmallTerminalShowsOneLineAndTheLastScreenAtTheEnd) {
  Rig<AnsiDisplay> rig;
  rig.console.PrintLine("first");
  // Throws away the first drawing. It had to happen, since Resized only notes the size before
  // anything is drawn.
  rig.Take();
  // Resized takes rows first, while the message gives columns first: 24, 80 reads "80x24".
  rig.display.Resized(rig.console.screen(), 24, 80);
  EXPECT_EQ(WithoutSequences(rig.Take()),
            "Terminal too small: 80x25 needed (now 80x24)");
  rig.console.PrintLine("second");
  rig.console.Flush();
  EXPECT_EQ(rig.Take(), "");  // nothing drawn while too small
  rig.console.Finish();
  // "second" was not drawn when printed; Finish takes it from the screen model, which kept
  // changing.
  EXPECT_EQ(WithoutSequences(rig.Take()), "first\r\nsecond\r\n");
}

TEST(AnsiDisplayTest, TooSmallFromTheStartAndThenLargeEnough) {
  Rig<AnsiDisplay> rig;
  // One column short of 80 is enough to count as too small.
  rig.display.Resized(rig.console.screen(), 25, 79);
  EXPECT_EQ(rig.Take(), "");  // nothing drawn yet
  // The first change starts the display, so this is where the message appears.
  rig.console.Print("menu");
  EXPECT_EQ(WithoutSequences(rig.Take()),
            "Terminal too small: 80x25 needed (now 79x25)");
  rig.display.Resized(rig.console.screen(), 0, 0);  // size unknown: large
  // The repaint comes from the model, so "menu" shows without being printed again; the blank rows
  // give only sequences.
  EXPECT_EQ(WithoutSequences(rig.Take()), "menu");
}

}  // namespace
}  // namespace platform

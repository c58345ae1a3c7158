#ifndef PLATFORM_CP437_H_
#define PLATFORM_CP437_H_

#include <string>
#include <string_view>

namespace platform {

// The character that a code page 437 screen shows for one byte. Every byte
// has a visible glyph, control bytes included (0 shows blank, 1 a smiling
// face, 27 a left arrow, 127 a house), so a text from elsewhere can never
// act on the terminal it is shown on.
char32_t Cp437ToUnicode(unsigned char byte);

// Appends the UTF-8 form of the glyph of one byte; never a byte below 32.
void AppendCp437Utf8(std::string& out, unsigned char byte);

// The UTF-8 form of a whole text of code page 437 bytes.
std::string Cp437ToUtf8(std::string_view bytes);

// The code page 437 byte that shows `code_point`, or -1 when
// none does. Printable ASCII maps to itself; controls, and the glyphs that
// stand for them, give -1, so typed text never becomes a control byte.
int Cp437FromUnicode(char32_t code_point);

}  // namespace platform

#endif  // PLATFORM_CP437_H_

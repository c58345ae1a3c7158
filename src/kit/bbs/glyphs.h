#ifndef KIT_BBS_GLYPHS_H_
#define KIT_BBS_GLYPHS_H_

// Text that came from another BBS (a player's or a BBS's name, a received
// file's name, a line of a mail program's log) as the kit shows it: every
// byte as its code page 437 glyph in UTF-8, so no control byte ever
// reaches the sysop's terminal or a log.

#include <string>
#include <string_view>

namespace kit {

// Every byte of `bytes` as its glyph.
std::string Shown(std::string_view bytes);

// A text of the kit's own (UTF-8) that may hold pieces from elsewhere: on
// one line, every control byte (below 32, and 127) as its glyph, runs of
// line breaks with the blanks around them as one blank, trimmed.
std::string OneLine(std::string_view text);

}  // namespace kit

#endif  // KIT_BBS_GLYPHS_H_

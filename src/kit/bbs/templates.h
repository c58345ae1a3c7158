#ifndef KIT_BBS_TEMPLATES_H_
#define KIT_BBS_TEMPLATES_H_

// The mail programs' settings files (crashmail.prefs, binkd.cfg) filled
// from their templates (NAME.in in each program's folder of kit/mail/,
// installed in share/tlm-ibbs/). A marker
// is @NAME@ (capital letters). The template is read once from left to
// right and each marker replaced by its value, so a value is never read
// again and can never be taken for a marker. Comment lines (starting with
// "#" or ";") stay as they are. Every value is checked against the
// grammar of the place it goes to before anything is written: within
// double quotes no quote; elsewhere one word (no blank, no quote, no "#"
// or ";" that would start a comment); never a line break or another
// control byte, never a marker. A whole-line marker takes a list of lines
// (none: the line goes, and so does an empty line it would double).

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct TemplateValues {
  std::map<std::string, std::string> words;               // @NAME@ in a line
  std::map<std::string, std::vector<std::string>> lines;  // a line of its own
};

// The filled file; KitError naming the marker and the file when a value
// does not fit its place or the template names a marker without a value.
std::string FillTemplate(std::string_view template_text,
                         const TemplateValues& values,
                         std::string_view file_name);

// Whether a text holds a byte below 32 or 127.
bool HasControl(std::string_view text);
// Whether a text holds something of the form @NAME@.
bool HasMarker(std::string_view text);
// The first marker of `text` as written ("@BBS@"), "" when none.
std::string FirstMarker(std::string_view text);

}  // namespace kit

#endif  // KIT_BBS_TEMPLATES_H_

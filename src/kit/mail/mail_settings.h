#ifndef KIT_MAIL_MAIL_SETTINGS_H_
#define KIT_MAIL_MAIL_SETTINGS_H_

// What the settings files of the mail programs have in common as the kit
// reads them: lines and their words, and FidoNet addresses. Each program's
// own lines are read and written in its folder of kit/mail/.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Lines without their ends (LF or CR LF); a last line without an end is a
// line.
std::vector<std::string> SplitLines(std::string_view text);
// Lines, each ended by LF.
std::string JoinLines(const std::vector<std::string>& lines);

// The words of a settings line: blanks separate, double quotes group
// (without the quotes).
std::vector<std::string> SettingWords(std::string_view line);
// The line without the blanks around it (and a CR at its end).
std::string_view Stripped(std::string_view line);
// Whether the line's first word (blanks before it aside) is `word`, in
// any case.
bool StartsWithWord(std::string_view line, std::string_view word);
// A number of at most 5 digits, or nullopt.
std::optional<int> ShortNumber(std::string_view text);

struct Fido {
  int zone = 0;
  int net = 0;
  int node = 0;
  int point = 0;
  std::string Text() const;  // "Z:N/F" (".P" when a point)
  friend bool operator==(const Fido&, const Fido&) = default;
};
// ZONE:NET/NODE with zone 1 to 32767, net and node 0 to 32767.
std::optional<Fido> ParseFido(std::string_view text);
// The highest zone the mail programs serve: crashmail and binkd name the
// outbound folder of another zone by three hex digits (outbound.fff);
// binkd's session with a node of a higher zone fails.
inline constexpr int kHighestZone = 4095;

}  // namespace kit

#endif  // KIT_MAIL_MAIL_SETTINGS_H_

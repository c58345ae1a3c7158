#ifndef KIT_MAIL_MAIL_PROGRAMS_H_
#define KIT_MAIL_MAIL_PROGRAMS_H_

// The mail programs the kit can work with, one row each in the table of
// mail_programs.cc, and the one a BBS uses.

#include <string_view>

#include "kit/mail/mailer.h"
#include "kit/mail/tosser.h"

namespace kit {

// The tosser the kit sets a BBS up with.
inline constexpr char kDefaultTosser[] = "crashmail";

// The tosser of that name, nullptr when the kit knows none.
const Tosser* FindTosser(std::string_view name);

// The tosser of this BBS.
const Tosser& TosserOf(const Bbs& bbs);

// The mailer the kit sets a BBS up with.
inline constexpr char kDefaultMailer[] = "binkd";

// The mailer of that name, nullptr when the kit knows none.
const Mailer* FindMailer(std::string_view name);

// The mailer of this BBS.
const Mailer& MailerOf(const Bbs& bbs);

// The paths of the settings files of this BBS's tosser and mailer.
std::string TosserSettings(const Bbs& bbs);
std::string MailerSettings(const Bbs& bbs);

// The outbound this BBS's mailer sends from.
const Outbound& OutboundOf(const Bbs& bbs);

}  // namespace kit

#endif  // KIT_MAIL_MAIL_PROGRAMS_H_

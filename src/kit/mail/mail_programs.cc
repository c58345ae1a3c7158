#include "kit/mail/mail_programs.h"

#include "kit/mail/binkd/binkd_mailer.h"
#include "kit/mail/crashmail/crashmail_tosser.h"

namespace kit {

namespace {

template <typename Program>
struct Row {
  std::string_view name;
  const Program& program;
};

template <typename Program, size_t kCount>
const Program* Find(const Row<Program> (&rows)[kCount], std::string_view name) {
  for (const Row<Program>& row : rows)
    if (row.name == name) return &row.program;
  return nullptr;
}

const CrashmailTosser kCrashmail;
const BinkdMailer kBinkd;

// A second tosser or mailer is its folder under mail/ and one row here.
const Row<Tosser> kTossers[] = {
    {kDefaultTosser, kCrashmail},
};
const Row<Mailer> kMailers[] = {
    {kDefaultMailer, kBinkd},
};

}  // namespace

const Tosser* FindTosser(std::string_view name) { return Find(kTossers, name); }

const Tosser& TosserOf(const Bbs& bbs) {
  const Tosser* chosen = bbs.context().tosser;
  return chosen != nullptr ? *chosen : *FindTosser(kDefaultTosser);
}

const Mailer* FindMailer(std::string_view name) { return Find(kMailers, name); }

const Mailer& MailerOf(const Bbs& bbs) {
  const Mailer* chosen = bbs.context().mailer;
  return chosen != nullptr ? *chosen : *FindMailer(kDefaultMailer);
}

const Outbound& OutboundOf(const Bbs& bbs) { return MailerOf(bbs).SendsFrom(); }

std::string TosserSettings(const Bbs& bbs) {
  return bbs.Path(TosserOf(bbs).SettingsFile());
}

std::string MailerSettings(const Bbs& bbs) {
  return bbs.Path(MailerOf(bbs).SettingsFile());
}

}  // namespace kit

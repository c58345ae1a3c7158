#include "kit/mail/mail_programs.h"

#include "kit/mail/crashmail/crashmail_tosser.h"

namespace kit {

namespace {

struct TosserRow {
  std::string_view name;
  const Tosser& tosser;
};

const CrashmailTosser kCrashmail;

// A second tosser is its folder under mail/ and one row here.
const TosserRow kTossers[] = {
    {kDefaultTosser, kCrashmail},
};

}  // namespace

const Tosser* FindTosser(std::string_view name) {
  for (const TosserRow& row : kTossers)
    if (row.name == name) return &row.tosser;
  return nullptr;
}

const Tosser& TosserOf(const Bbs& /*bbs*/) {
  return *FindTosser(kDefaultTosser);
}

}  // namespace kit

#include "kit/bbs/values.h"

#include <istream>

#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/bbs/templates.h"
#include "kit/mail/mail_settings.h"
#include "platform/failure.h"

namespace kit {

namespace {

constexpr size_t kPasswordRead = 256;

std::string Quoted(const std::string& text) {
  return "\"" + OneLine(text) + "\"";
}

bool HostChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

std::string CheckAddress(const std::string& text, const std::string& what) {
  const auto parsed = ParseFido(text);
  const size_t point = text.find('.', text.find('/'));
  if (!parsed && text.find('/') != std::string::npos &&
      point != std::string::npos && ParseFido(text.substr(0, point)))
    throw KitError(what + " " + Quoted(text) +
                   " is a point address: the league's BBSes are nodes (the "
                   "compiled node list keeps no point); give a node's address "
                   "ZONE:NET/NODE");
  if (!parsed)
    throw KitError(what + " " + Quoted(text) +
                   " is not a FidoNet address ZONE:NET/NODE (for example "
                   "1:234/5)");
  if (parsed->zone > kHighestZone)
    throw KitError(what + " " + Quoted(text) + ": zone " +
                   std::to_string(parsed->zone) + " is past " +
                   std::to_string(kHighestZone) +
                   ", the highest zone whose outbound folder crashmail and "
                   "binkd can name (outbound.fff): give a zone of 1 to " +
                   std::to_string(kHighestZone));
  return parsed->Text();
}

HostPort CheckHostPort(const std::string& text, const std::string& what) {
  auto refuse = [&]() -> HostPort {
    throw KitError(what + " " + Quoted(text) +
                   " is not HOST:PORT (for example 127.0.0.1:24554 or "
                   "bbs.example.org:24554)");
  };
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return refuse();
  const std::string host = text.substr(0, colon);
  const std::string port = text.substr(colon + 1);
  if (port.empty() || port.size() > 5) return refuse();
  int number = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return refuse();
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > 65535) return refuse();
  if (host.front() == '-')
    throw KitError(what + " " + Quoted(text) +
                   ": binkd reads a word of its node line that starts with "
                   "\"-\" as an option, not as a host; give the host's name "
                   "or address (for example 127.0.0.1:24554 or "
                   "bbs.example.org:24554)");
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return refuse();
    for (size_t i = 1; i + 1 < host.size(); ++i) {
      const char c = host[i];
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
            (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
        return refuse();
    }
  } else {
    for (char c : host) {
      if (!HostChar(c)) return refuse();
    }
  }
  return {host, number};
}

std::string CheckText(const std::string& text, const std::string& what,
                      size_t width) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) throw KitError(what + " is empty");
  const std::string trimmed =
      text.substr(first, text.find_last_not_of(' ') - first + 1);
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126 || c == ',' || c == '"')
      throw KitError(what + " " + Quoted(text) +
                     ": use printable ASCII without commas or double quotes");
  }
  if (const std::string marker = FirstMarker(trimmed); !marker.empty())
    throw KitError(what + " " + Quoted(text) + " holds " + marker +
                   ", a word between two \"@\" as the kit's templates of "
                   "the mail programs' settings mark the places it fills in: "
                   "leave out an \"@\" or put a blank inside");
  if (trimmed.size() > width)
    throw KitError(what + " " + Quoted(text) + " is longer than the " +
                   std::to_string(width) +
                   " characters the configuration holds");
  return trimmed;
}

std::string CheckPassword(const std::string& text) {
  if (text.empty()) throw KitError("the session password is empty");
  if (text == "-")
    throw KitError(
        "the session password \"-\" means \"no password\" to binkd: choose "
        "another");
  if (text.front() == '-')
    throw KitError(
        "the session password starts with \"-\", which binkd reads as an "
        "option of the node line (-md, for one, leaves the link without a "
        "password): choose one that starts with a letter or digit");
  bool fits = text.size() <= 40;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // "*" is what the kit shows in a password's place: one holding it
    // could stand in a line that hides it.
    if (byte <= 32 || byte > 126 || c == '#' || c == '"' || c == ',' ||
        c == '*')
      fits = false;
  }
  // A comma would split it: binkd reads "a,b" as the session password "a"
  // and the packet password "b".
  if (!fits)
    throw KitError(
        "a session password is 1 to 40 printable characters without blanks, "
        "',', '#', '*' or '\"'");
  // The templates of the mail programs' settings mark the places the kit
  // fills in with a word between two "@"; the marker itself is not shown,
  // as it is part of the password.
  if (HasMarker(text))
    throw KitError(
        "the session password holds a word between two \"@\", as the kit's "
        "templates of the mail programs' settings mark the places it fills "
        "in: leave out an \"@\" or choose another");
  return text;
}

std::optional<std::string> ReadPassword(
    Context& context, const std::optional<std::string>& given,
    const std::optional<std::string>& file) {
  if (given && file)
    throw UsageError("give --password or --password-file, not both");
  if (given) return CheckPassword(*given);
  if (!file) return std::nullopt;
  if (file->empty()) throw UsageError("--password-file names no file");
  std::string text;
  if (*file == "-") {
    char c;
    while (text.size() < kPasswordRead && context.in.get(c) && c != '\n')
      text += c;
  } else {
    try {
      text = ReadStart(context, *file, kPasswordRead);
    } catch (const platform::Failure& failure) {
      throw KitError("cannot read the password file " + OneLine(*file) + ": " +
                     failure.what());
    }
  }
  const size_t end = text.find('\n');
  if (end == std::string::npos && text.size() >= kPasswordRead)
    throw KitError("the password file's first line is longer than " +
                   std::to_string(kPasswordRead) +
                   " bytes: it holds no password");
  text = text.substr(0, end);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return CheckPassword(text);
}

}  // namespace kit

// Prompted input of any keys: ParseReply of the bytes as one line, and
// PromptedInput fed key by key (NUL and the next byte make an extended
// key) until the reply or the end of input.

#include <cstdint>
#include <optional>
#include <string>

#include "core/keyboard.h"
#include "fuzz_site.h"
#include "platform/failure.h"
#include "test_support/test_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz::Input(data, size);

  const std::optional<std::string> reply = core::ParseReply(bytes);
  if (reply) {
    fuzz::Expect(reply->size() <= bytes.size(), "reply longer than its line");
    fuzz::Expect(reply->empty() || reply->back() != ' ' ||
                     bytes.find('"') != std::string::npos,
                 "unquoted reply keeps a trailing blank");
  }

  test_support::TestPlatform host;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0' && i + 1 < bytes.size()) {
      host.keys.Extended(static_cast<unsigned char>(bytes[++i]));
    } else {
      host.keys.Type(std::string(1, bytes[i]));
    }
  }
  // Several questions in a row, as the configuration editor asks them,
  // until the keys run out.
  try {
    for (;;) {
      const std::string answer = core::PromptedInput(host.platform);
      fuzz::Expect(answer.size() <= core::kLongestReply,
                   "reply longer than the line editor takes");
    }
  } catch (const platform::InputEnded&) {
  }
  return 0;
}

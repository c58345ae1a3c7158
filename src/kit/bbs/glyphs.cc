#include "kit/bbs/glyphs.h"

#include "platform/cp437.h"

namespace kit {

std::string Shown(std::string_view bytes) {
  return platform::Cp437ToUtf8(bytes);
}

std::string OneLine(std::string_view text) {
  std::string line;
  bool pending_blank = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      pending_blank = !line.empty();
      while (i + 1 < text.size() &&
             (text[i + 1] == ' ' || text[i + 1] == '\r' || text[i + 1] == '\n'))
        ++i;
      continue;
    }
    if (pending_blank) {
      line += ' ';
      pending_blank = false;
    }
    if (c < 32 || c == 127) {
      platform::AppendCp437Utf8(line, c);
    } else {
      line += static_cast<char>(c);
    }
  }
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  const size_t end = line.find_last_not_of(' ');
  return line.substr(start, end - start + 1);
}

}  // namespace kit

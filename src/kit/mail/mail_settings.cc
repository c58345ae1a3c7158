#include "kit/mail/mail_settings.h"

#include "core/text.h"

namespace kit {

std::string_view Stripped(std::string_view line) {
  const size_t a = line.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  const size_t b = line.find_last_not_of(" \t\r");
  return line.substr(a, b - a + 1);
}

bool StartsWithWord(std::string_view line, std::string_view word) {
  const std::string_view stripped = Stripped(line);
  if (stripped.size() < word.size()) return false;
  if (core::Upper(stripped.substr(0, word.size())) != core::Upper(word))
    return false;
  return stripped.size() == word.size() || stripped[word.size()] == ' ' ||
         stripped[word.size()] == '\t';
}

std::optional<int> ShortNumber(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(from, end - from));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> SettingWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() &&
           (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    if (i >= line.size()) break;
    std::string word;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' &&
           line[i] != '\r') {
      if (line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"') word += line[i++];
        if (i < line.size()) ++i;
      } else {
        word += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::string Fido::Text() const {
  std::string text = std::to_string(zone) + ":" + std::to_string(net) + "/" +
                     std::to_string(node);
  if (point != 0) text += "." + std::to_string(point);
  return text;
}

std::optional<Fido> ParseFido(std::string_view text) {
  const size_t colon = text.find(':');
  const size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos ||
      slash < colon)
    return std::nullopt;
  const auto zone = ShortNumber(text.substr(0, colon));
  const auto net = ShortNumber(text.substr(colon + 1, slash - colon - 1));
  const auto node = ShortNumber(text.substr(slash + 1));
  if (!zone || !net || !node || *zone < 1 || *zone > 32767 || *net > 32767 ||
      *node > 32767)
    return std::nullopt;
  return Fido{*zone, *net, *node, 0};
}

}  // namespace kit

#include "kit/bbs/templates.h"

#include "kit/bbs/context.h"
#include "kit/bbs/glyphs.h"
#include "kit/mail/mail_settings.h"

namespace kit {

namespace {

bool IsMarkerName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

// The marker's name when `line` holds one starting at `at`.
std::string MarkerAt(std::string_view line, size_t at) {
  if (line[at] != '@') return "";
  const size_t close = line.find('@', at + 1);
  if (close == std::string_view::npos) return "";
  const std::string_view name = line.substr(at + 1, close - at - 1);
  return IsMarkerName(name) ? std::string(name) : "";
}

bool IsComment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos &&
         (line[first] == '#' || line[first] == ';');
}

void CheckValue(const std::string& name, const std::string& value, bool quoted,
                std::string_view file_name) {
  const std::string where = "@" + name + "@ of " + std::string(file_name) +
                            ": the value \"" + OneLine(value) + "\"";
  if (HasControl(value))
    throw KitError(where + " holds a line break or another control byte");
  if (HasMarker(value)) throw KitError(where + " holds a template marker");
  if (value.find('"') != std::string::npos)
    throw KitError(where + " holds a double quote");
  if (!quoted && value.find_first_of(" \t#;") != std::string::npos)
    throw KitError(
        where + " must be one word (no blank, \"#\" or \";\") in that place");
}

}  // namespace

bool HasControl(std::string_view text) {
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return true;
  }
  return false;
}

bool HasMarker(std::string_view text) { return !FirstMarker(text).empty(); }

std::string FirstMarker(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    const std::string name = MarkerAt(text, at);
    if (!name.empty()) return "@" + name + "@";
  }
  return "";
}

std::string FillTemplate(std::string_view template_text,
                         const TemplateValues& values,
                         std::string_view file_name) {
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(template_text)) {
    if (IsComment(line)) {
      out.push_back(line);
      continue;
    }
    const size_t first = line.find_first_not_of(" \t");
    const size_t last = line.find_last_not_of(" \t");
    if (first != std::string::npos && line[first] == '@') {
      const std::string name = MarkerAt(line, first);
      if (!name.empty() && first + name.size() + 1 == last &&
          values.lines.count(name) != 0) {
        for (const std::string& whole : values.lines.at(name)) {
          if (HasControl(whole) || HasMarker(whole))
            throw KitError("a line for @" + name + "@ of " +
                           std::string(file_name) +
                           " holds a control byte or a template marker");
          out.push_back(whole);
        }
        if (values.lines.at(name).empty() && !out.empty() && out.back().empty())
          continue;
        if (values.lines.at(name).empty()) out.push_back("");
        continue;
      }
    }
    std::string filled;
    for (size_t at = 0; at < line.size();) {
      const std::string name = MarkerAt(line, at);
      if (name.empty()) {
        filled += line[at++];
        continue;
      }
      const auto found = values.words.find(name);
      if (found == values.words.end())
        throw KitError("the template " + std::string(file_name) + " names @" +
                       name + "@, which the kit does not fill");
      const bool quoted = at > 0 && line[at - 1] == '"';
      CheckValue(name, found->second, quoted, file_name);
      filled += found->second;
      at += name.size() + 2;
    }
    if (filled.empty() && !out.empty() && out.back().empty()) continue;
    out.push_back(filled);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return JoinLines(out);
}

}  // namespace kit

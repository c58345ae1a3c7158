#ifndef SCORES_OUTPUT_H_
#define SCORES_OUTPUT_H_

#include <ostream>
#include <string>

namespace scores {

// A form's text, made piece by piece into text() and written out whenever
// 64 KiB have gathered, so a form of any length takes little memory.
class Output {
 public:
  explicit Output(std::ostream& out) : out_(out) { text_.reserve(kPiece * 2); }
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  std::string& text() { return text_; }
  // Called between pieces: writes what has gathered once it is enough.
  void Gathered() {
    if (text_.size() >= kPiece) Flush();
  }
  void Flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

 private:
  static constexpr size_t kPiece = 64 * 1024;
  std::ostream& out_;
  std::string text_;
};

}  // namespace scores

#endif  // SCORES_OUTPUT_H_

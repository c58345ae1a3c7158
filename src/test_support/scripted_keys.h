#ifndef TEST_SUPPORT_SCRIPTED_KEYS_H_
#define TEST_SUPPORT_SCRIPTED_KEYS_H_

#include <deque>
#include <string>

#include "platform/keys.h"

namespace test_support {

// Keys from a script, for tests. Type() queues each byte of a text as one
// key; Extended() queues NUL and a scan code. When the script runs out, a
// wait throws InputEnded and exhausted() turns true, so a test that forgot
// a key ends at once instead of hanging, and can say so.
class ScriptedKeys : public platform::Keys {
 public:
  ScriptedKeys& Type(const std::string& bytes);
  ScriptedKeys& Extended(int scan_code);

  std::string Poll() override;
  std::string Wait() override;
  void Pause(int seconds) override { pauses_ += seconds; }

  bool exhausted() const { return exhausted_; }
  size_t left() const { return queue_.size(); }
  int pauses() const { return pauses_; }

 private:
  std::deque<std::string> queue_;
  bool exhausted_ = false;
  int pauses_ = 0;
};

}  // namespace test_support

#endif  // TEST_SUPPORT_SCRIPTED_KEYS_H_

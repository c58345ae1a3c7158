/*
 * Plays queued keys back in order, one string per key. Wait takes its key through Poll, and the
 * two differ only on an empty queue: Poll returns an empty string, Wait throws.
 */
#include "test_support/scripted_keys.h"

#include "platform/failure.h"

namespace test_support {

ScriptedKeys& ScriptedKeys::Type(const std::string& bytes) {
  for (char c : bytes) queue_.push_back(std::string(1, c));
  return *this;
}

ScriptedKeys& ScriptedKeys::Extended(int scan_code) {
  // Built by count, since a "\0" literal would give an empty string.
  std::string key(1, '\0');
  key += static_cast<char>(scan_code);
  queue_.push_back(key);
  return *this;
}

std::string ScriptedKeys::Poll() {
  if (queue_.empty()) return "";
  std::string key = queue_.front();
  queue_.pop_front();
  return key;
}

std::string ScriptedKeys::Wait() {
  if (queue_.empty()) {
    exhausted_ = true;
    throw platform::InputEnded();
  }
  return Poll();
}

}  // namespace test_support

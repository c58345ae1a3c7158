#ifndef PLATFORM_KEYS_H_
#define PLATFORM_KEYS_H_

#include <string>

namespace platform {

// The keyboard. A key is a one-byte text, or two bytes (NUL, scan code) for
// an extended key such as F1 (0, 59) or a cursor key.
//
// When input has ended (a pipe or file at its end), the first wait after the
// last key gets Enter (13), so a "press any key" still goes on; any further
// wait throws InputEnded, so no dialogue waits for ever.
class Keys {
 public:
  virtual ~Keys() = default;
  // Never waits: the empty text when no key is waiting.
  virtual std::string Poll() = 0;
  // Sleeps until a key arrives and takes it.
  virtual std::string Wait() = 0;
  // Waits `seconds` or until a key is pressed, which stays unread.
  // Returns at once when nobody is at the keyboard.
  virtual void Pause(int seconds) = 0;
};

}  // namespace platform

#endif  // PLATFORM_KEYS_H_

#ifndef SETUP_MENU_LINE_H_
#define SETUP_MENU_LINE_H_

#include <string_view>

#include "platform/console.h"

namespace setup {

// The start of a menu line of the setup menu and of the configuration
// editor, from the cursor on: "(" in `open_colour`, the key letter in its
// colour, ")" in green (2) and the label in light green (10). The caller
// goes on from where it ends (the editor prints the value there).
void PrintMenuLine(platform::Console& console, int open_colour, char key,
                   int key_colour, std::string_view label);

}  // namespace setup

#endif  // SETUP_MENU_LINE_H_

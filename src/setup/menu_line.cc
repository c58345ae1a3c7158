/*
 * Prints the pieces of the line in turn, setting the colour before each; it ends without a line
 * break and leaves colour 10 set for what is printed next.
 */
#include "setup/menu_line.h"

#include <string>

namespace setup {

void PrintMenuLine(platform::Console& console, int open_colour, char key,
                   int key_colour, std::string_view label) {
  console.SetColour(open_colour);
  console.Print("(");
  console.SetColour(key_colour);
  console.Print(std::string(1, key));
  console.SetColour(2);
  console.Print(")");
  console.SetColour(10);
  console.Print(label);
}

}  // namespace setup

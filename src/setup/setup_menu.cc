/*
 * Shows the setup menu and runs the chosen entry until Q is pressed. SetupMenu loops: DrawMenu
 * paints the screen from kEntries, MenuKey waits for a key found in that same table, and the
 * switch calls the matching function, which comes back to a fresh menu.
 */
#include "setup/setup_menu.h"

#include <string>

#include "core/keyboard.h"
#include "core/run_screens.h"
#include "core/text.h"
#include "setup/config_editor.h"
#include "setup/connected_games.h"
#include "setup/menu_line.h"
#include "setup/nodelist_compiler.h"

namespace setup {

namespace {

struct MenuEntry {
  int row;
  int open_colour;
  char key;
  int key_colour;
  const char* caption;
};

// Each key here also needs a case in SetupMenu; without one, pressing it would merely redraw the
// menu.
constexpr MenuEntry kEntries[] = {
    // The first parenthesis keeps the title's grey.
    {3, 7, 'C', 11, " Configure TLM-IBBS"},
    {4, 2, 'N', 11, " Nodelist Compiler"},
    {5, 2, 'I', 11, " Connected Games Info"},
    {6, 2, 'Q', 15, " Quit Setup"},
};

void DrawMenu(platform::Console& console) {
  console.SetColour(7);
  console.Clear();
  console.Print(core::VersionTitle() + " Setup, 1996-2025");
  for (const MenuEntry& entry : kEntries) {
    console.Locate(entry.row, 1);
    PrintMenuLine(console, entry.open_colour, entry.key, entry.key_colour,
                  entry.caption);
  }
  console.SetColour(14);
  console.Locate(8, 1);
  console.Print(std::string(40, ' '));
  console.Locate(8, 1);
  console.Print("Option:");
  console.SetColour(15);
  // "Option:" fills columns 1 to 7, so the cursor waits right after it.
  console.Locate(8, 8);
}

// The next key that names a menu entry, upper-cased; others are ignored.
char MenuKey(core::Run& run) {
  for (;;) {
    const std::string key = core::WaitKey(run.platform);
    if (key.size() != 1) continue;  // extended keys
    // Upper-casing first lets "q" match the entry 'Q'.
    const char k = core::Upper(key)[0];
    for (const MenuEntry& entry : kEntries) {
      if (entry.key == k) return k;
    }
  }
}

}  // namespace

void SetupMenu(core::Run& run) {
  for (;;) {
    DrawMenu(run.console());
    // No default is needed, as MenuKey returns only keys from kEntries.
    switch (MenuKey(run)) {
      case 'C':
        EditConfiguration(run);
        break;
      case 'N':
        CompileNodelist(run);
        break;
      case 'I':
        ShowConnectedGames(run);
        break;
      case 'Q':
        return;
    }
  }
}

}  // namespace setup

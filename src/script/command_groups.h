// The command groups. Each group of script commands lives in a file of its
// own (handlers_control.cpp, handlers_sound.cpp, ...) as a table of rows: a
// command's three letters and its handler, a free function that drives the
// engine through the interpreter's handler interface. The interpreter fills
// its dispatch table from the groups listed in CommandGroups. A new command
// is a row and a function in its group's file; a new group is a file, its
// table's declaration below and one entry in CommandGroups.
#pragma once

#include <array>
#include <span>

namespace hestrel {

class ScriptInterpreter;

// Runs one command line; the arguments are those of the top file.
using CommandHandler = void (*)(ScriptInterpreter&);

struct CommandRow {
  char letters[4];  // three capital letters and the terminator
  CommandHandler handler;
};

// Control flow, waits, the block game, variables, the settings file, the
// data tables and debugging.
std::span<const CommandRow> ControlCommands();
// Music, voice, sound effects and the menu functions.
std::span<const CommandRow> SoundCommands();
// Layers: loading into a layer's next set, unloading, showing, cell
// animations, the button wait and the buttons' state changes.
std::span<const CommandRow> LayerCommands();

// Every group's table.
inline auto CommandGroups() { return std::array{ControlCommands(), SoundCommands(), LayerCommands()}; }

}  // namespace hestrel

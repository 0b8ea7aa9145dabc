// The picture keys of definition files and image specifications.
//
// ReadCellDefinitions reads "#CGN", "$CGF", "#DIV", "#RNG", "#ALL", "#EFC",
// "#POS" and "#ALN" of a loaded definition file into a cell control, in that
// order whatever the order in the file; every kind of definition file uses
// it. LoadImageSpec turns one image specification into the picture of a
// slot: an optional folder, an optional drawing option (":+:" additive,
// ":-:" subtractive, ":@x,y:" the key from a pixel, ":&RRGGBB:" a key
// colour; "|" may open the option too), then a file name or a generated box
// "<W*H:RRGGBB:A>".
#pragma once

#include <cstdint>
#include <string>

namespace hestrel {

class HCellControl;
class HScriptFile;

// Caps on what a definition can ask for.
inline constexpr size_t kMaxImageSpec = 511;
inline constexpr int32_t kMaxBoxSide = 16384;

// Slot numbers in the keys are absolute indexes into the control's slots;
// "$CGF" names are taken relative to the file's folder. A record cut short
// stops the reading of that key and every later one; a record naming a slot
// or an image that does not exist is skipped with a log line.
void ReadCellDefinitions(HScriptFile& file, HCellControl& control, int32_t extraSlots);

// Loads spec into the slot and sets its draw type and colour key. A wrong
// option, an option without its closing ":", a box of no size or too large
// a side, and a specification longer than kMaxImageSpec bytes leave the slot
// as it was, with a log line.
void LoadImageSpec(int32_t slot, const std::string& spec, HCellControl& control);

}  // namespace hestrel

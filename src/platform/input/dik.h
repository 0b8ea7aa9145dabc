// Keyboard scan codes in DirectInput numbering: the codes the engine asks the
// input facility about, whatever the backend's own key numbers are. The
// headless runner's input files name a few of them; DikFromName and DikName
// translate those names.
#pragma once

#include <string_view>

namespace hestrel::platform {

inline constexpr int DIK_ESCAPE = 0x01;
inline constexpr int DIK_1 = 0x02;  // 1..9 are 0x02..0x0A
inline constexpr int DIK_0 = 0x0B;
inline constexpr int DIK_BACK = 0x0E;
inline constexpr int DIK_TAB = 0x0F;
inline constexpr int DIK_Q = 0x10;  // Q W E R T Y U I O P are 0x10..0x19
inline constexpr int DIK_P = 0x19;
inline constexpr int DIK_RETURN = 0x1C;
inline constexpr int DIK_LCONTROL = 0x1D;
inline constexpr int DIK_A = 0x1E;  // A S D F G H J K L are 0x1E..0x26
inline constexpr int DIK_L = 0x26;
inline constexpr int DIK_LSHIFT = 0x2A;
inline constexpr int DIK_Z = 0x2C;  // Z X C V B N M are 0x2C..0x32
inline constexpr int DIK_X = 0x2D;
inline constexpr int DIK_M = 0x32;
inline constexpr int DIK_RSHIFT = 0x36;
inline constexpr int DIK_LMENU = 0x38;  // left Alt
inline constexpr int DIK_SPACE = 0x39;
inline constexpr int DIK_F1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr int DIK_F10 = 0x44;
inline constexpr int DIK_NUMPAD7 = 0x47;
inline constexpr int DIK_NUMPAD8 = 0x48;
inline constexpr int DIK_NUMPAD9 = 0x49;
inline constexpr int DIK_NUMPAD4 = 0x4B;
inline constexpr int DIK_NUMPAD5 = 0x4C;
inline constexpr int DIK_NUMPAD6 = 0x4D;
inline constexpr int DIK_NUMPAD1 = 0x4F;
inline constexpr int DIK_NUMPAD2 = 0x50;
inline constexpr int DIK_NUMPAD3 = 0x51;
inline constexpr int DIK_NUMPAD0 = 0x52;
inline constexpr int DIK_DECIMAL = 0x53;  // keypad period
inline constexpr int DIK_F11 = 0x57;
inline constexpr int DIK_F12 = 0x58;
inline constexpr int DIK_NUMPADENTER = 0x9C;
inline constexpr int DIK_RCONTROL = 0x9D;
inline constexpr int DIK_RMENU = 0xB8;  // right Alt
inline constexpr int DIK_HOME = 0xC7;
inline constexpr int DIK_UP = 0xC8;
inline constexpr int DIK_PRIOR = 0xC9;  // Page Up
inline constexpr int DIK_LEFT = 0xCB;
inline constexpr int DIK_RIGHT = 0xCD;
inline constexpr int DIK_END = 0xCF;
inline constexpr int DIK_DOWN = 0xD0;
inline constexpr int DIK_NEXT = 0xD1;  // Page Down
inline constexpr int DIK_INSERT = 0xD2;
inline constexpr int DIK_DELETE = 0xD3;

// The code for a key name ("Escape", "Enter", "NumpadEnter", "Space", "Up",
// "Down", "Left", "Right", "Numpad8", "Numpad2", "Numpad4", "Numpad6",
// "Decimal", "X", "Z", "LCtrl", "RCtrl"), compared without regard to case;
// -1 for any other name.
int DikFromName(std::string_view name);

// The name of a code as spelt above; nullptr for a code without a name.
const char* DikName(int code);

}  // namespace hestrel::platform

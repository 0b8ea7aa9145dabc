/*
 * Translates key names to scan codes and back by searching one table, so an entry added to it
 * works both ways.
 */
#include "platform/input/dik.h"

#include <cctype>

namespace hestrel::platform {
namespace {

struct NamedKey {
  const char* name;
  int code;
};

// Names and codes must each stay unique, since both lookups return the first match.
constexpr NamedKey kNames[] = {
    {"Escape", DIK_ESCAPE},   {"Enter", DIK_RETURN},     {"NumpadEnter", DIK_NUMPADENTER},
    {"Space", DIK_SPACE},     {"Up", DIK_UP},            {"Down", DIK_DOWN},
    {"Left", DIK_LEFT},       {"Right", DIK_RIGHT},      {"Numpad8", DIK_NUMPAD8},
    {"Numpad2", DIK_NUMPAD2}, {"Numpad4", DIK_NUMPAD4},  {"Numpad6", DIK_NUMPAD6},
    {"Decimal", DIK_DECIMAL}, {"X", DIK_X},              {"Z", DIK_Z},
    {"LCtrl", DIK_LCONTROL},  {"RCtrl", DIK_RCONTROL},
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for negative values, which bytes above 0x7F give
    // where char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

int DikFromName(std::string_view name) {
  for (const NamedKey& k : kNames) {
    if (EqualsIgnoringCase(name, k.name)) return k.code;
  }
  return -1;
}

// The pointer refers to a string literal, so callers may keep it and must not free it.
const char* DikName(int code) {
  for (const NamedKey& k : kNames) {
    if (k.code == code) return k.name;
  }
  return nullptr;
}

}  // namespace hestrel::platform

// The keys that message windows and dialogs read besides the cell, button
// and static-text keys: the cell roles of "#TFC", and the window keys that
// place the window and its text area, set the default text formats, start
// cell animations, place the click-wait icon and colour replayed text.
#include <algorithm>
#include <array>

#include "core/texts.h"
#include "layers/cell_control.h"
#include "platform/app/errlog.h"
#include "script/value.h"
#include "text/htx_file.h"

namespace hestrel {

namespace {

// The message for a role value given twice.
const char* RepeatedRoleMessage(int32_t v) {
  if (v == 1) return kTfcTwoTexts;
  if (v == 2) return kTfcTwoIcons;
  if (v < 10) return kTfcTwoControls;
  return kTfcTwoChoices;
}

// The next record of N numbers of the selected key as integers: 0 read
// whole, 1 none left, -1 cut short (logged by the reader).
template <size_t N>
int32_t ReadRecord(HScriptFile& file, std::array<int32_t, N>& out) {
  std::array<FixedPoint, N> values{};
  const int32_t r = file.ReadNumbers(values);
  std::transform(values.begin(), values.end(), out.begin(), FixedToInt32);
  return r;
}

// Where a window of the size lies on a screen side for the anchor: at the
// start, centred or at the end; any other anchor is the start.
int32_t AnchorBase(int32_t anchor, int32_t screen, int32_t size) {
  const int64_t rest = int64_t{screen} - size;
  if (anchor == 1) return static_cast<int32_t>(rest / 2);
  if (anchor == 2) return static_cast<int32_t>(std::clamp<int64_t>(rest, INT32_MIN, INT32_MAX));
  return 0;
}

int32_t Sum(int64_t a, int64_t b) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

}  // namespace

void HHtxFile::ReadTfc(HScriptFile& file, std::vector<int32_t>& roles, int32_t& textCell, int32_t& iconCell,
                       bool report) {
  roles.clear();
  textCell = iconCell = -1;
  file.SelectKey("#TFC");
  std::array<int32_t, 1> v{};
  while (ReadRecord(file, v) == 0) {
    const int32_t role = v[0];
    if (role >= 1 && std::find(roles.begin(), roles.end(), role) != roles.end()) {
      // The roles read so far stay; nothing is said of a missing text.
      platform::ErrorLog::Out(RepeatedRoleMessage(role));
      return;
    }
    const int32_t k = static_cast<int32_t>(roles.size());
    if (role == 1) textCell = k;
    if (role == 2) iconCell = k;
    roles.push_back(role);
  }
  if (report && textCell < 0) platform::ErrorLog::Out(kTfcNoText);
}

void HHtxFile::ReadWindowKeys(HScriptFile& file, HCellControl& control, HTextControl& text, Area& area,
                              Icon& icon) {
  const platform::Size screen = EngineScreenSize();
  // The text area; without a whole record, the whole screen.
  {
    file.SelectKey("#TXA");
    std::array<int32_t, 4> v{};
    const int32_t r = ReadRecord(file, v);
    if (r != 0) v = {0, 0, screen.w, screen.h};
    area.x = v[0];
    area.y = v[1];
    area.width = v[2];
    area.height = v[3];
    text.SetTextArea(area.x, area.y, area.width, area.height);
    if (r < 0) return;
  }
  // The origin, by anchor; the last record holds.
  file.SelectKey("#TPS");
  for (std::array<int32_t, 6> v{};;) {
    const int32_t r = ReadRecord(file, v);
    if (r < 0) return;
    if (r > 0) break;
    control.SetOrigin(Sum(AnchorBase(v[0], screen.w, v[4]), v[2]),
                      Sum(AnchorBase(v[1], screen.h, v[5]), v[3]));
  }
  std::string formats;
  file.GetString("$TDF", formats, "");
  if (!formats.empty()) text.ParseFormatOnly(formats, text.DefaultCharFormat(), text.DefaultParagraphFormat());
  // Animations that start with the window.
  file.SelectKey("#TBP");
  for (std::array<int32_t, 2> v{};;) {
    const int32_t r = ReadRecord(file, v);
    if (r < 0) return;
    if (r > 0) break;
    control.SetAnimation(v[0], v[1]);
    control.PlayAnimation(v[0]);
  }
  // The icon's fixed place; without it the icon follows the letters.
  icon.mode = 0;
  {
    file.SelectKey("#TIF");
    std::array<int32_t, 2> v{};
    const int32_t r = ReadRecord(file, v);
    if (r < 0) return;
    if (r == 0) {
      icon.mode = 1;
      icon.x = v[0];
      icon.y = v[1];
    }
  }
  // The icon's animations; each value given replaces its own.
  file.SelectKey("#TIP");
  FixedPoint value = 0;
  if (file.NextNumber(value, 0)) {
    icon.c_animation = FixedToInt32(value);
    if (file.NextNumber(value, 0)) icon.n_animation = FixedToInt32(value);
  }
  std::string colour;
  file.GetString("$THC", colour, "FFDEAD");
  area.history_colour = ParseColorHex(colour);
}

}  // namespace hestrel

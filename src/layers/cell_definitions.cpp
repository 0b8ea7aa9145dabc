/*
 * Fills the slots of a cell control from the picture keys of a definition file and from single
 * image specifications. ReadCellDefinitions first makes the slots, then collects the image names,
 * and only then walks the remaining keys, because their records are checked against the slots and,
 * where they name one, the images. Image records go through LoadImageSpec, which parses the whole
 * specification before it touches the slot; that is why a refused one changes nothing.
 */
#include "layers/cell_definitions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/texts.h"
#include "layers/cell_control.h"
#include "platform/app/errlog.h"
#include "platform/text/sjis.h"
#include "script/script_file.h"
#include "script/text_utils.h"
#include "script/value.h"

namespace hestrel {

namespace {

// The byte index just past the folder part of a specification: its last "\"
// or "/" before the first "<" and before the first ":" that is not the
// second byte (a drive letter). Trail bytes are never separators.
size_t FolderEnd(const std::string& spec) {
  // For "C:\art\bg.bmp" the colon at index 1 is passed over and the result is 7, the index of "b".
  // A specification that starts with an option, such as ":+:bg.bmp", stops at index 0 and has no
  // folder.
  size_t after = 0;
  for (size_t i = 0; i < spec.size();) {
    // Stepping by whole characters matters because the second byte of a Shift-JIS character can
    // have the value of "\".
    const size_t n = platform::CharLength(spec, i);
    if (n == 1) {
      const char c = spec[i];
      if (c == '<' || (c == ':' && i != 1)) break;
      if (c == '\\' || c == '/') after = i + 1;
    }
    i += n;
  }
  return after;
}

// The range is half open, so an empty one gives false. This tells an alpha that was written from
// one that was left out.
bool AnyDigit(const char* from, const char* to) {
  return std::any_of(from, to, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void LoadImageSpec(int32_t slot, const std::string& spec, HCellControl& control) {
  if (!control.Slot(slot)) {
    platform::ErrorLog::Out("LoadImageSpec() slot " + std::to_string(slot));
    return;
  }
  if (spec.size() > kMaxImageSpec) {
    platform::ErrorLog::Out("LoadImageSpec() longer than 511 bytes: " + spec.substr(0, 64));
    return;
  }
  const size_t folderEnd = FolderEnd(spec);
  // The pointer walks the string's own buffer, whose closing zero ends the scans below. A
  // specification that is only a folder leaves p on that zero.
  const char* p = spec.c_str() + folderEnd;

  enum Option { kNone, kAdditive, kSubtractive, kKeyPixel, kKeyColour } option = kNone;
  int32_t keyX = 0, keyY = 0;
  uint32_t keyColour = 0;
  if (*p == ':' || *p == '|') {
    const char* q = p + 1;
    while (*q == ' ') ++q;
    // An opener with nothing behind it ("::name") is no option, with or
    // without a folder in front.
    if (*q != ':') {
      switch (*q) {
        case '+': option = kAdditive; ++q; break;
        case '-': option = kSubtractive; ++q; break;
        case '@':
          option = kKeyPixel;
          q = ParseDecimalInt(q + 1, keyX);
          // Without a comma the row stays 0, so "@12" takes the key from pixel (12, 0).
          if (*q == ',') q = ParseDecimalInt(q + 1, keyY);
          break;
        case '&': option = kKeyColour; q = ParseHexColorRef(q + 1, keyColour); break;
        default:
          platform::ErrorLog::Out(kImageOptionError);
          return;
      }
    }
    // The option runs up to and including the next ":"; one without it is
    // refused.
    const char* close = std::strchr(q, ':');
    // The search starts at q, not behind it, so for "::name" it finds the second colon at once and
    // the name follows with no option set.
    if (!close) {
      platform::ErrorLog::Out(kImageOptionError);
      return;
    }
    p = close + 1;
  }

  bool boxAlpha = false;
  if (*p == '<') {
    // W, then H only behind "*", the colour only behind ":" and with all six
    // digits, the alpha only when digits follow a second ":".
    const platform::Size screen = EngineScreenSize();
    // The screen's size is the starting value, so a box without "*" is as high as the screen.
    int32_t w = screen.w, h = screen.h, alpha = 0;
    uint32_t rgb = 0;
    const char* q = ParseDecimalInt(p + 1, w);
    if (*q == '*') q = ParseDecimalInt(q + 1, h);
    if (*q == ':') {
      q = ParseHexRGB(q + 1, rgb);
      if (*q == ':') {
        const char* digits = q + 1;
        q = ParseDecimalInt(digits, alpha);
        boxAlpha = AnyDigit(digits, q);
      }
    }
    // Tested before the control is called, so the slot keeps its picture. Sides of 1 to 16384
    // pass.
    if (w <= 0 || h <= 0 || w > kMaxBoxSide || h > kMaxBoxSide) {
      platform::ErrorLog::Out("LoadImageSpec() box size: " + spec.substr(0, 64));
      return;
    }
    // The alpha fills the top byte: 128 gives 0x80 there, and 300 is first cut to 255. Without an
    // alpha the top byte gets nothing from here.
    const platform::Pixel fill =
        boxAlpha ? static_cast<platform::Pixel>(std::clamp(alpha, 0, 255)) << 24 | rgb : rgb;
    control.CreateCgBox(slot, w, h, fill, boxAlpha);
  } else {
    // The option is cut out from between folder and name: "art/:+:bg.bmp" has its folder end at 4
    // and loads "art/bg.bmp".
    control.LoadCgFile(slot, spec.substr(0, folderEnd) + p);
  }

  // Without one of these two options no draw type is set here, so the slot has the one that
  // creating or loading the picture left.
  if (option == kAdditive) control.SetCgDrawType(slot, 1);
  if (option == kSubtractive) control.SetCgDrawType(slot, 2);
  // A box with its own alpha never takes a key.
  if (option == kKeyPixel && !boxAlpha) {
    control.SetCgColorKeyPixel(slot, keyX, keyY);
    control.SetCgColorKeyOn(slot, true);
  } else if (option == kKeyColour && !boxAlpha) {
    control.SetCgColorKeyRgb(slot, keyColour);
    control.SetCgColorKeyOn(slot, true);
  } else {
    // Switched off explicitly, so a key set earlier on the same slot does not carry over to the
    // new picture. A key option on a box with its own alpha ends here too.
    control.SetCgColorKeyRgb(slot, 0);
    control.SetCgColorKeyOn(slot, false);
  }
}

namespace {

int32_t Int(FixedPoint v) { return FixedToInt32(v); }

// Applies every record of N values of the key. False when a record was cut
// short: the reading of the picture keys stops there.
template <size_t N, class Apply>
bool ForEachRecord(HScriptFile& file, const char* key, Apply apply) {
  file.SelectKey(key);
  std::array<FixedPoint, N> values{};
  for (;;) {
    const int32_t r = file.ReadNumbers(values);
    // A result of 1 is the normal end of the key. A negative one is a record cut short, whose
    // values are not applied.
    if (r == 1) return true;
    if (r < 0) return false;
    std::array<int32_t, N> v{};
    std::transform(values.begin(), values.end(), v.begin(), Int);
    apply(v);
  }
}

// Limits a 64-bit result to the 32-bit range, so large numbers in a file stop at the edge instead
// of wrapping to the other sign.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Lies outside the 32-bit range of the numbers read from files, so no image number in a record can
// be mistaken for it.
constexpr int64_t kNoImage = INT64_MIN;

// The record names slots [first, first + count) and, unless kNoImage, an
// image; false, with a log line, when one of them does not exist.
bool Check(const char* key, const HCellControl& control, int64_t first, int64_t count,
           int64_t image = kNoImage, size_t images = 0) {
  // The sum is made in 64 bits, so huge counts cannot wrap and pass. With 10 slots, first 8 and
  // count 2 pass, while count 3 fails.
  const bool slotsOk = first >= 0 && first + count <= control.SlotCount();
  // The sign is tested before the cast, which would turn a negative number into a huge index.
  const bool imageOk = image == kNoImage || (image >= 0 && static_cast<size_t>(image) < images);
  if (!slotsOk || !imageOk) {
    platform::ErrorLog::Out(std::string("ReadCellDefinitions() ") + key + " slot " + std::to_string(first) +
                            (image != kNoImage ? " image " + std::to_string(image) : std::string()));
  }
  return slotsOk && imageOk;
}

}  // namespace

void ReadCellDefinitions(HScriptFile& file, HCellControl& control, int32_t extraSlots) {
  FixedPoint count = 0;
  file.GetNumber("#CGN", count, 0);
  const int64_t slots = int64_t{extraSlots} + FixedToInt(count);
  if (slots > 0) {
    if (slots > HCellControl::kMaxCount) platform::ErrorLog::Out("ReadCellDefinitions() #CGN %d", Int(count));
    // The cap covers the file's count and extraSlots together. Records that name slots beyond it
    // are later refused by Check.
    control.AddCgSlots(static_cast<int32_t>(std::min<int64_t>(slots, HCellControl::kMaxCount)), 0);
  }

  std::vector<std::string> images;
  const std::string folder = file.GetFolder();
  file.SelectKey("$CGF");
  // A name's position in this list is its image number in the keys below, from 0. The folder goes
  // in front of the whole specification, options included, which is why LoadImageSpec looks for a
  // folder first.
  for (std::string name; file.NextString(name, "");) images.push_back(folder + name);

  // The chain stops at the first key that returns false. Its order also decides the result: the
  // image and effect keys reset a slot's offset to (0, 0), so "#POS" has to come after them.
  const bool complete =
      ForEachRecord<8>(file, "#DIV", [&](const std::array<int32_t, 8>& v) {
        const auto [first, image, left, top, w, h, columns, rows] = v;
        // Tested before the product is formed, because two negative numbers would multiply to a
        // valid-looking count.
        if (columns <= 0 || rows <= 0) return;
        if (!Check("#DIV", control, first, int64_t{columns} * rows, image, images.size())) return;
        for (int32_t r = 0; r < rows; ++r) {
          for (int32_t c = 0; c < columns; ++c) {
            // Slots are numbered row by row: with first 10 and 4 columns, row 1, column 2 is slot
            // 16. Check has already proved the whole range, so this stays within the slots.
            const int32_t slot = first + r * columns + c;
            LoadImageSpec(slot, images[static_cast<size_t>(image)], control);
            control.SetCgOffset(slot, 0, 0);
            // Each part starts where its neighbour ends: with left 0 and w 100, column 2 covers
            // 200 to 300.
            const platform::Rect rect{Clamp32(left + int64_t{c} * w), Clamp32(top + int64_t{r} * h),
                                      Clamp32(left + int64_t{c + 1} * w), Clamp32(top + int64_t{r + 1} * h)};
            control.SetCgSourceRect(slot, &rect);
          }
        }
      }) &&
      ForEachRecord<6>(file, "#RNG", [&](const std::array<int32_t, 6>& v) {
        if (!Check("#RNG", control, v[0], 1, v[1], images.size())) return;
        LoadImageSpec(v[0], images[static_cast<size_t>(v[1])], control);
        control.SetCgOffset(v[0], 0, 0);
        // The four values are the edges themselves, not a position and a size as in "#DIV".
        const platform::Rect rect{v[2], v[3], v[4], v[5]};
        control.SetCgSourceRect(v[0], &rect);
      }) &&
      ForEachRecord<2>(file, "#ALL", [&](const std::array<int32_t, 2>& v) {
        if (!Check("#ALL", control, v[0], 1, v[1], images.size())) return;
        LoadImageSpec(v[0], images[static_cast<size_t>(v[1])], control);
        control.SetCgOffset(v[0], 0, 0);
      }) &&
      ForEachRecord<8>(file, "#EFC", [&](const std::array<int32_t, 8>& v) {
        // An effect has no image, so only the slot is checked.
        if (!Check("#EFC", control, v[0], 1)) return;
        control.MakeEffectCg(v[0]);
        control.SetCgOffset(v[0], 0, 0);
        const platform::Rect rect{0, 0, v[1], v[2]};
        control.SetCgSourceRect(v[0], &rect);
        control.SetCgDrawType(v[0], static_cast<uint32_t>(v[3]));
        // The fifth value goes into the low byte and the seventh into the third: 255, 128, 0 give
        // 0x0080FF. Only the low 8 bits count, so 256 becomes 0.
        const uint32_t colour = (static_cast<uint32_t>(v[7]) & 0xFF) << 16 |
                                (static_cast<uint32_t>(v[6]) & 0xFF) << 8 | (static_cast<uint32_t>(v[5]) & 0xFF);
        control.SetCgEffect(v[0], v[4], colour);
      }) &&
      ForEachRecord<3>(file, "#POS", [&](const std::array<int32_t, 3>& v) {
        if (Check("#POS", control, v[0], 1)) control.SetCgOffset(v[0], v[1], v[2]);
      });
  if (!complete) return;
  ForEachRecord<4>(file, "#ALN", [&](const std::array<int32_t, 4>& v) {
    // The second number is exclusive: 4 and 7 align slots 4, 5 and 6. An empty or reversed range
    // is skipped without a log line.
    if (v[1] <= v[0]) return;
    if (!Check("#ALN", control, v[0], int64_t{v[1]} - v[0])) return;
    for (int32_t slot = v[0]; slot < v[1]; ++slot) control.SetCgAlign(slot, v[2], v[3]);
  });
}

}  // namespace hestrel

// Reading button definition files: the declarations, then the other button
// keys in their fixed order, each over all its lines; a line naming a button
// that is not declared ends the reading of its group of keys.
#include "layers/hbt_file.h"

#include <algorithm>
#include <array>

#include "core/texts.h"
#include "layers/cell_definitions.h"
#include "platform/app/errlog.h"
#include "script/text_utils.h"
#include "script/value.h"

namespace hestrel {

namespace {

using Navigation = std::array<int32_t, HButtonRecord::kDirections>;

int32_t Int(FixedPoint v) { return FixedToInt32(v); }

// Where the values of "#BNF" and "#BNE" go, after the button number: up,
// down, left, right, then up-left, down-left, up-right, down-right. The
// codes are the file's own columns: its left column is code 4 and its right
// column code 6, while the left key gives code 6.
constexpr std::array<int32_t, 8> kNavigationCodes = {8, 2, 4, 6, 7, 1, 9, 3};

// Calls apply with every record of N integers of the key, until the values
// run out (a record cut short is logged by the reader and not applied) or
// apply returns false; false in that case.
template <size_t N, class Apply>
bool ForEachLine(HScriptFile& file, const char* key, Apply apply) {
  file.SelectKey(key);
  for (;;) {
    std::array<FixedPoint, N> values{};
    if (file.ReadNumbers(values) != 0) return true;
    std::array<int32_t, N> v{};
    std::transform(values.begin(), values.end(), v.begin(), Int);
    if (!apply(v)) return false;
  }
}

// As ForEachLine, with the record of the button that each line names
// (its first value). A number no record has ends the reading, logged.
template <size_t N, class Apply>
bool ForEachButton(HScriptFile& file, std::vector<HButtonRecord>& records, const char* key, Apply apply) {
  return ForEachLine<N>(file, key, [&](const std::array<int32_t, N>& v) {
    const int32_t i = FindButtonRecord(records, v[0]);
    if (i < 0) {
      HHbtFile::ReportBadButtonNumber(file, key);
      return false;
    }
    apply(records[static_cast<size_t>(i)], v);
    return true;
  });
}

// The navigation values of one line (count of them after the number); the
// codes of the values not given lose their target.
template <size_t N>
void SetNavigation(Navigation& navigation, const std::array<int32_t, N>& v) {
  for (size_t i = 0; i < kNavigationCodes.size(); ++i) {
    navigation[static_cast<size_t>(kNavigationCodes[i])] = i + 1 < N ? v[i + 1] : -1;
  }
}

// "#BNF" or "#BNE": a negative number gives the settings' start navigation.
template <size_t N>
bool ReadNavigation(HScriptFile& file, std::vector<HButtonRecord>& records, HButtonSettings& settings,
                    const char* key) {
  return ForEachLine<N>(file, key, [&](const std::array<int32_t, N>& v) {
    if (v[0] < 0) {
      SetNavigation(settings.start_navigation, v);
      return true;
    }
    const int32_t i = FindButtonRecord(records, v[0]);
    if (i < 0) {
      HHbtFile::ReportBadButtonNumber(file, key);
      return false;
    }
    SetNavigation(records[static_cast<size_t>(i)].navigation, v);
    return true;
  });
}

}  // namespace

void HHbtFile::Load(const std::string& path) {
  if (GetLowerExtension(path) != "hbt") {
    platform::ErrorLog::Out("HHbtFile::Load()");
    return;
  }
  script_.Load(path);
  ReadDefinitions();
}

void HHbtFile::ReadDefinitions() {
  ReadCellDefinitions(script_, control_, 0);
  HButtonSettings settings;
  std::vector<HButtonRecord> records;
  ReadButtonLists(script_, records);
  ReadButtonKeys(script_, records, settings);
  control_.SetButtonSettings(settings);
  control_.LoadSoundEffects();
  if (control_.CellCount() == 0 && !records.empty()) {
    control_.AddCells(static_cast<int32_t>(std::min<size_t>(records.size(), HCellControl::kMaxCount)), 0);
  }
  for (size_t i = 0; i < records.size(); ++i) control_.SetButton(static_cast<int32_t>(i), &records[i]);
  ClearButtonRecords(records);
}

void HHbtFile::ReportBadButtonNumber(const HScriptFile& file, const char* key) {
  platform::ErrorLog::Out(file.GetPath() + kValueCountBefore + key + kBadButtonNumberAfter);
}

bool HHbtFile::ReadButtonLists(HScriptFile& file, std::vector<HButtonRecord>& records) {
  ClearButtonRecords(records);
  // A new number is appended; one declared again keeps its place and starts
  // afresh with the later kind.
  const auto declare = [&](const char* key, int32_t number, int32_t kind, int32_t group) {
    const int32_t i = FindButtonRecord(records, number);
    if (i == -2) {
      ReportBadButtonNumber(file, key);
      return false;
    }
    HButtonRecord& r = i == -1 ? records.emplace_back() : records[static_cast<size_t>(i)];
    r.Reset();
    r.number = number;
    r.kind = kind;
    r.group = group;
    r.decidable = kind == HButtonRecord::kPush;
    return true;
  };
  // All push buttons, then all toggles, then all group buttons.
  using One = std::array<int32_t, 1>;
  return ForEachLine<1>(file, "#BMN", [&](const One& v) { return declare("#BMN", v[0], HButtonRecord::kPush, 0); }) &&
         ForEachLine<1>(file, "#BMS", [&](const One& v) { return declare("#BMS", v[0], HButtonRecord::kToggle, 0); }) &&
         ForEachLine<2>(file, "#BMG", [&](const std::array<int32_t, 2>& v) {
           return declare("#BMG", v[0], HButtonRecord::kGroup, v[1]);
         });
}

void HHbtFile::ReadButtonKeys(HScriptFile& file, std::vector<HButtonRecord>& records, HButtonSettings& settings) {
  using R = HButtonRecord;
  const bool complete =
      ForEachButton<3>(file, records, "#BPS", [](R& r, const auto& v) {
        r.x = v[1];
        r.y = v[2];
      }) &&
      ForEachButton<3>(file, records, "#BAB", [](R& r, const auto& v) {
        r.hit_width = v[1];
        r.hit_height = v[2];
        r.hit_kind = R::kHitBox;
      }) &&
      ForEachButton<2>(file, records, "#BAG", [](R& r, const auto& v) {
        r.hit_kind = R::kHitSlotSize;
        r.hit_slot = v[1];
      }) &&
      ForEachButton<2>(file, records, "#BAR", [](R& r, const auto& v) {
        r.hit_kind = R::kHitSlotRegion;
        r.hit_slot = v[1];
      }) &&
      ForEachButton<5>(file, records, "#BNP", [](R& r, const auto& v) {
        std::copy(v.begin() + 1, v.end(), r.animations.begin());
      }) &&
      ForEachButton<8>(file, records, "#BSP", [](R& r, const auto& v) {
        std::copy(v.begin() + 1, v.end(), r.animations.begin());
      }) &&
      ForEachButton<3>(file, records, "#BNS", [](R& r, const auto& v) {
        std::copy(v.begin() + 1, v.end(), r.sounds.begin());
      }) &&
      ForEachButton<5>(file, records, "#BSS", [](R& r, const auto& v) {
        std::copy(v.begin() + 1, v.end(), r.sounds.begin());
      }) &&
      ForEachButton<1>(file, records, "#BDO", [](R& r, const auto&) { r.on = true; }) &&
      ForEachButton<1>(file, records, "#BDD", [](R& r, const auto&) { r.enabled = false; }) &&
      ForEachButton<1>(file, records, "#BDH", [](R& r, const auto&) { r.visible = false; }) &&
      ForEachButton<1>(file, records, "#BDN", [](R& r, const auto&) { r.decidable = false; }) &&
      ForEachLine<1>(file, "#BDR", [&](const std::array<int32_t, 1>& v) {
        // -1 and -2 stand for the click beside every button and for cancel.
        if (v[0] == -1) {
          settings.outside_report = false;
        } else if (v[0] == -2) {
          settings.cancel_report = false;
        } else if (const int32_t i = FindButtonRecord(records, v[0]); i >= 0) {
          records[static_cast<size_t>(i)].report = false;
        } else {
          ReportBadButtonNumber(file, "#BDR");
          return false;
        }
        return true;
      }) &&
      ForEachButton<2>(file, records, "#BTR", [](R& r, const auto& v) { r.frame_mode = v[1]; }) &&
      ReadNavigation<5>(file, records, settings, "#BNF") &&
      ReadNavigation<9>(file, records, settings, "#BNE") &&
      ForEachButton<3>(file, records, "#BDM", [](R& r, const auto& v) {
        r.cursor_dx = v[1];
        r.cursor_dy = v[2];
      });
  if (!complete) return;
  // Only the first line of each counts.
  FixedPoint sound = 0;
  if (file.GetNumber("#BCP", sound, 0)) {
    settings.cancel_enabled = true;
    settings.cancel_sound = Int(sound);
  }
  if (file.GetNumber("#BOP", sound, 0)) {
    settings.outside_enabled = true;
    settings.outside_sound = Int(sound);
  }
}

int32_t HHbtFile::SetButtonOn(int32_t number, bool on) {
  control_.SetButtonOn(number, on);
  return 0;
}

}  // namespace hestrel

/*
 * Turns a menu definition, a built-in one or a script file, into a flat list of texts and numbers,
 * then builds the window's menu bar from that list. Load must run before Build has anything to
 * show, so the constructor loads the reduced definition. Nesting is carried by the text alone: a
 * leading dot marks an entry of the nearest title before it. The home-page address check at the
 * end stands apart and touches no menu state.
 */
#include "core/menu_bar.h"

#include <span>
#include <string_view>

#include "platform/platform.h"
#include "platform/text/sjis.h"
#include "script/script_file.h"
#include "script/value.h"

namespace hestrel {

namespace {

// The built-in definitions, read like a definition file. Texts are
// Shift-JIS (half-width katakana mostly); each line's text is in the comment
// above it.
const char* const kFullMenuLines[] = {
    // $MNS="ﾌｧｲﾙ(&F)",".ﾛｰﾄﾞ(&L)",".ｾｰﾌﾞ(&L)",".",".終了(&Q)"
    "$MNS=\"\xCC\xA7\xB2\xD9(&F)\",\".\xDB\xB0\xC4\xDE(&L)\",\".\xBE\xB0\xCC\xDE(&L)\",\".\",\".\x8F\x49\x97\xB9(&Q)\"",
    "#MNF=0,11,12,0,13",
    // $MNS="画面表示(&V)",".ｳｨﾝﾄﾞｳ(&W)",".ﾌﾙｽｸﾘｰﾝ(&F)"
    "$MNS=\"\x89\xE6\x96\xCA\x95\x5C\x8E\xA6(&V)\",\".\xB3\xA8\xDD\xC4\xDE\xB3(&W)\",\".\xCC\xD9\xBD\xB8\xD8\xB0\xDD(&F)\"",
    "#MNF=0,22,23",
    // $MNS="文字表示(&M)",".表示速度(&S)...",".ﾌｫﾝﾄ(&F)...",".",".既読ﾒｯｾｰｼﾞをｽｷｯﾌﾟ(&P)",".ﾒｯｾｰｼﾞの早送り(&N)",".ﾒｯｾｰｼﾞの巻戻し(&R)"
    "$MNS=\"\x95\xB6\x8E\x9A\x95\x5C\x8E\xA6(&M)\",\".\x95\x5C\x8E\xA6\x91\xAC\x93\x78(&S)...\",\".\xCC\xAB\xDD\xC4(&F)...\",\".\",\".\x8A\xF9\x93\xC7\xD2\xAF\xBE\xB0\xBC\xDE\x82\xF0\xBD\xB7\xAF\xCC\xDF(&P)\",\".\xD2\xAF\xBE\xB0\xBC\xDE\x82\xCC\x91\x81\x91\x97\x82\xE8(&N)\",\".\xD2\xAF\xBE\xB0\xBC\xDE\x82\xCC\x8A\xAA\x96\xDF\x82\xB5(&R)\"",
    "#MNF=0,31,32,0,33,34,35",
    // $MNS="ｻｳﾝﾄﾞ(&S)",".ﾎﾞﾘｭｰﾑ(&V)...",".CD再生ﾄﾞﾗｲﾌﾞ(&D)"
    "$MNS=\"\xBB\xB3\xDD\xC4\xDE(&S)\",\".\xCE\xDE\xD8\xAD\xB0\xD1(&V)...\",\".CD\x8D\xC4\x90\xB6\xC4\xDE\xD7\xB2\xCC\xDE(&D)\"",
    "#MNF=0,41,42",
    // $MNS="ﾍﾙﾌﾟ(&H)",".ﾍﾙﾌﾟ(&H)",".",".ﾎｰﾑﾍﾟｰｼﾞを表示(&U)",".ﾊﾞｰｼﾞｮﾝ情報(&U)",".",".ｼｽﾃﾑのﾊﾞｰｼﾞｮﾝ(&S)"
    "$MNS=\"\xCD\xD9\xCC\xDF(&H)\",\".\xCD\xD9\xCC\xDF(&H)\",\".\",\".\xCE\xB0\xD1\xCD\xDF\xB0\xBC\xDE\x82\xF0\x95\x5C\x8E\xA6(&U)\",\".\xCA\xDE\xB0\xBC\xDE\xAE\xDD\x8F\xEE\x95\xF1(&U)\",\".\",\".\xBC\xBD\xC3\xD1\x82\xCC\xCA\xDE\xB0\xBC\xDE\xAE\xDD(&S)\"",
    "#MNF=0,51,0,52,53,0,54",
};

// Each "#MNF" line needs one number per text of the "$MNS" line above it, with 0 holding the place
// of titles and separators, because the pairing is by position.
const char* const kReducedMenuLines[] = {
    // $MNS="ﾌｧｲﾙ(&F)",".終了(&Q)"
    "$MNS=\"\xCC\xA7\xB2\xD9(&F)\",\".\x8F\x49\x97\xB9(&Q)\"",
    "#MNF=0,13",
    // $MNS="画面表示(&V)",".ｳｨﾝﾄﾞｳ(&W)",".ﾌﾙｽｸﾘｰﾝ(&F)"
    "$MNS=\"\x89\xE6\x96\xCA\x95\x5C\x8E\xA6(&V)\",\".\xB3\xA8\xDD\xC4\xDE\xB3(&W)\",\".\xCC\xD9\xBD\xB8\xD8\xB0\xDD(&F)\"",
    "#MNF=0,22,23",
    // $MNS="ｻｳﾝﾄﾞ(&S)",".ﾎﾞﾘｭｰﾑ(&V)...",".CD再生ﾄﾞﾗｲﾌﾞ(&D)"
    "$MNS=\"\xBB\xB3\xDD\xC4\xDE(&S)\",\".\xCE\xDE\xD8\xAD\xB0\xD1(&V)...\",\".CD\x8D\xC4\x90\xB6\xC4\xDE\xD7\xB2\xCC\xDE(&D)\"",
    "#MNF=0,41,42",
    // $MNS="ﾍﾙﾌﾟ(&H)",".ﾍﾙﾌﾟ(&H)",".",".ﾊﾞｰｼﾞｮﾝ情報(&U)",".ｼｽﾃﾑのﾊﾞｰｼﾞｮﾝ(&S)"
    "$MNS=\"\xCD\xD9\xCC\xDF(&H)\",\".\xCD\xD9\xCC\xDF(&H)\",\".\",\".\xCA\xDE\xB0\xBC\xDE\xAE\xDD\x8F\xEE\x95\xF1(&U)\",\".\xBC\xBD\xC3\xD1\x82\xCC\xCA\xDE\xB0\xBC\xDE\xAE\xDD(&S)\"",
    "#MNF=0,51,0,53,54",
};

// Build adds kCommandBase to an item's number to get its command id, so the two constants can only
// change together.
static_assert(HMenuBar::kCommandBase + HMenuBar::kSkipItem == menu_command::kSkipRead);

// An empty text counts as a title, not an entry.
bool IsItemText(const std::string& text) { return !text.empty() && text[0] == '.'; }

}  // namespace

HMenuBar::HMenuBar() { Load(""); }

void HMenuBar::Load(const std::string& name) {
  items_.clear();
  description_.clear();
  skip_item_ = false;

  HScriptFile file;
  if (name.empty()) {
    file.LoadFromLines(std::span<const char* const>(kReducedMenuLines), "hmn");
  } else if (name == ":Normal") {
    file.LoadFromLines(std::span<const char* const>(kFullMenuLines), "hmn");
  } else if (!file.Load(name)) {
    // The old menu is already cleared here, so a failed load leaves an empty list, not the
    // previous menu.
    return;
  }

  file.SelectKey("$MNS");
  std::string text;
  while (file.NextString(text, "")) items_.push_back({text, 0});

  file.SelectKey("#MNF");
  // With fewer numbers than texts, the remaining items keep the 0 they were created with; surplus
  // numbers are not read.
  FixedPoint number = 0;
  for (Item& item : items_) {
    if (!file.NextNumber(number, 0)) break;
    item.number = static_cast<int32_t>(number / kFixedOne);
    if (item.number == kSkipItem) skip_item_ = true;
  }

  file.GetString("$MND", description_, "");
}

void HMenuBar::Build() const {
  platform::IMenuBar* bar = platform::Current().menuBar.get();
  if (!bar) return;

  // How many items each top-level menu has: one without any is a command on
  // the bar itself.
  std::vector<int> itemCounts(items_.size(), 0);
  // A top equal to items_.size() means no title has been met yet, which keeps leading entries from
  // indexing past itemCounts. The reduced definition gives counts of 1, 2, 2 and 4 at indexes 0,
  // 2, 5 and 8.
  for (size_t i = 0, top = items_.size(); i < items_.size(); ++i) {
    if (!IsItemText(items_[i].text)) {
      top = i;
    } else if (top < items_.size()) {
      ++itemCounts[top];
    }
  }

  int position = 0;
  int popup = -1;
  bool inPopup = false;  // items before the first top-level menu are dropped
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    if (!IsItemText(item.text)) {
      // Separators are counted too, so a title followed by just "." still becomes a popup. A popup
      // title's own number goes unused.
      if (itemCounts[i] > 0) {
        popup = bar->InsertPopup(position, item.text);
        inPopup = true;
      } else {
        bar->InsertBarCommand(position, item.number + kCommandBase, item.text);
        inPopup = false;
      }
      ++position;
    } else if (inPopup) {
      if (item.text == ".") {
        bar->AppendSeparator(popup);
      } else {
        bar->AppendItem(popup, item.number + kCommandBase, item.text.substr(1));
      }
    }
  }
  bar->RemovePlaceholder();
  bar->Redraw();
}

bool IsOpenableHomePage(const std::string& sjisAddress) {
  bool ok = false;
  // Converted first so that the blank search below matches whole characters: in Shift-JIS the
  // bytes 81 40 can also be the end of one character followed by "@".
  const std::string address = platform::SjisToUtf8(sjisAddress, &ok);
  if (!ok) return false;
  auto startsWithNoCase = [&](std::string_view scheme) {
    if (address.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
      char c = address[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != scheme[i]) return false;
    }
    return true;
  };
  if (!startsWithNoCase("http://") && !startsWithNoCase("https://")) return false;
  for (char ch : address) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be refused as control
    // characters.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  // The ideographic space is a blank too.
  return address.find("\xE3\x80\x80") == std::string::npos;
}

}  // namespace hestrel

// The text engine's services for one test: a glyph renderer and a message
// history behind the engine-wide pointers (the glyphs come from the headless
// platform's box font), and short forms of items and tokens for tables.
#pragma once

#include <string>
#include <vector>

#include "core/game_system.h"
#include "text/msg_history.h"
#include "text/text_control.h"
#include "text/text_draw.h"

namespace hestrel::test_tools {

class TextRig {
 public:
  TextRig() : draw_before_(g_text_draw), history_before_(g_msg_history) {
    g_text_draw = &draw;
    g_msg_history = &history;
  }
  ~TextRig() {
    g_text_draw = draw_before_;
    g_msg_history = history_before_;
  }
  TextRig(const TextRig&) = delete;
  TextRig& operator=(const TextRig&) = delete;

  HTextDraw draw;
  HMsgHistory history;

 private:
  HTextDraw* draw_before_;
  HMsgHistory* history_before_;
};

// An item as text: a glyph as its bytes, a tag as "<id>" with its values
// ("<11:24>", "<28:-2,3>", "<30:'FF0000'>") when it has any.
inline std::string Short(const HTextItem& it) {
  if (!it.is_tag) return std::string(it.Glyph());
  std::string s = "<";
  s += std::to_string(it.tag_id);
  if (it.value1 || it.value2) {
    s += ':';
    s += std::to_string(it.value1);
  }
  if (it.value2) {
    s += ',';
    s += std::to_string(it.value2);
  }
  if (!it.string_value.empty()) {
    s += ":'";
    s += it.string_value;
    s += '\'';
  }
  s += '>';
  return s;
}

inline std::string Short(const std::vector<HTextItem>& items) {
  std::string s;
  for (const HTextItem& it : items) s += Short(it);
  return s;
}

// A token as text: a glyph as its bytes, a command as "<id>", a line end as
// "/", a block end as "|", the end as "$".
inline std::string Short(const HTextToken& t) {
  switch (t.kind) {
    case HTextToken::kGlyph: return t.char_format.glyph;
    case HTextToken::kCommand: {
      std::string s = "<";
      s += std::to_string(t.tag_id);
      s += '>';
      return s;
    }
    case HTextToken::kLineEnd: return "/";
    case HTextToken::kBlockEnd: return "|";
    case HTextToken::kEnd: return "$";
    default: return "?";
  }
}

inline std::string Short(const std::vector<HTextToken>& tokens) {
  std::string s;
  for (const HTextToken& t : tokens) s += Short(t);
  return s;
}

}  // namespace hestrel::test_tools

// The text control: text with inline tags and references in braces, parsed
// into text items (glyphs and tags), laid out into lines with kinsoku,
// indents, tab stops and alignment, and handed out one token at a time.
// Every message window, dialog and static text owns one.
//
// A text arrives in blocks: each SetText adds one (in a message window, one
// text line of the script). Character-format tags act from where they stand
// to the end of their block; paragraph-format tags act on the whole block;
// command tags become command tokens. The first Next makes the tokens of
// every block at once; blocks added after that are made into tokens only
// after ClearTokens.
//
// Diagnostics go to the error log and the scan goes on. The fixed limits (999
// bytes for a tag's name and value together, for a reference and for each
// part of a two-number value; 19999 bytes for an expanded text) cut the text
// there with one log line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/num_convert.h"
#include "script/str_convert.h"
#include "text/text_formats.h"

namespace hestrel {

class HVar;

// Tag ids of the text language (index in TextTagTable).
enum TextTag : int32_t {
  kTagFont = 10, kTagSize = 11, kTagBold = 12, kTagBoldOff = 13, kTagItalic = 14,
  kTagItalicOff = 15, kTagUnderline = 16, kTagUnderlineOff = 17, kTagStrike = 18,
  kTagStrikeOff = 19, kTagOutline = 20, kTagOutlineOff = 21, kTagShadow = 22,
  kTagShadowOff = 23, kTagGradation = 24, kTagGradationOff = 25, kTagFadeIn = 26,
  kTagFadeInOff = 27, kTagShadowOffset = 28, kTagColour = 30, kTagEdgeColour = 31,
  kTagGradationColour = 32, kTagSpeed = 33, kTagTrack = 35, kTagTab = 36, kTagBr = 37,
  kTagP = 38, kTagFeed = 40, kTagBaseline = 41, kTagAlign = 45, kTagLeftIndent = 46,
  kTagRightIndent = 47, kTagFirstIndent = 48, kTagAutoIndent = 49, kTagWordWrap = 50,
  kTagWordWrapOff = 51, kTagFirstWordWrap = 52, kTagLastWordWrap = 53, kTagTabWidth = 54,
  kTagNoReturn = 55, kTagNoReturnOff = 56, kTagAutoLineWait = 57, kTagLineOverMode = 58,
  kTagClickSkipMode = 59, kTagScrollSpeed = 60, kTagSel = 61, kTagDsel = 62,
  kTagAutoVoiceStop = 63, kTagClr = 65, kTagN = 66, kTagC = 70, kTagWait = 71,
  kTagScrEffect = 72, kTagVoice = 80, kTagVoiceOff = 81,
};
inline constexpr int32_t kTextTagCount = 85;

// The tag names by id ("" where no name can match) and the kind of value
// each takes: 0 none, 1 a number, 2 two numbers "a,b", 3 a keyword, 4 a
// string in double quotes, 5 a colour "RRGGBB" in double quotes.
extern const char* const TextTagTable[kTextTagCount];
extern const int8_t TagValueKind[kTextTagCount];

// A colour of six hexadecimal digits (red, green, blue) as 0x00BBGGRR. A pair
// that is not two hexadecimal digits (a short text included) logs once and
// counts as 0.
uint32_t ParseColorHex(std::string_view text);

struct HTextItem {
  char text[3] = {0, 0, 0};  // a glyph's one or two bytes; a tag holds the marker 8
  bool is_tag = false;
  int32_t width = 0, height = 0;
  int32_t x = 0, y = 0;
  int64_t value1 = 0, value2 = 0;
  int32_t tag_id = 0;
  std::string string_value;
  uint8_t line_head = 1;

  std::string_view Glyph() const { return is_tag ? std::string_view() : std::string_view(text); }
};

struct HTextToken {
  enum Kind : int32_t { kReset = -1, kCommand = 0, kGlyph = 1, kLineEnd = 2, kBlockEnd = 3, kEnd = 4 };
  int32_t kind = kReset;
  int32_t line_height = 0;
  int32_t line_feed = 0;
  int32_t tag_id = 0;
  int64_t value1 = 0, value2 = 0;
  std::string string_value;
  HCharFormat char_format;
  HParagraphFormat paragraph_format;
  uint8_t line_head = 0;

  bool operator==(const HTextToken&) const = default;
};

// An end token with both formats at their defaults.
inline HTextToken EndToken() {
  HTextToken t;
  t.kind = HTextToken::kEnd;
  return t;
}

class HTextControl {
 public:
  struct Line {
    int32_t end = 0;  // the first item after the line
    int32_t height = 0;
    int32_t feed = 0;
  };

  HTextControl();

  // ---- Parsing ----

  // Adds one block: references evaluated against store (which the control
  // keeps), items, the block's paragraph format, then measuring, line
  // breaking and line metrics. store may be null: references are then kept
  // as they are written.
  void SetText(const std::string& text, HVar* store, bool alreadyRead);
  // True when no items wait to be made into tokens.
  bool IsEmpty() const { return items_.empty(); }
  // Resets both formats to the built-in defaults and applies every format tag
  // of text to them (TRACK, FEED and BASELINE go to the paragraph's defaults).
  void ParseFormatOnly(const std::string& text, HCharFormat& charFormat,
                       HParagraphFormat& paragraphFormat);
  // The text with its references replaced and nothing else done: quotes have
  // no effect and the formatters start at their defaults on every call.
  static std::string ExpandText(const std::string& text, HVar* store);
  static void ApplyCharFormat(const HTextItem& tag, HCharFormat& format);
  static void ApplyParagraphFormat(const HTextItem& tag, HParagraphFormat& format);
  // Appends the items, a fresh paragraph format and the block end of text.
  void Parse(const std::string& text);

  HCharFormat& DefaultCharFormat() { return default_char_; }
  HParagraphFormat& DefaultParagraphFormat() { return default_paragraph_; }

  // ---- Layout and tokens ----

  // Hands the area to the message history and keeps its width for layout.
  void SetTextArea(int32_t x, int32_t y, int32_t width, int32_t height);
  int32_t LayoutWidth() const { return layout_width_; }
  void MeasureBlock();
  void BreakLines();
  void SetLineMetrics();
  // Makes the tokens of every block; with record, each also goes to the
  // message history.
  void MakeTokens(bool record);
  // Hands out the next token (read it with CurrentToken); the end token is
  // handed out again by every later call.
  void Next(bool record);
  const HTextToken& CurrentToken() const { return current_; }
  // The token Next would hand out, or a reset token past the end.
  const HTextToken& PeekToken() const;
  void ClearTokens();
  void ClearItems();

  // A rewind by one message through the message history, and back to the
  // live message; both reload the tokens from the history. HistoryBack is
  // false, with nothing changed, when there is nothing to rewind to.
  bool HistoryBack();
  void HistoryToLatest();
  void ReloadFromHistory();

  // The line whose end is the end of block n - 1 (0 for n = 0).
  int32_t GetViewLine(int32_t n) const;
  int32_t GetBlockEnd(int32_t n) const;
  int32_t GetLineEnd(int32_t n) const;

  // For tests and owners that look inside.
  const std::vector<HTextItem>& Items() const { return items_; }
  const std::vector<HParagraphFormat>& Paragraphs() const { return paragraphs_; }
  const std::vector<int32_t>& BlockEnds() const { return block_ends_; }
  const std::vector<Line>& Lines() const { return lines_; }
  const std::vector<HTextToken>& Tokens() const { return tokens_; }

 private:
  // The first scan: the text with its references replaced.
  static std::string ExpandReferences(std::string_view text, HVar* store, bool quotesMatter,
                                      HNumConvert& numbers, HStrConvert& strings);
  void ParagraphStep(bool alreadyRead);
  int32_t BlockStart(size_t block) const { return block == 0 ? 0 : block_ends_[block - 1]; }

  // Parsing.
  std::vector<HTextItem> items_;
  std::vector<HParagraphFormat> paragraphs_;
  std::vector<int32_t> block_ends_;
  HVar* store_ = nullptr;
  HNumConvert numbers_;
  HStrConvert strings_;
  HCharFormat default_char_;
  HParagraphFormat default_paragraph_;
  // Layout.
  std::vector<Line> lines_;
  std::vector<HTextToken> tokens_;
  HTextToken end_marker_;
  int32_t next_ = 0;
  HTextToken current_;
  int32_t layout_width_ = 0;
};

}  // namespace hestrel

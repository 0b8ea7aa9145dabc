// The text control's first half: references, the tag scanner, the items of
// a block and the formats its tags change.
#include <algorithm>

#include "core/texts.h"
#include "platform/app/errlog.h"
#include "platform/text/sjis.h"
#include "script/command_line.h"
#include "script/expression.h"
#include "script/value.h"
#include "script/variables.h"
#include "text/text_control.h"

namespace hestrel {

// Turns a text with references in braces and tags in angle brackets into a flat run of items plus
// one paragraph format per text. SetText drives the work: Parse expands the references first and
// then scans the result, so tags that come out of variable values take effect too, and
// ParagraphStep settles the paragraph before the block is measured and broken into lines. The
// items, the paragraphs and the block ends grow together, and the newest block is the last one.
// ParseFormatOnly runs the same scanner but keeps just the formats. A tag's id is its position in
// this table, and an empty name marks an id that no text can write.
const char* const TextTagTable[kTextTagCount] = {
    "LT", "GT", "#", "$", "@", ";", "LV", "GV", "?", "",                          // 0-9
    "FONT", "SIZE", "B", "/B", "I", "/I", "U", "/U", "D", "/D",                   // 10-19
    "O", "/O", "S", "/S", "G", "/G", "F", "/F", "SHADOW", "",                     // 20-29
    "COL", "ECOL", "GCOL", "SPEED", "", "TRACK", "TAB", "BR", "P", "",            // 30-39
    "FEED", "BASELINE", "", "", "", "ALIGN", "LEFTINDENT", "RIGHTINDENT",         // 40-47
    "FIRSTINDENT", "AUTOINDENT", "WORDRAP", "/WORDRAP", "FIRSTWORDRAP",           // 48-52
    "LASTWORDRAP", "TABWIDTH", "NORETURN", "/NORETURN", "AUTOLINEWAIT",           // 53-57
    "LINEOVERMODE", "CLICKSKIPMODE", "SCROLLSPEED", "SEL", "DSEL", "AUTOVOICESTOP",  // 58-63
    "", "CLR", "N", "", "", "", "C", "WAIT", "SCR_EFFECT", "",                    // 64-73
    "", "", "", "", "", "", "V", "/V", "", "", "",                                // 74-84
};

// Indexed by the same id as the name table, so both must be changed together. 0 takes no value, 1
// is a number, 2 is two numbers with a comma, 3 is an alignment word, and 4 and 5 are strings that
// lose their quotes.
const int8_t TagValueKind[kTextTagCount] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0-9
    1, 1, 0, 0, 0, 0, 0, 0, 0, 0,  // 10-19
    0, 0, 0, 0, 0, 0, 0, 0, 2, 0,  // 20-29
    5, 5, 5, 1, 0, 1, 0, 0, 0, 0,  // 30-39
    1, 1, 0, 0, 0, 3, 1, 1, 1, 4,  // 40-49
    0, 0, 4, 4, 1, 0, 0, 1, 1, 1,  // 50-59
    1, 0, 0, 0, 0, 0, 0, 0, 1, 0,  // 60-69
    0, 1, 2, 0, 0, 0, 0, 0, 0, 0,  // 70-79
    4, 0, 0, 0, 0,                 // 80-84
};

namespace {

using platform::CharLength;
using platform::ErrorLog;

// The literal characters of tags 0 to 9.
constexpr char kLiterals[] = "<>#$@;{}? ";
// The fixed limits of the scanners.
constexpr size_t kMaxPart = 999;
constexpr size_t kMaxExpanded = 19999;
// Numeric tag values are kept within this, so that layout sums stay far
// from overflow whatever a text asks for.
constexpr int64_t kTagValueLimit = 100000000;

// The text as the system's C strings hold it: up to its first NUL.
std::string_view CText(const std::string& s) { return std::string_view(s.c_str()); }

// The longest head of s within n bytes that splits no double-byte character.
std::string_view Head(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t l = CharLength(s, i);
    // A character that would cross the limit is left out whole: with n = 3 and two double-byte
    // characters, 2 bytes are kept.
    if (i + l > n) break;
    i += l;
  }
  return s.substr(0, i);
}

// Copies text from pos up to the first `closing` outside double quotes
// (quotes toggle and are copied; a double-byte character is taken whole).
// Keeps at most kMaxPart bytes (*cut says when more were there). Returns the
// position after `closing`, or npos at the end of the text.
size_t SearchEndOfToken(std::string_view text, size_t pos, std::string& out, char closing,
                        bool* cut) {
  out.clear();
  bool quoted = false;
  for (size_t i = pos; i < text.size();) {
    const size_t n = CharLength(text, i);
    // A closing character inside quotes is passed over, so a value such as ">" can be written in
    // quotes. A quote left open therefore runs to the end of the text and gives npos.
    if (n == 1 && text[i] == closing && !quoted) return i + 1;
    if (n == 1 && text[i] == '"') quoted = !quoted;
    // Past the limit the bytes are dropped but the scan goes on, so the caller still resumes after
    // the whole token. *cut is set here but not cleared, so the caller must start it as false.
    if (out.size() + n <= kMaxPart) {
      out.append(text.substr(i, n));
    } else {
      *cut = true;
    }
    i += n;
  }
  return std::string_view::npos;
}

// Lower-cases the single-byte letters; double-byte characters stay as they are.
std::string LowerSjis(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size();) {
    const size_t n = CharLength(out, i);
    if (n == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    i += n;
  }
  return out;
}

// The division drops the fraction toward zero: 2.75 gives 2 and -2.75 gives -2. The clamp also
// makes the later casts to int32_t lossless.
int64_t TagNumber(std::string_view text) {
  return std::clamp<int64_t>(ParseFixedPoint(text) / kFixedOne, -kTagValueLimit, kTagValueLimit);
}

// Knows lower-case digits only, so the text must go through LowerSjis first; -1 means no hex
// digit.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the tag at pos ("<"): its id (-1 after an error, logged) and value
// text. Returns where the scan goes on.
size_t DivideTag(std::string_view text, size_t pos, int32_t& id, std::string& value) {
  id = -1;
  value.clear();
  if (pos >= text.size() || text[pos] != '<') {
    ErrorLog::Out(kTagBadCall);
    // Moves on by at least one byte even after an error, so a scanning loop cannot stand still.
    return pos + std::max<size_t>(1, CharLength(text, pos));
  }
  std::string name;
  bool cut = false;
  size_t i = pos + 1;
  for (; i < text.size();) {
    const size_t n = CharLength(text, i);
    if (n == 1 && (text[i] == '=' || text[i] == '>')) break;
    // Spaces are dropped anywhere in the name, so "<FONT = 3>" still finds FONT. Case is kept, and
    // "<font=3>" is unknown.
    if (!(n == 1 && text[i] == ' ')) {
      if (name.size() + n <= kMaxPart) {
        name.append(text.substr(i, n));
      } else {
        cut = true;
      }
    }
    i += n;
  }
  if (i >= text.size()) {
    ErrorLog::Out(kTagUnexpectedEnd);
    return text.size();
  }
  int32_t found = -1;
  // Without the test for an empty name, "<>" would match the first unused entry of the table.
  for (int32_t k = 0; k < kTextTagCount && found < 0 && !name.empty(); ++k) {
    if (name == TextTagTable[k]) found = k;
  }
  if (found < 0) {
    ErrorLog::Out(kTagUnknown);
    // The scan resumes at the "=" or ">" itself, so the rest of an unknown tag shows as text:
    // "<XX=5>" leaves "=5>".
    return i;
  }
  if (TagValueKind[found] == 0) {
    if (text[i] != '>') {
      ErrorLog::Out(kTagValueNotWanted);
      // As with an unknown tag, the tail stays visible: "<B=1>" changes nothing and shows "=1>".
      return i;
    }
    id = found;
    return i + 1;
  }
  const size_t next = SearchEndOfToken(text, i + 1, value, '>', &cut);
  if (next == std::string_view::npos) {
    ErrorLog::Out(kTagUnexpectedEnd);
    value.clear();
    return text.size();
  }
  // Name and value share the 999 bytes: after FONT, 995 are left for the value.
  if (name.size() + value.size() > kMaxPart) {
    value = std::string(Head(value, kMaxPart - std::min(name.size(), kMaxPart)));
    cut = true;
  }
  if (cut) ErrorLog::Out("TextControl::DivideTag() a tag longer than 999 bytes is cut");
  id = found;
  return next;
}

// Puts the value text of a tag into its item by the tag's kind.
void ConvertValue(HTextItem& item, const std::string& value) {
  switch (TagValueKind[item.tag_id]) {
    case 1:
      item.value1 = TagNumber(value);
      break;
    case 2: {
      const size_t comma = value.find(',');
      item.value1 = TagNumber(std::string_view(value).substr(0, comma));
      // "3,5" gives 3 and 5. Without a comma the whole text is the first number and the second is
      // 0.
      item.value2 = comma == std::string::npos ? 0 : TagNumber(std::string_view(value).substr(comma + 1));
      break;
    }
    case 3: {
      const std::string lower = LowerSjis(value);
      // Any other word, "left" included, gives 0. Spaces and quotes are not stripped here, so they
      // prevent a match.
      item.value1 = lower == "center" ? 1 : lower == "right" ? 2 : 0;
      break;
    }
    case 4:
    case 5:
      item.string_value = UnquoteString(value);
      break;
    default:
      break;
  }
}

// Expects one character of one or two bytes; an empty view would be read out of range.
HTextItem Glyph(std::string_view bytes) {
  HTextItem item;
  item.text[0] = bytes[0];
  if (bytes.size() > 1) item.text[1] = bytes[1];
  return item;
}

// The value fields keep their defaults until ConvertValue fills them; tabs and automatic waits are
// used just as they come from here.
HTextItem Tag(int32_t id) {
  HTextItem item;
  item.text[0] = 8;
  item.is_tag = true;
  item.tag_id = id;
  return item;
}

// An expanded text that grows to its limit is cut there, with one log line.
class Expansion {
 public:
  // False means that the text is full and the caller should stop. Exactly 19999 bytes still fit;
  // with 19990 held, a piece of 20 gives 9 more, or 8 if the ninth would split a character.
  bool Append(std::string_view piece) {
    if (full_) return false;
    if (text_.size() + piece.size() > kMaxExpanded) {
      text_.append(Head(piece, kMaxExpanded - text_.size()));
      ErrorLog::Out("TextControl: a text longer than 19999 bytes is cut");
      full_ = true;
      return false;
    }
    text_.append(piece);
    return true;
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  bool full_ = false;
};

}  // namespace

// The first pair lands in the lowest byte: "FF8000" gives 0x0080FF. Each missing or bad pair is
// logged and leaves its byte 0 while the others still count, and anything after the sixth
// character is ignored.
uint32_t ParseColorHex(std::string_view text) {
  const std::string lower = LowerSjis(text);
  uint32_t colour = 0;
  for (int pair = 0; pair < 3; ++pair) {
    const size_t at = static_cast<size_t>(pair) * 2;
    const int hi = at < lower.size() ? Hex(lower[at]) : -1;
    const int lo = at + 1 < lower.size() ? Hex(lower[at + 1]) : -1;
    if (hi < 0 || lo < 0) {
      ErrorLog::Out(kColorError);
      continue;
    }
    colour |= static_cast<uint32_t>(hi * 16 + lo) << (8 * pair);
  }
  return colour;
}

// Every fresh format starts with the built-in forbidden characters; FIRSTWORDRAP and LASTWORDRAP
// replace a whole list rather than add to it.
HParagraphFormat::HParagraphFormat()
    : line_start_forbidden(kLineStartForbidden), line_end_forbidden(kLineEndForbidden) {}

HTextControl::HTextControl() = default;

// Copies the text and puts a formatted value in place of each reference. With quotesMatter, a
// brace inside double quotes stays literal. Inserted values are not scanned again, so a brace or a
// quote inside a value neither starts a reference nor changes the quote state.
std::string HTextControl::ExpandReferences(std::string_view text, HVar* store, bool quotesMatter,
                                           HNumConvert& numbers, HStrConvert& strings) {
  Expansion out;
  bool quoted = false;
  bool loggedNoStore = false;
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharLength(text, i);
    const char c = text[i];
    if (n == 1 && c == '{' && !(quotesMatter && quoted)) {
      std::string reference;
      bool cut = false;
      size_t next = SearchEndOfToken(text, i + 1, reference, '}', &cut);
      if (next == std::string_view::npos) {
        ErrorLog::Out(kReferenceUnexpectedEnd);
        // An unclosed reference takes the whole rest of the text as its content and ends the scan.
        next = text.size();
      }
      if (cut) ErrorLog::Out("TextControl::SearchEndOfToken() a reference longer than 999 bytes is cut");
      std::string piece;
      if (!store) {
        // No variables yet (a format text read when its window loads): the
        // reference stays as it is written.
        if (!loggedNoStore) ErrorLog::Out("TextControl: a reference before any variables is kept as text");
        loggedNoStore = true;
        piece = std::string(text.substr(i, next - i));
      } else {
        // The first colon splits expression from format, and later colons belong to the format.
        // With no colon the split lies at the end and the format is empty.
        size_t colon = reference.size();
        for (size_t k = 0; k < reference.size(); k += CharLength(reference, k)) {
          if (reference[k] == ':' && CharLength(reference, k) == 1) {
            colon = k;
            break;
          }
        }
        const std::string expression = reference.substr(0, colon);
        const std::string format = colon < reference.size() ? reference.substr(colon + 1) : std::string();
        VariableReference value;
        ScanArgument(value, expression.c_str(), *store, false, expression);
        if (IsNumericValue(value)) {
          if (format.empty()) {
            // The converters are reused from one reference to the next, so without this reset an
            // earlier reference's format would carry over.
            numbers.RestoreDefaultFormat();
          } else {
            numbers.SetFormatString(format);
          }
          piece = numbers.DoubleToStr(store->GetNumber(value));
        } else {
          if (format.empty()) {
            strings.RestoreDefaultFormat();
          } else {
            strings.SetFormatString(format);
          }
          piece = strings.StrToStr(store->GetString(value));
        }
      }
      if (!out.Append(piece)) break;
      i = next;
      continue;
    }
    if (n == 1 && c == '"') quoted = !quoted;
    if (!out.Append(text.substr(i, n))) break;
    i += n;
  }
  return out.Take();
}

// Uses converters of its own, so the control's format state is untouched. Quotes do not protect
// braces here, and tags stay in the result as plain text.
std::string HTextControl::ExpandText(const std::string& text, HVar* store) {
  HNumConvert numbers;
  HStrConvert strings;
  return ExpandReferences(CText(text), store, false, numbers, strings);
}

// Appends one block to what is already there, reading references through store_, which therefore
// has to be set beforehand.
void HTextControl::Parse(const std::string& text) {
  const std::string work = ExpandReferences(CText(text), store_, true, numbers_, strings_);
  const std::string_view w(work);
  std::string value;
  for (size_t i = 0; i < w.size();) {
    const size_t n = CharLength(w, i);
    // Double-byte characters are taken first, so a trailing byte is not mistaken for a tag or a
    // tab.
    if (n == 2) {
      items_.push_back(Glyph(w.substr(i, 2)));
      i += 2;
    } else if (w[i] == '<') {
      int32_t id = -1;
      i = DivideTag(w, i, id, value);
      if (id < 0) continue;
      // These ids become ordinary letters: "<LT>" has id 0 and gives "<". The letter goes straight
      // into the items, so it cannot open a tag.
      if (id < 10) {
        items_.push_back(Glyph(std::string_view(kLiterals + id, 1)));
      } else {
        HTextItem tag = Tag(id);
        ConvertValue(tag, value);
        items_.push_back(std::move(tag));
      }
    } else if (w[i] == '\t') {
      items_.push_back(Tag(kTagTab));
      i += 1;
    } else {
      items_.push_back(Glyph(w.substr(i, 1)));
      i += 1;
    }
  }
  // Even an empty text adds a paragraph and an end equal to the one before, because ParagraphStep
  // works on the last entry of both lists.
  paragraphs_.emplace_back();
  block_ends_.push_back(static_cast<int32_t>(items_.size()));
}

void HTextControl::SetText(const std::string& text, HVar* store, bool alreadyRead) {
  store_ = store;
  // Must run before Parse, so that references in this text see the new number. It is the count of
  // earlier blocks, and so the new block's index from 0: with two blocks present it is 2.
  if (store_ && store_->HasSystemScopes()) {
    store_->SetNumber(VariableReference{"#_lc", 0}, IntToFixed(static_cast<int64_t>(block_ends_.size())));
  }
  Parse(text);
  ParagraphStep(alreadyRead);
  MeasureBlock();
  BreakLines();
  SetLineMetrics();
}

// Starts from the default format and applies the block's tags in order, so the last of several
// equal tags holds for the whole paragraph, wherever it stands.
void HTextControl::ParagraphStep(bool alreadyRead) {
  HParagraphFormat& p = paragraphs_.back();
  p = default_paragraph_;
  const size_t block = block_ends_.size() - 1;
  const int32_t start = BlockStart(block), end = block_ends_[block];
  for (int32_t i = start; i < end; ++i) {
    if (items_[static_cast<size_t>(i)].is_tag) ApplyParagraphFormat(items_[static_cast<size_t>(i)], p);
  }
  // The test for an empty block comes first; otherwise the item before its end would belong to an
  // earlier block or not exist.
  const bool endsInWait = end > start && items_[static_cast<size_t>(end - 1)].is_tag &&
                          (items_[static_cast<size_t>(end - 1)].tag_id == kTagN ||
                           items_[static_cast<size_t>(end - 1)].tag_id == kTagC);
  // Mode 1 adds a C wait and mode 2 an N wait, unless the text already ends in either. Appending
  // to the items is right only because this is the last block, and its end must move along to take
  // the new item in.
  if (!endsInWait && (p.auto_line_wait == 1 || p.auto_line_wait == 2)) {
    items_.push_back(Tag(p.auto_line_wait == 1 ? kTagC : kTagN));
    ++block_ends_[block];
  }
  // A negative indent counts as not given, and it can be settled only after all tags are read. The
  // right one becomes the default letter size under word wrap, whatever SIZE tags the text holds;
  // the first line takes the left indent, so a left indent of 40 gives 40.
  if (p.right_indent < 0) p.right_indent = p.word_wrap == 1 ? default_char_.size : 0;
  if (p.first_indent < 0) p.first_indent = p.left_indent;
  p.already_read = alreadyRead ? 1 : 0;
}

// Changes just the field its tag names and ignores other tags, so a caller can pass any tag item.
void HTextControl::ApplyCharFormat(const HTextItem& tag, HCharFormat& f) {
  const auto v1 = static_cast<int32_t>(tag.value1);
  switch (tag.tag_id) {
    case kTagFont: f.font = v1; break;
    case kTagSize: f.size = v1; break;
    case kTagSpeed: f.speed = v1; break;
    case kTagBold: f.bold = 1; break;
    case kTagBoldOff: f.bold = 0; break;
    case kTagItalic: f.italic = 1; break;
    case kTagItalicOff: f.italic = 0; break;
    case kTagUnderline: f.underline = 1; break;
    case kTagUnderlineOff: f.underline = 0; break;
    case kTagStrike: f.strike_out = 1; break;
    case kTagStrikeOff: f.strike_out = 0; break;
    case kTagOutline: f.outline = 1; break;
    case kTagOutlineOff: f.outline = 0; break;
    case kTagShadow: f.shadow = 1; break;
    case kTagShadowOff: f.shadow = 0; break;
    case kTagGradation: f.gradation = 1; break;
    case kTagGradationOff: f.gradation = 0; break;
    case kTagFadeIn: f.fade_in = 1; break;
    case kTagFadeInOff: f.fade_in = 0; break;
    case kTagShadowOffset:
      f.shadow_dx = v1;
      f.shadow_dy = static_cast<int32_t>(tag.value2);
      break;
    // The hex text is read when the tag is applied, so a bad colour is logged at each application,
    // not while parsing.
    case kTagColour: f.colour = ParseColorHex(tag.string_value); break;
    case kTagEdgeColour: f.edge_colour = ParseColorHex(tag.string_value); break;
    case kTagGradationColour: f.gradation_colour = ParseColorHex(tag.string_value); break;
    default: break;
  }
}

// TRACK, FEED and BASELINE are not handled here; ParseFormatOnly sets them itself, so inside a
// shown text they leave the paragraph format as it is.
void HTextControl::ApplyParagraphFormat(const HTextItem& tag, HParagraphFormat& p) {
  const auto v1 = static_cast<int32_t>(tag.value1);
  switch (tag.tag_id) {
    case kTagAlign: p.align = v1; break;
    case kTagLeftIndent: p.left_indent = v1; break;
    case kTagRightIndent: p.right_indent = v1; break;
    case kTagFirstIndent: p.first_indent = v1; break;
    case kTagTabWidth: p.tab_width = v1; break;
    case kTagAutoLineWait: p.auto_line_wait = v1; break;
    case kTagLineOverMode: p.line_over_mode = v1; break;
    case kTagClickSkipMode: p.click_skip_mode = v1; break;
    case kTagScrollSpeed: p.scroll_speed = v1; break;
    case kTagAutoIndent: p.auto_indent = tag.string_value; break;
    case kTagFirstWordWrap: p.line_start_forbidden = tag.string_value; break;
    case kTagLastWordWrap: p.line_end_forbidden = tag.string_value; break;
    case kTagWordWrap: p.word_wrap = 1; break;
    case kTagWordWrapOff: p.word_wrap = 0; break;
    case kTagNoReturn: p.no_return = 1; break;
    case kTagNoReturnOff: p.no_return = 0; break;
    // Both selection tags write both fields, so the later of SEL and DSEL decides whether the
    // choice is disabled.
    case kTagSel:
      p.selection = 1;
      p.disabled_selection = 0;
      break;
    case kTagDsel:
      p.selection = 1;
      p.disabled_selection = 1;
      break;
    case kTagAutoVoiceStop: p.voice_stop_mode = v1; break;
    default: break;
  }
}

// Both formats are reset first, so whatever the text does not name returns to the built-in
// defaults. The control's current items are discarded, so this belongs before any text is set.
// Negative indents stay unresolved for ParagraphStep.
void HTextControl::ParseFormatOnly(const std::string& text, HCharFormat& charFormat,
                                   HParagraphFormat& paragraphFormat) {
  ClearTokens();
  charFormat = HCharFormat{};
  paragraphFormat = HParagraphFormat{};
  Parse(text);
  for (const HTextItem& item : items_) {
    if (!item.is_tag) continue;
    const int32_t id = item.tag_id;
    const auto v1 = static_cast<int32_t>(item.value1);
    // The id ranges follow the order of the tag table: 10 to 34 change letters and 45 to 64 change
    // paragraphs. Letters and other tags in a format text have no effect.
    if (id >= 10 && id <= 34) {
      ApplyCharFormat(item, charFormat);
    } else if (id == kTagTrack) {
      paragraphFormat.track = v1;
    } else if (id == kTagFeed) {
      paragraphFormat.feed = v1;
    } else if (id == kTagBaseline) {
      paragraphFormat.baseline = v1;
    } else if (id >= 45 && id <= 64) {
      ApplyParagraphFormat(item, paragraphFormat);
    }
  }
  // Drops the format text's own items, which would otherwise remain as a first block in front of
  // the real text.
  ClearTokens();
}

}  // namespace hestrel

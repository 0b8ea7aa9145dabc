// The text control's second half: measuring, line breaking with kinsoku,
// line metrics, the tokens and their handing out, and the message history.
#include <algorithm>

#include "core/game_system.h"
#include "platform/app/errlog.h"
#include "platform/text/sjis.h"
#include "text/msg_history.h"
#include "text/text_control.h"

namespace hestrel {
namespace {

// Layout sums are kept in 64 bits; a position stored in an item saturates.
int32_t Stored(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool IsBreakTag(const HTextItem& it) {
  // These tags move the position or end a line, so the line-breaking rules count them like glyphs
  // and look past other tags.
  return it.is_tag && (it.tag_id == kTagTab || it.tag_id == kTagBr || it.tag_id == kTagP);
}

// A glyph, or a tag that lays out: what a line must hold at least one of.
bool IsContent(const HTextItem& it) { return !it.is_tag || IsBreakTag(it); }

// Whether the glyph is one of the characters of set (whole characters).
bool IsInCharSet(const HTextItem& it, const std::string& set) {
  if (it.is_tag) return false;
  const std::string_view glyph = it.Glyph();
  for (size_t i = 0; i < set.size();) {
    // Stepping by whole characters keeps the second byte of a two-byte Shift-JIS character from
    // matching a one-byte glyph.
    const size_t n = platform::CharLength(set, i);
    if (std::string_view(set).substr(i, n) == glyph) return true;
    i += n;
  }
  return false;
}

}  // namespace

void HTextControl::SetTextArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (g_msg_history) g_msg_history->SetArea(x, y, width, height);
  // Only the width is kept here, as the limit for BreakLines.
  layout_width_ = width;
}

void HTextControl::MeasureBlock() {
  // Works on the last block, so block_ends_ must not be empty. The block's tags are replayed from
  // the default format, so each glyph is measured in the style in force at its place; BreakLines
  // and SetLineMetrics use the sizes stored here.
  const size_t block = block_ends_.size() - 1;
  HCharFormat format = default_char_;
  for (int32_t i = BlockStart(block); i < block_ends_[block]; ++i) {
    HTextItem& it = items_[static_cast<size_t>(i)];
    if (it.is_tag) {
      ApplyCharFormat(it, format);
    } else {
      format.glyph = it.Glyph();
      format.MeasureGlyph(it.width, it.height);
    }
  }
}

// Appends the last block's lines to lines_, one per round of the outer loop, and needs the widths
// from MeasureBlock. The do-while gives an empty block a line as well, so a line ending at the
// block's end exists for GetViewLine to find.
void HTextControl::BreakLines() {
  const size_t block = block_ends_.size() - 1;
  const int32_t s = BlockStart(block), e = block_ends_[block];
  HParagraphFormat& p = paragraphs_[block];
  auto item = [this](int32_t i) -> HTextItem& { return items_[static_cast<size_t>(i)]; };
  // The first glyph or TAB, BR or P tag at or after i (e when none).
  auto firstContent = [&](int32_t i) {
    while (i < e && !IsContent(item(i))) ++i;
    return i;
  };
  int64_t track = default_paragraph_.track;
  bool firstLine = true, autoIndentDone = false;
  const int32_t savedLeft = p.left_indent;
  int32_t lineStart = s;
  do {
    const int32_t L = lineStart;
    int64_t x = firstLine ? p.first_indent : p.left_indent;
    const int64_t limit = static_cast<int64_t>(layout_width_) - p.right_indent;
    // Stays 1 until a glyph or TAB is placed, so tags ahead of the first glyph are marked as line
    // head along with it.
    uint8_t head = 1;
    int32_t i = L, end = e;
    bool ended = false;
    while (i < e && !ended) {
      HTextItem& it = item(i);
      if (it.is_tag) {
        it.x = Stored(x);
        switch (it.tag_id) {
          case kTagTrack:
            track = it.value1;
            it.line_head = head;
            break;
          case kTagTab:
            // A tab width of 0 or less (none set) leaves the position.
            if (p.tab_width > 0) x = p.tab_width * (x / p.tab_width + 1);
            it.x = Stored(x);
            head = 0;
            it.line_head = 0;
            break;
          case kTagBr:
            end = i + 1;
            ended = true;
            break;
          case kTagP:
            end = i + 1;
            ended = true;
            // The first indent applies again and an automatic indent is undone. BR changes
            // neither, so a line after a BR on the first line still begins at the first indent.
            firstLine = true;
            autoIndentDone = false;
            p.left_indent = savedLeft;
            break;
          default:
            it.line_head = head;
            break;
        }
        ++i;
        continue;
      }
      it.x = Stored(x);
      it.line_head = head;
      head = 0;
      // The spacing after a glyph counts towards the limit. With limit 100, width 28 and spacing
      // 2, three glyphs reach 90 and the fourth, at 120, overflows. Reaching the limit exactly
      // still fits.
      x += static_cast<int64_t>(it.width) + track;
      if (x > limit && p.no_return == 0) {
        firstLine = false;
        ended = true;
        // Kinsoku: a character that must not begin a line stays on this one
        // (with the tags after it) unless the next one must not either; a
        // character that must not end a line goes down with the next.
        auto next = [&](int32_t k) {
          for (++k; k < e; ++k) {
            if (IsContent(item(k))) return k;
          }
          return e;
        };
        auto prev = [&](int32_t k) {
          --k;
          while (k > L && item(k).is_tag && !IsBreakTag(item(k))) --k;
          return std::max(k, L);
        };
        // The item that would begin the next line, at first the overflowing glyph. Items from the
        // chosen end onwards get their position and head mark again when the next line is laid
        // out.
        int32_t at = i;
        bool decided = false;
        if (IsInCharSet(it, p.line_start_forbidden)) {
          const int32_t j = next(at);
          if (j >= e || !IsInCharSet(item(j), p.line_start_forbidden)) {
            // The glyph hangs past the limit, and the tags behind it take the position after it.
            end = j >= e ? e : j;
            decided = true;
            for (int32_t k = at + 1; k < end; ++k) {
              item(k).x = Stored(x);
              item(k).line_head = 0;
            }
          } else {
            // Two forbidden characters in a row cannot both hang, so the item before them goes
            // down too: in A B ) . with the bracket overflowing, the next line begins at B.
            at = prev(at);
          }
        }
        if (!decided) {
          // Looks one item back: if B overflows in A ( B, the opening bracket would end the line,
          // so the break moves before it.
          const int32_t k = prev(at);
          end = IsInCharSet(item(k), p.line_end_forbidden) ? k : at;
        }
        break;
      }
      // Once per paragraph, a listed glyph ending within the first two thirds of the limit (before
      // 400 of 600) sets the left indent just after itself, so wrapped lines align with the text
      // that follows it.
      if (!autoIndentDone && firstLine && !p.auto_indent.empty() && x < (2 * limit) / 3 &&
          IsInCharSet(it, p.auto_indent)) {
        autoIndentDone = true;
        p.left_indent = Stored(x);
      }
      ++i;
    }
    if (!ended) end = i;
    // A line holds at least one glyph or TAB, BR or P, so that a glyph
    // wider than the line, or an opening bracket before one, cannot hold the
    // layout at one place.
    bool content = false;
    for (int32_t k = L; k < end && !content; ++k) content = IsContent(item(k));
    if (!content) end = firstContent(L);
    // The end now lies beyond L whenever items remain, which makes the outer loop finish. A glyph
    // too wide for an empty line gets that line alone.
    if (end <= L) end = std::min(e, firstContent(L) + 1);
    if (end > L && (p.align == 1 || p.align == 2)) {
      const int64_t last = item(end - 1).x;
      const int64_t d = p.align == 1 ? (limit - last) / 2 : limit - last;
      for (int32_t k = L; k < end; ++k) item(k).x = Stored(item(k).x + d);
    }
    // Height and feed are placeholders until SetLineMetrics fills them.
    lines_.push_back({end, 0, 0});
    lineStart = end;
  } while (lineStart < e);
}

void HTextControl::SetLineMetrics() {
  // For a later block this is the last line of the block before, so that line is worked out again
  // along with the new ones, starting from the default feed and baseline.
  const int32_t first = GetViewLine(static_cast<int32_t>(block_ends_.size()) - 1);
  int64_t feed = default_paragraph_.feed;
  int64_t raise = default_paragraph_.baseline;
  bool met = false;  // a glyph or a FEED since the computation began
  int32_t start = first == 0 ? 0 : lines_[static_cast<size_t>(first - 1)].end;
  for (size_t n = static_cast<size_t>(first); n < lines_.size(); ++n) {
    Line& line = lines_[n];
    int64_t lineFeed = feed;
    int32_t height = 0;
    for (int32_t i = start; i < line.end; ++i) {
      const HTextItem& it = items_[static_cast<size_t>(i)];
      if (it.is_tag && it.tag_id == kTagFeed) {
        // A FEED ahead of all glyphs replaces the feed; after that the larger one counts for its
        // line. With 10 in force, a glyph and then FEED 4 leave this line at 10 and give the next
        // one 4.
        lineFeed = met ? std::max(lineFeed, it.value1) : it.value1;
        feed = it.value1;
        met = true;
      } else if (!it.is_tag) {
        height = std::max(height, it.height);
        met = true;
      }
    }
    line.height = height;
    line.feed = Stored(lineFeed);
    // A second pass, because y needs the finished line height. Glyphs rest on the line's bottom:
    // height 40, glyph 28 and raise 5 give y = 7. The raise carries over to later lines.
    for (int32_t i = start; i < line.end; ++i) {
      HTextItem& it = items_[static_cast<size_t>(i)];
      if (it.is_tag && it.tag_id == kTagBaseline) {
        raise = it.value1;
      } else if (!it.is_tag) {
        it.y = Stored(static_cast<int64_t>(height) - it.height - raise);
      }
    }
    start = line.end;
  }
}

// Flattens items, lines and blocks into one list of tokens. The running token carries the formats
// and line metrics forward, so each token is complete by itself and can be replayed from the
// history.
void HTextControl::MakeTokens(bool record) {
  if (block_ends_.empty()) return;
  HMsgHistory* history = record ? g_msg_history : nullptr;
  const int32_t drawMode = g_system ? g_system->text_layout_value : 1;
  const size_t blocks = block_ends_.size(), lines = lines_.size();
  const int32_t total = block_ends_.back();
  HTextToken running;
  auto emit = [&] {
    tokens_.push_back(running);
    if (history) history->AddToken(running);
  };
  int32_t i = 0;
  size_t j = 0, n = 0;
  while (true) {
    // A new block drops the character changes of the one before.
    if (j < blocks && i == BlockStart(j)) {
      running.paragraph_format = paragraphs_[j];
      running.char_format = default_char_;
    }
    if (n < lines && i == (n == 0 ? 0 : lines_[n - 1].end)) {
      running.line_height = lines_[n].height;
      running.line_feed = lines_[n].feed;
    }
    if (n >= lines) break;  // every item lies on a line; nothing is left
    if (i < lines_[n].end) {
      const HTextItem& it = items_[static_cast<size_t>(i++)];
      if (it.is_tag) {
        // Ids 10 to 34 only change the running format, other ids below 65 give no token, and the
        // rest become commands.
        if (it.tag_id >= 10 && it.tag_id <= 34) {
          ApplyCharFormat(it, running.char_format);
          continue;
        }
        if (it.tag_id < 65) continue;
        running.kind = HTextToken::kCommand;
        running.tag_id = it.tag_id;
        running.value1 = it.value1;
        running.value2 = it.value2;
        running.string_value = it.string_value;
      } else {
        running.kind = HTextToken::kGlyph;
        running.char_format.glyph = it.Glyph();
        running.char_format.draw_mode = drawMode;
      }
      running.char_format.glyph_x = it.x;
      running.char_format.glyph_y = it.y;
      running.line_head = it.line_head;
    } else {
      // All items of line n are out. It closes the block if no items of the block remain,
      // otherwise just the line; the head mark comes from the item that follows.
      const bool inBlock = j < blocks && i < block_ends_[j];
      running.kind = inBlock ? HTextToken::kLineEnd : HTextToken::kBlockEnd;
      if (!inBlock) ++j;
      running.line_head = static_cast<size_t>(i) < items_.size() ? items_[static_cast<size_t>(i)].line_head : 0;
      ++n;
    }
    emit();
    if (i >= total) break;
  }
  // When the last item gave a token, the loop stopped before its line was closed, so the closing
  // token is added here. Trailing format tags skip that stop and close the block inside the loop.
  if (running.kind != HTextToken::kBlockEnd) {
    running.kind = HTextToken::kBlockEnd;
    emit();
  }
  running.char_format = HCharFormat{};
  running.paragraph_format = HParagraphFormat{};
  running.kind = HTextToken::kEnd;
  emit();
  // The tokens hold all that is needed from here on; the next text starts with empty lists.
  ClearItems();
}

void HTextControl::Next(bool record) {
  if (tokens_.empty()) {
    MakeTokens(record);
    if (tokens_.empty()) {
      platform::ErrorLog::Out("HTextControl::Next");
      return;
    }
  }
  if (static_cast<size_t>(next_) < tokens_.size()) {
    current_ = tokens_[static_cast<size_t>(next_)];
    // The end token is not stepped past, so further calls return it again.
    if (current_.kind != HTextToken::kEnd) ++next_;
  } else {
    // A list reloaded from the history need not end in an end token.
    current_ = EndToken();
  }
  if (record && g_msg_history) g_msg_history->Advance();
}

// Does not build tokens: before the first Next it gives the end marker even if items are waiting.
const HTextToken& HTextControl::PeekToken() const {
  return static_cast<size_t>(next_) < tokens_.size() ? tokens_[static_cast<size_t>(next_)] : end_marker_;
}

void HTextControl::ClearTokens() {
  tokens_.clear();
  next_ = 0;
  current_ = end_marker_;  // a token in its reset state
  ClearItems();
}

// Blocks and lines hold indexes into the items, so the lists must be emptied together.
void HTextControl::ClearItems() {
  items_.clear();
  paragraphs_.clear();
  block_ends_.clear();
  lines_.clear();
}

bool HTextControl::HistoryBack() {
  // On failure the current tokens stay as they are.
  if (!g_msg_history || !g_msg_history->Back()) return false;
  ReloadFromHistory();
  return true;
}

void HTextControl::HistoryToLatest() {
  if (!g_msg_history) return;
  g_msg_history->MoveContinualHistory();
  ReloadFromHistory();
}

void HTextControl::ReloadFromHistory() {
  ClearTokens();
  if (!g_msg_history) return;
  if (!g_msg_history->HasUnread()) {
    g_msg_history->EndBrowsing();
    return;
  }
  while (g_msg_history->HasUnread()) {
    tokens_.push_back(g_msg_history->ReadNext());
    // Stops after the first end token and leaves what follows unread.
    if (tokens_.back().kind == HTextToken::kEnd) break;
  }
}

int32_t HTextControl::GetViewLine(int32_t n) const {
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(block_ends_.size()));
  if (n == 0) return 0;
  const int32_t end = block_ends_[static_cast<size_t>(n - 1)];
  for (size_t k = 0; k < lines_.size(); ++k) {
    if (lines_[k].end == end) return static_cast<int32_t>(k);
  }
  // Reached when the block has not been broken into lines yet.
  platform::ErrorLog::Out("HTextControl::GetViewLine()");
  return 0;
}

int32_t HTextControl::GetBlockEnd(int32_t n) const {
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(block_ends_.size()));
  // The count of items in the first n blocks, which is also where block n starts.
  return n == 0 ? 0 : block_ends_[static_cast<size_t>(n - 1)];
}

int32_t HTextControl::GetLineEnd(int32_t n) const {
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(lines_.size()));
  return n == 0 ? 0 : lines_[static_cast<size_t>(n - 1)].end;
}

}  // namespace hestrel

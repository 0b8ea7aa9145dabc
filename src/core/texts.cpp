/*
 * Puts names, bytes and readable text side by side: each row ties a constant of the header to its
 * own name and to the same text typed again in UTF-8. Nothing here converts or compares the two
 * forms, so a mismatch shows only when a caller converts one and checks it against the other.
 */
#include "core/texts.h"

namespace hestrel {

// The first call builds the list and later calls return the same vector. Its rows hold plain
// pointers to constants and literals, which last as long as the program, so a copied row stays
// valid.
const std::vector<BuiltinText>& BuiltinTexts() {
  // Rows are filled by position: name, Shift-JIS bytes, UTF-8 text. All three are const char*, so
  // swapped columns would still compile. For kZeroSign the bytes are 81 7D, while "±" in UTF-8 is
  // C2 B1. Spaces count too: kValueCountBefore keeps one at each end, and the full-width space in
  // kSlotLabelFormat is 81 40, not an ASCII blank.
  static const std::vector<BuiltinText> texts = {
      {"kDefaultCaption", kDefaultCaption, "ブロック崩しHestrel"},
      {"kSlotLabelFormat", kSlotLabelFormat,
       "{#_sn:I2F }. {#_y_:I2F0}/{#_mm:I2F0}/{#_dd:I2F0} {#_h_:I2F0}:{#_m_:I2F0}　{$_sm:F T24}"},
      {"kSlotLabelEmpty", kSlotLabelEmpty, "{#_sn:I2F }. --/--/-- --:--　　　 ＜ No Data ＞　　　"},
      {"kIniNoFileName", kIniNoFileName, "HIniFile::ファイル名が指定されていない."},
      {"kQuitQuestion", kQuitQuestion, "ゲームを終了しますか？"},
      {"kQuitCaption", kQuitCaption, "終了確認"},
      {"kScriptErrorCaption", kScriptErrorCaption, "実行時エラー"},
      {"kPauseCaption", kPauseCaption, "一時停止"},
      {"kBlockGameErrorCaption", kBlockGameErrorCaption, "エラー"},
      {"kVersionCaption", kVersionCaption, "システムバージョン"},
      {"kDefaultEntry", kDefaultEntry, "デフォルト"},
      {"kFontPreview", kFontPreview, "あいう 漢字"},
      {"kFaceGothic", kFaceGothic, "ＭＳ ゴシック"},
      {"kFacePGothic", kFacePGothic, "ＭＳ Ｐゴシック"},
      {"kFaceMincho", kFaceMincho, "ＭＳ 明朝"},
      {"kNoEqualsLine", kNoEqualsLine, "等号=の見つからない行があった."},
      {"kValueCountBefore", kValueCountBefore, " の定義行 "},
      {"kValueCountAfter", kValueCountAfter, " の引数の個数が不正."},
      {"kScriptErrorPrefix", kScriptErrorPrefix, "スクリプト("},
      {"kScriptErrorEnding", kScriptErrorEnding, ")に誤りがある."},
      {"kExpressionErrorEnding", kExpressionErrorEnding, ")内の計算式に誤りがある."},
      {"kCommandErrorEnding", kCommandErrorEnding, ")のコマンドに誤りがある."},
      {"kUnknownOperator", kUnknownOperator, "ありえない文字を内包した"},
      {"kZeroSign", kZeroSign, "±"},
      {"kTypeMismatch", kTypeMismatch, "型が一致しない."},
      {"kUndeclaredBefore", kUndeclaredBefore, "宣言されていない変数("},
      {"kUndeclaredAfter", kUndeclaredAfter, ") にアクセスした."},
      {"kIndexRangeBefore", kIndexRangeBefore, "変数("},
      {"kIndexRangeAfter", kIndexRangeAfter, ") の添え字が宣言された範囲を超えた."},
      {"kRedefinedBefore", kRedefinedBefore, "既に宣言されている変数("},
      {"kRedefinedAfter", kRedefinedAfter, ") を宣言した."},
      {"kElementCountMiddle", kElementCountMiddle, ") の要素数 "},
      {"kElementCapOne", kElementCapOne, " は上限 "},
      {"kElementCapTotal", kElementCapTotal, " で全変数の要素数が上限 "},
      {"kElementCapAfter", kElementCapAfter, " を超える."},
      {"kUnknownGridCharacter", kUnknownGridCharacter, "に定義されていない配列文字があった."},
      {"kTrackNumberError", kTrackNumberError, "トラック番号の指定に誤りがある"},
      {"kBreakpointText", kBreakpointText, "ブレイクポイント"},
      {"kNoMessageLayer", kNoMessageLayer, "文字を表示できるレイヤーが無いのに文字を表示しようとしている."},
      {"kNoButtonLayer", kNoButtonLayer, "ボタン・レイヤーが無いのにボタン入力をしようとしている."},
      {"kSubCloseTooMany", kSubCloseTooMany, "SubLoad()の回数を超えて、SubClose()を呼んだ."},
      {"kPictureNotFound", kPictureNotFound, "が見つかりません."},
      {"kUnknownDrawMode", kUnknownDrawMode, "HCell::Draw　不明な描画モード"},
      {"kUnknownEffectMode", kUnknownEffectMode, "HCell::Draw　不明な効果モード"},
      {"kDrawInsertOutOfRange", kDrawInsertOutOfRange, "HCellControl::DrawInsert() start_indexが範囲外"},
      {"kImageOptionError", kImageOptionError, "画像の読み込みオプションに誤りがある."},
  };
  // Returning a reference is sound because the vector is static, not a local of this call.
  return texts;
}

}  // namespace hestrel

#include "core/texts.h"

namespace hestrel {

const std::vector<BuiltinText>& BuiltinTexts() {
  static const std::vector<BuiltinText> texts = {
      {"kDefaultCaption", kDefaultCaption, "ブロック崩しHestrel"},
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
  };
  return texts;
}

}  // namespace hestrel

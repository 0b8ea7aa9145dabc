// The system's own texts. Sources are UTF-8 and the texts are Shift-JIS, so
// the bytes are written as escapes, with the text in the comment after each.
// BuiltinTexts() lists every constant with its UTF-8 form so that a test can
// check the bytes against iconv; a new text goes into both places.
#pragma once

#include <vector>

namespace hestrel {

// The window caption when the game definition names none.
inline constexpr char kDefaultCaption[] = "\x83\x75\x83\x8D\x83\x62\x83\x4E\x95\xF6\x82\xB5Hestrel";  // ブロック崩しHestrel
// The question asked before quitting.
inline constexpr char kQuitQuestion[] = "\x83\x51\x81\x5B\x83\x80\x82\xF0\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";  // ゲームを終了しますか？
// Caption of the quit question.
inline constexpr char kQuitCaption[] = "\x8F\x49\x97\xB9\x8A\x6D\x94\x46";  // 終了確認
// Caption of the script error box.
inline constexpr char kScriptErrorCaption[] = "\x8E\xC0\x8D\x73\x8E\x9E\x83\x47\x83\x89\x81\x5B";  // 実行時エラー
// Caption of the pause box.
inline constexpr char kPauseCaption[] = "\x88\xEA\x8E\x9E\x92\xE2\x8E\x7E";  // 一時停止
// Caption of the block game's error box.
inline constexpr char kBlockGameErrorCaption[] = "\x83\x47\x83\x89\x81\x5B";  // エラー
// Caption of the version box.
inline constexpr char kVersionCaption[] = "\x83\x56\x83\x58\x83\x65\x83\x80\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93";  // システムバージョン
// The default entry of a list.
inline constexpr char kDefaultEntry[] = "\x83\x66\x83\x74\x83\x48\x83\x8B\x83\x67";  // デフォルト
// Sample text of the font preview.
inline constexpr char kFontPreview[] = "\x82\xA0\x82\xA2\x82\xA4 \x8A\xBF\x8E\x9A";  // あいう 漢字
// Font face names.
inline constexpr char kFaceGothic[] = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
inline constexpr char kFacePGothic[] = "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ Ｐゴシック
inline constexpr char kFaceMincho[] = "\x82\x6C\x82\x72 \x96\xBE\x92\xA9";  // ＭＳ 明朝

// The default save-slot labels: a used slot and an empty one.
inline constexpr char kSlotLabelFormat[] =
    "{#_sn:I2F }. {#_y_:I2F0}/{#_mm:I2F0}/{#_dd:I2F0} {#_h_:I2F0}:{#_m_:I2F0}\x81\x40{$_sm:F T24}";
inline constexpr char kSlotLabelEmpty[] =
    "{#_sn:I2F }. --/--/-- --:--\x81\x40\x81\x40\x81\x40 \x81\x83 No Data \x81\x84\x81\x40\x81\x40\x81\x40";

// Script-file reader: a definition line without "=", and the parts of the
// message for a key read with too few values (path, first part, key, second).
inline constexpr char kNoEqualsLine[] = "\x93\x99\x8D\x86\x3D\x82\xCC\x8C\xA9\x82\xC2\x82\xA9\x82\xE7\x82\xC8\x82\xA2\x8D\x73\x82\xAA\x82\xA0\x82\xC1\x82\xBD\x2E";  // 等号=の見つからない行があった.
inline constexpr char kValueCountBefore[] = " \x82\xCC\x92\xE8\x8B\x60\x8D\x73 ";  // " の定義行 "
inline constexpr char kValueCountAfter[] = " \x82\xCC\x88\xF8\x90\x94\x82\xCC\x8C\xC2\x90\x94\x82\xAA\x95\x73\x90\xB3\x2E";  // " の引数の個数が不正."
// Script error boxes: the prefix before the line and the three endings.
inline constexpr char kScriptErrorPrefix[] = "\x83\x58\x83\x4E\x83\x8A\x83\x76\x83\x67\x28";  // スクリプト(
inline constexpr char kScriptErrorEnding[] = "\x29\x82\xC9\x8C\xEB\x82\xE8\x82\xAA\x82\xA0\x82\xE9\x2E";  // )に誤りがある.
inline constexpr char kExpressionErrorEnding[] = "\x29\x93\xE0\x82\xCC\x8C\x76\x8E\x5A\x8E\xAE\x82\xC9\x8C\xEB\x82\xE8\x82\xAA\x82\xA0\x82\xE9\x2E";  // )内の計算式に誤りがある.
inline constexpr char kCommandErrorEnding[] = "\x29\x82\xCC\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xC9\x8C\xEB\x82\xE8\x82\xAA\x82\xA0\x82\xE9\x2E";  // )のコマンドに誤りがある.
// The evaluator met a token that is no operator.
inline constexpr char kUnknownOperator[] = "\x82\xA0\x82\xE8\x82\xA6\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xF0\x93\xE0\x95\xEF\x82\xB5\x82\xBD";  // ありえない文字を内包した
// The sign the number formatter gives the value 0.
inline constexpr char kZeroSign[] = "\x81\x7D";  // ±

// The settings file was given no name.
inline constexpr char kIniNoFileName[] = "HIniFile::\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2.";  // HIniFile::ファイル名が指定されていない.

// Variable errors: a wrong kind, and the parts around the name of an
// undeclared variable, an index out of range and a second declaration.
inline constexpr char kTypeMismatch[] = "\x8C\x5E\x82\xAA\x88\xEA\x92\x76\x82\xB5\x82\xC8\x82\xA2\x2E";  // 型が一致しない.
inline constexpr char kUndeclaredBefore[] = "\x90\xE9\x8C\xBE\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x95\xCF\x90\x94\x28";  // 宣言されていない変数(
inline constexpr char kUndeclaredAfter[] = "\x29 \x82\xC9\x83\x41\x83\x4E\x83\x5A\x83\x58\x82\xB5\x82\xBD\x2E";  // ") にアクセスした."
inline constexpr char kIndexRangeBefore[] = "\x95\xCF\x90\x94\x28";  // 変数(
inline constexpr char kIndexRangeAfter[] = "\x29 \x82\xCC\x93\x59\x82\xA6\x8E\x9A\x82\xAA\x90\xE9\x8C\xBE\x82\xB3\x82\xEA\x82\xBD\x94\xCD\x88\xCD\x82\xF0\x92\xB4\x82\xA6\x82\xBD\x2E";  // ") の添え字が宣言された範囲を超えた."
inline constexpr char kRedefinedBefore[] = "\x8A\xF9\x82\xC9\x90\xE9\x8C\xBE\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x95\xCF\x90\x94\x28";  // 既に宣言されている変数(
inline constexpr char kRedefinedAfter[] = "\x29 \x82\xF0\x90\xE9\x8C\xBE\x82\xB5\x82\xBD\x2E";  // ") を宣言した."
// A declaration over the element caps: "変数(" (kIndexRangeBefore), the name,
// the middle part, the count, then one of the two cap parts, the cap and the
// ending.
inline constexpr char kElementCountMiddle[] = "\x29 \x82\xCC\x97\x76\x91\x66\x90\x94 ";  // ") の要素数 "
inline constexpr char kElementCapOne[] = " \x82\xCD\x8F\xE3\x8C\xC0 ";  // " は上限 "
inline constexpr char kElementCapTotal[] = " \x82\xC5\x91\x53\x95\xCF\x90\x94\x82\xCC\x97\x76\x91\x66\x90\x94\x82\xAA\x8F\xE3\x8C\xC0 ";  // " で全変数の要素数が上限 "
inline constexpr char kElementCapAfter[] = " \x82\xF0\x92\xB4\x82\xA6\x82\xE9\x2E";  // " を超える."

// Data-table file: the ending of the message for a grid character that the
// character table does not hold (the file name comes first).
inline constexpr char kUnknownGridCharacter[] = "\x82\xC9\x92\xE8\x8B\x60\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x94\x7A\x97\xF1\x95\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xC1\x82\xBD\x2E";  // に定義されていない配列文字があった.

// Music player: the log line for a compact-disc name whose track number
// cannot be right (":" alone or more than three digits).
inline constexpr char kTrackNumberError[] = "\x83\x67\x83\x89\x83\x62\x83\x4E\x94\xD4\x8D\x86\x82\xCC\x8E\x77\x92\xE8\x82\xC9\x8C\xEB\x82\xE8\x82\xAA\x82\xA0\x82\xE9";  // トラック番号の指定に誤りがある

// The script interpreter.
inline constexpr char kBreakpointText[] = "\x83\x75\x83\x8C\x83\x43\x83\x4E\x83\x7C\x83\x43\x83\x93\x83\x67";  // ブレイクポイント
inline constexpr char kNoMessageLayer[] = "\x95\xB6\x8E\x9A\x82\xF0\x95\x5C\x8E\xA6\x82\xC5\x82\xAB\x82\xE9\x83\x8C\x83\x43\x83\x84\x81\x5B\x82\xAA\x96\xB3\x82\xA2\x82\xCC\x82\xC9\x95\xB6\x8E\x9A\x82\xF0\x95\x5C\x8E\xA6\x82\xB5\x82\xE6\x82\xA4\x82\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x2E";  // 文字を表示できるレイヤーが無いのに文字を表示しようとしている.
inline constexpr char kNoButtonLayer[] = "\x83\x7B\x83\x5E\x83\x93\x81\x45\x83\x8C\x83\x43\x83\x84\x81\x5B\x82\xAA\x96\xB3\x82\xA2\x82\xCC\x82\xC9\x83\x7B\x83\x5E\x83\x93\x93\xFC\x97\xCD\x82\xF0\x82\xB5\x82\xE6\x82\xA4\x82\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x2E";  // ボタン・レイヤーが無いのにボタン入力をしようとしている.
inline constexpr char kSubCloseTooMany[] = "\x53\x75\x62\x4C\x6F\x61\x64\x28\x29\x82\xCC\x89\xF1\x90\x94\x82\xF0\x92\xB4\x82\xA6\x82\xC4\x81\x41\x53\x75\x62\x43\x6C\x6F\x73\x65\x28\x29\x82\xF0\x8C\xC4\x82\xF1\x82\xBE\x2E";  // SubLoad()の回数を超えて、SubClose()を呼んだ.

// Text control: the tag and reference scanners' diagnostics, the colour of a
// tag that is no colour, and the default line-breaking sets (characters that
// must not begin a line, and that must not end one).
inline constexpr char kTagUnexpectedEnd[] = "TextControl::DivideTag() \x97\x5C\x8A\xFA\x82\xB9\x82\xCA\x8F\x49\x92\x5B";  // TextControl::DivideTag() 予期せぬ終端
inline constexpr char kTagUnknown[] = "TextControl::DivideTag() \x96\xA2\x92\x6D\x82\xCC\x83\x5E\x83\x4F";  // TextControl::DivideTag() 未知のタグ
inline constexpr char kTagValueNotWanted[] = "TextControl::DivideTag() \x90\xDD\x92\xE8\x92\x6C\x95\x73\x97\x76\x82\xC8\x83\x5E\x83\x4F\x82\xC9\x92\x6C\x82\xF0\x90\xDD\x92\xE8\x82\xB5\x82\xC4\x82\xA2\x82\xE9";  // TextControl::DivideTag() 設定値不要なタグに値を設定している
inline constexpr char kTagBadCall[] = "TextControl::DivideTag() \x95\x73\x90\xB3\x82\xC8\x8C\xC4\x82\xD1\x8F\x6F\x82\xB5";  // TextControl::DivideTag() 不正な呼び出し
inline constexpr char kReferenceUnexpectedEnd[] = "TextControl::SearchEndOfToken() \x97\x5C\x8A\xFA\x82\xB9\x82\xCA\x8F\x49\x92\x5B";  // TextControl::SearchEndOfToken() 予期せぬ終端
inline constexpr char kColorError[] = "\x90\x46\x8E\x77\x92\xE8\x82\xC9\x8C\xEB\x82\xE8\x82\xAA\x82\xA0\x82\xE9\x2E";  // 色指定に誤りがある.
inline constexpr char kLineStartForbidden[] = "\x81\x6A\x81\x78\x81\x76\x81\x42\x81\x41\x81\x48\x81\x49\x81\x40";  // ）』」。、？！　
inline constexpr char kLineEndForbidden[] = "\x81\x69\x81\x75\x81\x77";  // （「『
// Cells: a picture file that cannot be read (after its name), the draw and
// effect modes a cell does not know (the space is the full-width one), a
// cell insertion outside the cells, and a wrong drawing option of an image
// specification.
inline constexpr char kPictureNotFound[] = "\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x2E";  // が見つかりません.
inline constexpr char kUnknownDrawMode[] = "HCell::Draw\x81\x40\x95\x73\x96\xBE\x82\xC8\x95\x60\x89\xE6\x83\x82\x81\x5B\x83\x68";  // HCell::Draw　不明な描画モード
inline constexpr char kUnknownEffectMode[] = "HCell::Draw\x81\x40\x95\x73\x96\xBE\x82\xC8\x8C\xF8\x89\xCA\x83\x82\x81\x5B\x83\x68";  // HCell::Draw　不明な効果モード
inline constexpr char kDrawInsertOutOfRange[] = "HCellControl::DrawInsert() start_index\x82\xAA\x94\xCD\x88\xCD\x8A\x4F";  // HCellControl::DrawInsert() start_indexが範囲外
inline constexpr char kImageOptionError[] = "\x89\xE6\x91\x9C\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x82\xC9\x8C\xEB\x82\xE8\x82\xAA\x82\xA0\x82\xE9\x2E";  // 画像の読み込みオプションに誤りがある.

// The layer manager's overwrite question and its two choices.
inline constexpr char kOverwriteQuestionText[] = "<COL=\"FFFF80\">\x83\x5A\x81\x5B\x83\x75\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";  // <COL="FFFF80">セーブファイルを上書きしますか？
inline constexpr char kYesText[] = "\x82\xCD\x82\xA2";  // はい
inline constexpr char kNoText[] = "\x82\xA2\x82\xA2\x82\xA6";  // いいえ
// Buttons: a hit area from a slot that does not exist, a focus change to a
// number without a button, a button set on a cell outside the cells, with a
// negative number or with a number another cell has, and the ending of the
// message for a definition line naming an undeclared button (the path,
// kValueCountBefore and the key come first).
inline constexpr char kButtonMapSizeBadSlot[] = "HCellControl::ButtonMapSize() \x95\x73\x90\xB3\x82\xC8\x82\x62\x82\x66\x94\xD4\x8D\x86";  // HCellControl::ButtonMapSize() 不正なＣＧ番号
inline constexpr char kButtonMapRegionBadSlot[] = "HCellControl::ButtonMapRegion() \x95\x73\x90\xB3\x82\xC8\x82\x62\x82\x66\x94\xD4\x8D\x86";  // HCellControl::ButtonMapRegion() 不正なＣＧ番号
inline constexpr char kHandleButtonBadNumber[] = "HCellControl::SetHandleButton() \x95\x73\x90\xB3\x82\xC8\x83\x7B\x83\x5E\x83\x93\x94\xD4\x8D\x86";  // HCellControl::SetHandleButton() 不正なボタン番号
inline constexpr char kSetButtonBadCell[] = "HCellControl::SetButton() \x95\x73\x90\xB3\x82\xC8\x95\x60\x89\xE6\x83\x6E\x83\x93\x83\x68\x83\x8B\x94\xD4\x8D\x86";  // HCellControl::SetButton() 不正な描画ハンドル番号
inline constexpr char kSetButtonBadNumber[] = "HCellControl::SetButton() \x95\x73\x90\xB3\x82\xC8\x83\x7B\x83\x5E\x83\x93\x94\xD4\x8D\x86";  // HCellControl::SetButton() 不正なボタン番号
inline constexpr char kSetButtonDuplicate[] = "HCellControl::SetButton() \x8F\x64\x95\xA1\x82\xB5\x82\xBD\x83\x7B\x83\x5E\x83\x93\x94\xD4\x8D\x86\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xA2\x82\xE9";  // HCellControl::SetButton() 重複したボタン番号を指定している
inline constexpr char kBadButtonNumberAfter[] = " \x82\xCC\x83\x7B\x83\x5E\x83\x93\x94\xD4\x8D\x86\x82\xAA\x95\x73\x90\xB3\x2E";  // " のボタン番号が不正."

struct BuiltinText {
  const char* name;  // the constant's name
  const char* sjis;  // the constant
  const char* utf8;  // the text it stands for
};

const std::vector<BuiltinText>& BuiltinTexts();

}  // namespace hestrel

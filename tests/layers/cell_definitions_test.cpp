// Image specifications, the picture keys of definition files and the
// animation-file object.
#include "layers/cell_definitions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/texts.h"
#include "layers/cell_control.h"
#include "layers/han_file.h"
#include "layers/layer_rig.h"
#include "script/script_file.h"

namespace hestrel {
namespace {

using platform::Rect;

// Renders slots as text, so a table row can state everything a specification may change and a
// refused one can be compared with the state before it.
class CellDefinitions : public test_tools::LayerRig {
 protected:
  // What a slot holds, as text.
  static std::string Describe(const HCellControl& c, int32_t index) {
    // The index must name an existing slot, as the pointer is used unchecked. A slot without a
    // surface, such as an effect, prints its fill as 0.
    const HCell& s = *c.Slot(index);
    const HCellDrawState& d = s.defaults;
    char key[64];
    if (!d.color_key) {
      std::snprintf(key, sizeof key, "off");
    } else if (d.key_by_pixel) {
      std::snprintf(key, sizeof key, "px%d,%d", d.key_x, d.key_y);
    } else {
      std::snprintf(key, sizeof key, "rgb%u", d.key_rgb);
    }
    char text[1024];
    std::snprintf(text, sizeof text, "file=%s type=%u key=%s size=%dx%d fill=%08X alpha=%d", s.file_name.c_str(),
                  d.draw_type, key, s.width, s.height, s.surface ? s.surface->GetPixel(0, 0) : 0u,
                  s.per_pixel_alpha);
    return text;
  }
  static std::string Rects(const HCellControl& c) {
    std::string out;
    for (int32_t i = 0; i < c.SlotCount(); ++i) {
      const HCell& s = *c.Slot(i);
      // "{}" stands for a slot that shows its whole picture, which keeps it apart from an explicit
      // rectangle.
      out += s.source_rect ? ShowRect(*s.source_rect) : "{}";
    }
    return out;
  }
  // A script file of the lines, as a table of lines is loaded.
  static void FromLines(HScriptFile& f, const std::vector<const char*>& lines) { f.LoadFromLines(lines, "han"); }
};

// A specification is an optional folder, an optional option between separators, and then a file
// name or a box in angle brackets. The pictures are registered under the joined names, so a
// wrongly joined folder finds no picture and its fill reads 0.
TEST_F(CellDefinitions, ImageSpecifications) {
  AddPicture("data\\pics/tree.bmp", 6, 6, 0x00AA00);
  AddPicture("data\\fire.bmp", 2, 2, 0x0000AA);
  AddPicture("a.bmp", 3, 2, 0x112233);
  AddPicture("d\\a.bmp", 3, 2, 0x445566);
  AddPicture("\x83\x5C:+:a.bmp", 1, 1, 0x778899);
  // The state set up in the loop below, as Describe prints it. A refused specification must leave
  // all of it untouched, the key included.
  const std::string before = "file= type=2 key=px7,7 size=5x5 fill=00000005 alpha=0";
  struct Case {
    const char* spec;
    std::string slot;  // afterwards; before when refused
    bool logged;
  };
  // The draw type stays 2 unless an option names another, while the key is switched off unless the
  // option gives one. Box parts that are left out fall back to 640, 480 and colour 0. In
  // "<190*96:0000FF:150>" the alpha 150 is 0x96, the top byte of the fill; 300 is held at 255, or
  // FF.
  const Case cases[] = {
      {"data\\pics/:@3,4:tree.bmp", "file=data\\pics/tree.bmp type=2 key=px3,4 size=6x6 fill=0000AA00 alpha=0", false},
      {"data\\:+:fire.bmp", "file=data\\fire.bmp type=1 key=off size=2x2 fill=000000AA alpha=0", false},
      {"data\\|-:fire.bmp", "file=data\\fire.bmp type=2 key=off size=2x2 fill=000000AA alpha=0", false},
      // The key colour is kept in the Windows order: ff0080 is 0x8000FF.
      {":& ff 00 80:a.bmp", "file=a.bmp type=2 key=rgb8388863 size=3x2 fill=00112233 alpha=0", false},
      {":&12:a.bmp", "file=a.bmp type=2 key=rgb0 size=3x2 fill=00112233 alpha=0", false},
      {":@ 2:a.bmp", "file=a.bmp type=2 key=px2,0 size=3x2 fill=00112233 alpha=0", false},
      // An empty option is none, with or without a folder.
      {"::a.bmp", "file=a.bmp type=2 key=off size=3x2 fill=00112233 alpha=0", false},
      {"d\\::a.bmp", "file=d\\a.bmp type=2 key=off size=3x2 fill=00445566 alpha=0", false},
      // The trail byte 0x5C of a double-byte character is no folder separator.
      {"\x83\x5C:+:a.bmp", "file=\x83\x5C:+:a.bmp type=2 key=off size=1x1 fill=00778899 alpha=0", false},
      {"<:000000:>", "file= type=2 key=off size=640x480 fill=00000000 alpha=0", false},
      {"<100>", "file= type=2 key=off size=100x480 fill=00000000 alpha=0", false},
      {"<190*96:0000FF:150>", "file= type=2 key=off size=190x96 fill=960000FF alpha=1", false},
      {"pics/<10*10>", "file= type=2 key=off size=10x10 fill=00000000 alpha=0", false},
      {"<10*10:FFF:>", "file= type=2 key=off size=10x10 fill=00000000 alpha=0", false},
      {"<4*4:00FF00:300>", "file= type=2 key=off size=4x4 fill=FF00FF00 alpha=1", false},
      // The white opaque box is white, not the fill colour it stands for.
      {"<4*4:FFFFFF:255>", "file= type=2 key=off size=4x4 fill=FFFFFFFF alpha=1", false},
      // A box with its own alpha takes no key.
      {":@1,1:<4*4:FF0000:9>", "file= type=2 key=off size=4x4 fill=09FF0000 alpha=1", false},
      {":&FF0000:<4*4:FF0000>", "file= type=2 key=rgb255 size=4x4 fill=00FF0000 alpha=0", false},
      {":x:a.bmp", before, true},
      {":+a.bmp", before, true},
      {":", before, true},
      {"<0*10>", before, true},
      {"<16385*1>", before, true},
      {"<0>", before, true},
      // A sign is no digit: the width stays the screen's.
      {"<-3>", "file= type=2 key=off size=640x480 fill=00000000 alpha=0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    platform::ErrorLog::Clear();
    HCellControl control;
    control.AddCgSlots(1, 0);
    // Each case starts from a slot that differs from the defaults in type, key and size, so both
    // "kept" and "reset" can be seen in the result.
    control.CreateCgBox(0, 5, 5, 5, false);
    control.SetCgDrawType(0, 2);
    control.SetCgColorKeyPixel(0, 7, 7);
    control.SetCgColorKeyOn(0, true);
    LoadImageSpec(0, c.spec, control);
    EXPECT_EQ(Describe(control, 0), c.slot);
    EXPECT_EQ(!platform::ErrorLog::History().empty(), c.logged);
  }
  // The last table case logs nothing and the log was cleared before it, so the count of 1 below
  // belongs to the one bad option.
  EXPECT_EQ(Logged(kImageOptionError), 0);
  HCellControl control;
  control.AddCgSlots(1, 0);
  LoadImageSpec(0, ":x:a.bmp", control);
  EXPECT_EQ(Logged(kImageOptionError), 1);
  // No such picture exists, but a slot keeps the name of a file that cannot be read, so file_name
  // tells whether the specification was accepted. 511 characters are the longest name taken.
  LoadImageSpec(0, std::string(511, 'a'), control);
  EXPECT_EQ(control.Slot(0)->file_name, std::string(511, 'a'));
  LoadImageSpec(0, std::string(512, 'b'), control);
  EXPECT_EQ(control.Slot(0)->file_name, std::string(511, 'a')) << "a longer one is refused";
}

// Follows the keys of a definition file from #CGN, which makes the slots, through the loading keys
// to the position and alignment keys. These come first in the text here, yet they find their slots
// already made.
TEST_F(CellDefinitions, PictureKeysFillTheSlots) {
  std::vector<platform::Pixel> sheet(128 * 64);
  // Each pixel holds its own index, y * 128 + x, so a value read back tells exactly which place it
  // came from.
  for (int i = 0; i < 128 * 64; ++i) sheet[i] = static_cast<platform::Pixel>(i);
  AddPicture("sheet.bmp", 128, 64, sheet);
  HScriptFile f;
  FromLines(f, {"#ALN=2,4,11,12", "#POS=5,7,9",  // read after the loading keys, whatever the order
                "#CGN=8", "$CGF=\"sheet.bmp\"",
                "#DIV=0,0,0,0", "#DIV=32,32,4,2",  // one record over two lines
                "#EFC=7,10,20,0,3,255,0,0"});
  HCellControl control;
  ReadCellDefinitions(f, control, 0);
  ASSERT_EQ(control.SlotCount(), 8);
  // The joined #DIV record cuts pieces of 32 x 32 in 4 columns and 2 rows, row by row from slot 0.
  // It fills slot 7 as well, but #EFC is applied later and turns that slot into an effect of 10 x
  // 20.
  EXPECT_EQ(Rects(control),
            "{0,0,32,32}{32,0,64,32}{64,0,96,32}{96,0,128,32}{0,32,32,64}{32,32,64,64}{64,32,96,64}{0,0,10,20}");
  EXPECT_EQ(loads_.size(), 1u) << "the slots of one file share its surface";
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const HCell& s = *control.Slot(i);
    EXPECT_EQ(s.offset_x, i == 5 ? 7 : 0);
    EXPECT_EQ(s.offset_y, i == 5 ? 9 : 0);
    // In #ALN=2,4 the second number is exclusive: slots 2 and 3 are aligned, slot 4 is not.
    EXPECT_EQ(s.align_x, i == 2 || i == 3 ? 11 : 0);
    EXPECT_EQ(s.align_y, i == 2 || i == 3 ? 12 : 0);
  }
  // Pixels of a cut slot are read and written from its source rectangle's corner.
  EXPECT_EQ(control.GetCgPixel(5, 1, 2), static_cast<platform::Pixel>((32 + 2) * 128 + 32 + 1));
  control.SetCgPixel(5, 0, 0, 0xABCDEF);
  // Slot 0 ends at 32, so reading its (32, 32) goes past its rectangle into the shared surface,
  // where slot 5's write is found.
  EXPECT_EQ(control.GetCgPixel(0, 32, 32), 0xABCDEFu);
  // 32 - 40 = -8 lies left of the surface, and reading outside the surface gives 0.
  EXPECT_EQ(control.GetCgPixel(5, -40, 0), 0u);

  // The effect slot: "255,0,0" is red, the colour kept in the Windows order.
  const HCell& effect = *control.Slot(7);
  EXPECT_TRUE(effect.IsEffect());
  EXPECT_EQ(effect.defaults.effect_color, 0x0000FFu);
  EXPECT_EQ(effect.defaults.effect_value, 3);
  UseScreen(40, 40, 0);
  control.AddCells(1, 0);
  control.SetCell(0, 7, 0, 0);
  control.Draw();
  // The last pixel inside the 10 x 20 rectangle is filled, the first one to its right is not.
  EXPECT_EQ(At(9, 19), 0xFF0000u);
  EXPECT_EQ(At(10, 19), 0u);
}

// A record with too few numbers ends the reading of all later keys, not just of its own. What was
// read before it stays.
TEST_F(CellDefinitions, ReadingStopsAtARecordCutShort) {
  AddPicture("a.bmp", 4, 4, 0x123456);
  HScriptFile f;
  // A #RNG record takes six numbers: slot, image and four edges. The first sets slot 0 to
  // {1,1,2,2}; the second has only 1,0,1 and stops the reading.
  FromLines(f, {"#CGN=3", "$CGF=\"a.bmp\"", "#RNG=0,0,1,1,2,2,1,0,1", "#ALL=2,0", "#POS=0,5,5", "#ALN=0,1,3,3"});
  HCellControl control;
  ReadCellDefinitions(f, control, 0);
  EXPECT_EQ(Rects(control), "{1,1,2,2}{}{}");
  EXPECT_EQ(control.Slot(1)->file_name, "");
  EXPECT_EQ(control.Slot(2)->file_name, "") << "#ALL is not read";
  EXPECT_EQ(control.Slot(0)->offset_x, 0) << "#POS is not read";
  EXPECT_EQ(control.Slot(0)->align_x, 0) << "#ALN is not read";
  EXPECT_EQ(platform::ErrorLog::History().size(), 1u);
}

// Unlike a record cut short, a complete record with a bad slot or image is skipped alone, with one
// message, and reading goes on.
TEST_F(CellDefinitions, RecordsNamingMissingSlotsOrImagesAreSkipped) {
  AddPicture("a.bmp", 4, 4, 0x123456);
  HScriptFile f;
  FromLines(f, {"#CGN=4", "$CGF=\"a.bmp\",\"<4*4:FF0000>\"",
                "#DIV=0,0,0,0,1,1,4,4",              // 16 slots of 4
                "#ALL=9,0,0,7,-1,0,1,0,2,1,3,1",    // bad slot, two bad images, then three good
                "#POS=4,1,1", "#ALN=2,9,1,1", "#EFC=-2,1,1,0,0,0,0,0",
                "#CGN=100"});  // a key's later lines add nothing
  HCellControl control;
  ReadCellDefinitions(f, control, 0);
  ASSERT_EQ(control.SlotCount(), 4);
  // #DIV asks for 16 slots where 4 exist and is skipped as a whole, so not even slot 0 gets a
  // piece.
  EXPECT_EQ(control.Slot(0)->file_name, "");
  EXPECT_EQ(control.Slot(1)->file_name, "a.bmp");
  EXPECT_EQ(control.Slot(2)->width, 4);
  EXPECT_NE(control.Slot(2)->surface, control.Slot(3)->surface) << "every box is a surface of its own";
  EXPECT_EQ(control.Slot(2)->align_x, 0);
  // One message for #DIV, three for the bad #ALL records, and one each for #POS, #ALN and #EFC.
  EXPECT_EQ(platform::ErrorLog::History().size(), 7u);

  // Counts are capped.
  HScriptFile big;
  // A count read from a file cannot make the control allocate without limit; it is lowered to
  // kMaxCount.
  FromLines(big, {"#CGN=2000000000"});
  HCellControl many;
  ReadCellDefinitions(big, many, 0);
  EXPECT_EQ(many.SlotCount(), HCellControl::kMaxCount);
}

TEST_F(CellDefinitions, AnimationFileReadsItsPictureKeysAndMakesNoCells) {
  AddPicture("data\\sheet.bmp", 64, 32, 0x204060);
  Put("data/a.han",
      "; two pieces of one sheet, and a box\r\n#CGN=3\r\n$CGF=\"sheet.bmp\",\"<8*8:FFFF00>\"\r\n"
      "#DIV=0,0,0,0,32,32,2,1\r\n#ALL=2,1\r\n#POS=2,100,0\r\n:0\r\n@AEN\r\n");
  HCellControl control;
  HHanFile han(control);
  han.Load("data\\a.han");
  // The file names just "sheet.bmp"; the folder of the animation file is put in front, and both
  // slots cut from the sheet cost one read.
  EXPECT_EQ(loads_, std::vector<std::string>{"data\\sheet.bmp"});
  ASSERT_EQ(control.SlotCount(), 3);
  EXPECT_EQ(control.CellCount(), 0);
  EXPECT_GE(han.Script().FindLabel(":0"), 0);

  EXPECT_EQ(han.CreateCells(3), 0);
  EXPECT_EQ(han.CreateCells(5), 0);
  EXPECT_EQ(control.CellCount(), 3) << "cells are made only into an empty control";
  control.SetCell(0, 1, 0, 0);
  control.SetCell(1, 2, 0, 0);
  UseScreen(200, 40, 0);
  // The whole screen is marked so that each pixel checked below is drawn, whatever the cells
  // themselves marked.
  dirty_.Mark(0, 0, 200, 40);
  control.Draw();
  EXPECT_EQ(At(0, 0), 0x204060u);
  EXPECT_EQ(At(31, 31), 0x204060u);
  // The sheet is 64 wide, but slot 1 is its right half, so nothing is drawn from column 32 on.
  EXPECT_EQ(At(32, 0), 0u);
  EXPECT_EQ(At(100, 0), 0xFFFF00u) << "the box at its #POS offset";

  // Only the extension "han" is read.
  HCellControl other;
  HHanFile wrong(other);
  wrong.Load("data\\a.txt");
  EXPECT_EQ(Logged("HHanFile::Load()"), 1);
  EXPECT_EQ(other.SlotCount(), 0);
}

// Two objects share one control. Each LoadPlainImage adds a slot and a cell, and the object has to
// remember its own, since index 0 belongs to whichever loaded first.
TEST_F(CellDefinitions, PlainImagesUseTheSlotAndCellTheyWereGiven) {
  AddPicture("a.bmp", 5, 3, 0x010203);
  HCellControl control;
  HHanFile first(control), second(control);
  first.LoadPlainImage("<8*4:FF0000>");
  second.LoadPlainImage("a.bmp");
  int32_t w = -1, h = -1;
  // Asked only after both loads, so an object that looked at the latest slot would report 5 x 3
  // here.
  first.GetPlainImageSize(w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  second.GetPlainImageSize(w, h);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(control.CellSlot(0), 0);
  EXPECT_EQ(control.CellSlot(1), 1);
  EXPECT_EQ(control.Slot(0)->width, 8) << "the second picture leaves the first alone";
}

}  // namespace
}  // namespace hestrel

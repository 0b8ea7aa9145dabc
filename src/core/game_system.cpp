#include "core/game_system.h"

#include <memory>
#include <utility>

#include "core/bgm_player.h"
#include "core/ini_file.h"
#include "core/input_state.h"
#include "core/sound_effects.h"
#include "core/texts.h"
#include "core/voice_player.h"
#include "datafile/datafile.h"
#include "datafile/yga.h"
#include "layers/dirty_rects.h"
#include "layers/layer_manager.h"
#include "platform/app/app_startup.h"
#include "platform/app/errlog.h"
#include "platform/audio/asset_reader.h"
#include "platform/audio/mixer_lines.h"
#include "platform/fs/engine_name.h"
#include "platform/fs/host_paths.h"
#include "platform/graphics/screen.h"
#include "platform/graphics/surface.h"
#include "platform/platform.h"
#include "platform/text/sjis.h"
#include "script/interpreter.h"
#include "script/passed_lines.h"
#include "script/script_file.h"
#include "text/font_list.h"
#include "text/msg_history.h"
#include "text/text_draw.h"

namespace hestrel {

HGameSystem* g_system = nullptr;
platform::CDIBPlane32* g_screen_surface = nullptr;
HInputState* g_input = nullptr;
HBgmPlayer* g_bgm = nullptr;
HVoicePlayer* g_voice = nullptr;
HSoundEffects* g_effects = nullptr;
HTextDraw* g_text_draw = nullptr;
HMsgHistory* g_msg_history = nullptr;
HFontList* g_font_list = nullptr;

HGameSystem::HGameSystem() {
  about_text = "\r\nHestrel\r\n";
  SetDefaults();
}

HGameSystem::~HGameSystem() {
  // A run that ended without Shutdown still frees the services it made.
  if (owns_services_) DeleteServices();
}

namespace {

// A service takes the place of the one its owner held (that one is deleted)
// and becomes the engine-wide one.
template <class Service>
void Install(std::unique_ptr<Service>& owner, Service*& global, std::unique_ptr<Service> service) {
  owner = std::move(service);
  global = owner.get();
}

// Deletes a service, then clears its engine-wide pointer.
template <class Service>
void Remove(std::unique_ptr<Service>& owner, Service*& global) {
  if (!owner) return;
  owner.reset();
  global = nullptr;
}

}  // namespace

void HGameSystem::CreateServices() {
  // The dirty-rectangle tracker comes first, since every cell change marks it.
  auto dirtyRects = std::make_unique<HDirtyRects>();
  dirtyRects->Init(screen_width, screen_height);
  Install(dirty_rects_, g_dirty_rects, std::move(dirtyRects));
  Install(layers_, g_layers, std::make_unique<HLayerManager>());
  Install(input_, g_input, std::make_unique<HInputState>());
  Install(text_draw_, g_text_draw, std::make_unique<HTextDraw>());
  Install(bgm_, g_bgm, std::make_unique<HBgmPlayer>());
  Install(voice_, g_voice, std::make_unique<HVoicePlayer>());
  Install(effects_, g_effects, std::make_unique<HSoundEffects>());
  Install(script_, g_script, std::make_unique<ScriptInterpreter>());
  // The script-file reader registers every script with the registry in
  // place when the script loads, so it is installed before any loads.
  Install(passed_lines_, g_passed_lines, std::make_unique<HPassedLine>());
  InstallPassedLineRegistry(g_passed_lines);
  Install(msg_history_, g_msg_history, std::make_unique<HMsgHistory>());
  Install(font_list_, g_font_list, std::make_unique<HFontList>());
  owns_services_ = true;
}

void HGameSystem::DeleteServices() {
  // The layer manager goes first; the frame-rate timers are taken down after
  // every service and the command signature table, and the dirty-rectangle
  // tracker last of all, since removing the layers' cells marks it.
  Remove(layers_, g_layers);
  Remove(input_, g_input);
  Remove(text_draw_, g_text_draw);
  Remove(bgm_, g_bgm);
  Remove(voice_, g_voice);
  Remove(effects_, g_effects);
  Remove(script_, g_script);
  if (passed_lines_ && CurrentPassedLineRegistry() == passed_lines_.get())
    InstallPassedLineRegistry(nullptr);
  Remove(passed_lines_, g_passed_lines);
  Remove(msg_history_, g_msg_history);
  Remove(font_list_, g_font_list);
  command_signatures.Clear();
  frame_rate.Teardown();
  Remove(dirty_rects_, g_dirty_rects);
  owns_services_ = false;
}

void HGameSystem::ReplaceLayerManager(std::unique_ptr<HLayerManager> layers) {
  Install(layers_, g_layers, std::move(layers));
}

void HGameSystem::SetDefaults() {
  start_script.clear();
  variable_script.clear();
  cursor_file.clear();
  home_page.clear();
  menu_definition.clear();
  plugin_path.clear();
  settings_path.clear();
  game_variable_path.clear();
  passed_path.clear();
  game_definition_path.clear();
  caption = kDefaultCaption;
  text_layout_value = 1;
  current_font_face = kFaceGothic;
  default_font_face.clear();
  font_is_default = 1;
  letter_speed_index = 0;
  skip_read_text = false;
  cd_drive.clear();
  help_path.clear();
  help_kind = kHelpNone;
  shown_skip_mark = skipping_now = fast_forward = false;
  rewind_request = message_skip_request = false;
  quit_flag = false;
  full_screen_shown = false;
  BlockGameMode = 0;
  ScriptWaitCounter = 0;
  choice_value = 0;
  BlockGameResult = 0;
  decision_x = decision_y = 0;
  waiting_layer_kind = -1;
  pending_switch = 0;
  pending_script.clear();
  save_memo.clear();
  cursor_hot_x = cursor_hot_y = 1;
  default_screen_mode = 0;
  pending_menu_command = 0;
  slot_label_formats = {kSlotLabelFormat, kSlotLabelEmpty};
  save_chooser_texts = {"<ALIGN=center><O><I>Select Save File.", "", ""};
  load_chooser_texts = {"<ALIGN=center><O><I>Select Load File.", "", "<COL=\"FFDEAD\">"};
}

void HGameSystem::TakeProgramNames() {
  const std::string program = platform::AppStartup::ProgramPath();
  const platform::EngineName path(program);
  program_folder = path.Folder();
  const std::string_view file = path.LastComponent();
  // The name up to and including the dot of its extension.
  name_with_dot = file.substr(0, file.size() - path.Extension().size());
  if (!path.HasExtension()) name_with_dot += '.';
  name = name_with_dot.substr(0, name_with_dot.size() - 1);
  CDataFile::SetCurrentDir(program_folder);
}

std::array<std::string, 2> HGameSystem::GameDefinitionPlaces() const {
  return {name_with_dot + "HSK", name + "/Game.HSK"};
}

void HGameSystem::Startup() {
  TakeProgramNames();
  platform::CDIBPlane32::SetLoader(LoadPictureFile);
  // Sounds, music and CD tracks are read through the data files as well.
  platform::SetAssetReader([](const std::string& name, std::vector<uint8_t>& out) {
    CDataFile file;
    return file.ReadToVector(name, out) == 0;
  });

  LoadGameDefinition();
  menu.Load(menu_definition);

  // The reader plug-in is recorded when present but never loaded: no native
  // code from a game folder runs, and Ogg is decoded by the player itself.
  plugin_path = program_folder + "Ogg_Plug.dll";
  if (!platform::fs::IsRegularFile(plugin_path)) plugin_path.clear();

  settings_path = GetWritablePath(name_with_dot + "INI");
  // The player's mixer settings are kept beside the settings file.
  platform::CAudioMixer::SetStateFile(GetWritablePath(name_with_dot + "MIX"));
  if (menu.HasSkipItem()) passed_path = GetWritablePath(name_with_dot + "SPL");

  frame_rate.Init();
}

void HGameSystem::LoadGameDefinition() {
  constexpr FixedPoint kOne = 100000000;
  const std::array<std::string, 2> places = GameDefinitionPlaces();
  game_definition_path = FileExists(places[0]) ? places[0] : places[1];
  HScriptFile def;
  if (!def.Load(game_definition_path)) return;

  def.GetString("$GSS", start_script, "");
  def.GetString("$GMF", menu_definition, "");
  def.GetString("$GSG", variable_script, "");
  def.GetString("$GCS", cursor_file, "");
  def.GetString("$GCP", caption, kDefaultCaption);
  def.GetString("$GOU", home_page, "");
  def.GetNumber("#GFS", default_screen_mode, 0);
  FixedPoint font = 0;
  def.GetNumber("#GDF", font, 0);
  // Three faces exist; any other index is taken as the first.
  static const char* const kFaces[] = {kFaceGothic, kFaceMincho, ""};
  int64_t face = font / kOne;
  if (face < 0 || face > 2) face = 0;
  default_font_face = current_font_face = kFaces[face];
  FixedPoint layout = kOne;
  def.GetNumber("#GTA", layout, kOne);
  text_layout_value = static_cast<int32_t>(layout / kOne);

  std::vector<std::string> about;
  std::string text;
  def.SelectKey("$GAB");
  while (def.NextString(text, "")) about.push_back(text);
  if (!about.empty()) {
    about_text = "\r\n";
    for (const std::string& a : about) about_text += a + "\r\n";
  }
  def.SelectKey("$GFT");
  while (def.NextString(text, "")) image_font_files.push_back(text);

  // Keys with a fixed number of values: absent keeps the defaults, a wrong
  // count ends the reading there (the reader has logged it).
  FixedPoint size[2] = {0, 0};
  def.SelectKey("#GWS");
  int32_t r = def.ReadNumbers(size);
  if (r < 0) return;
  if (r == 0) {
    const int64_t w = size[0] / kOne, h = size[1] / kOne;
    if (w <= 0 || h <= 0 || w > kMaxScreenSide || h > kMaxScreenSide) {
      // A screen the window, the surfaces and the dirty-rectangle grid can
      // not be made for.
      platform::ErrorLog::Out("HGameSystem::LoadGameDefinition #GWS");
    } else {
      screen_width = static_cast<int32_t>(w);
      screen_height = static_cast<int32_t>(h);
    }
  }
  std::array<std::string, 2> labels;
  def.SelectKey("$GSI");
  r = def.ReadStrings(labels);
  if (r < 0) return;
  if (r == 0) slot_label_formats = labels;
  std::array<std::string, 3> chooser;
  def.SelectKey("$GSD");
  r = def.ReadStrings(chooser);
  if (r < 0) return;
  if (r == 0) save_chooser_texts = chooser;
  def.SelectKey("$GLD");
  r = def.ReadStrings(chooser);
  if (r < 0) return;
  if (r == 0) load_chooser_texts = chooser;
}

void HGameSystem::Init(platform::CDIBDraw* screenArg, platform::CDIBPlane32* cursorImage,
                       platform::CDIBPlane32* blankImage, platform::WindowHandle mainWindow) {
  screen = screenArg;
  cursor_image = cursorImage;
  blank_image = blankImage;
  main_window = mainWindow;
  if (blank_image) {
    blank_image->CreateAndClear(1, 1);
    blank_image->SetColorKeyPos(0, 0);
  }
  random.Seed(platform::Clock().TickCount());

  CreateServices();

  BuildCommandSignatureTable();
  // The marks of the last run come back before the start script registers.
  g_passed_lines->Load(passed_path);
  g_script->SubLoad(start_script);

  // A help file of the Windows help viewer cannot be shown here, so the
  // search goes on to the kinds the desktop can open; the kinds keep their
  // numbers.
  static const char* const kHelpExtensions[] = {"HLP", "HTML", "HTM", "TXT"};
  help_kind = kHelpNone;
  help_path.clear();
  for (int kind = kHelpHtml; kind < 4; ++kind) {
    const std::string path = program_folder + name_with_dot + kHelpExtensions[kind];
    if (platform::fs::Exists(path)) {
      help_path = path;
      help_kind = kind;
      break;
    }
  }

  ReadSettings();
  UpdateMenuChecks(true);
  EnableHelpMenuItems(help_kind != kHelpNone, !home_page.empty());
}

void HGameSystem::ReadSettings() {
  constexpr FixedPoint kOne = 100000000;
  FixedPoint screenMode = default_screen_mode;
  HIniFile::ReadNumber(settings_path, "System.ScreenMode", screenMode);
  HIniFile::ReadString(settings_path, "System.TextFont", current_font_face);
  FixedPoint isDefault = kOne, textMode = 2 * kOne, passedSkip = 0;
  HIniFile::ReadNumber(settings_path, "System.TextFontIsDefault", isDefault);
  HIniFile::ReadNumber(settings_path, "System.TextMode", textMode);
  HIniFile::ReadNumber(settings_path, "System.PassedSkip", passedSkip);
  std::string drive;
  if (HIniFile::ReadString(settings_path, "System.CDDrive", drive)) {
    // Only what the drive dialog writes, one drive letter; anything else in a
    // hand-edited file means the default device.
    const bool letter = drive.size() == 1 && ((drive[0] >= 'a' && drive[0] <= 'z') ||
                                              (drive[0] >= 'A' && drive[0] <= 'Z'));
    cd_drive = letter ? std::string(1, static_cast<char>(drive[0] | 0x20)) : std::string();
  }
  font_is_default = static_cast<int32_t>(isDefault / kOne);
  // The letter-speed table has 15 entries; a hand-edited value stays inside it.
  const int64_t mode = textMode / kOne;
  letter_speed_index = static_cast<int32_t>(mode < 0 ? 0 : mode >= kLetterSpeedCount ? kLetterSpeedCount - 1 : mode);
  skip_read_text = passedSkip / kOne != 0;
  if (screenMode / kOne != 0) requested_full_screen = true;
}

void HGameSystem::WriteSettings() {
  constexpr FixedPoint kOne = 100000000;
  const bool full = screen ? screen->IsFullScreen() : current_full_screen;
  HIniFile::WriteNumber(settings_path, "System.ScreenMode", full ? kOne : 0);
  HIniFile::WriteStringOrRemove(settings_path, "System.CDDrive", cd_drive, "");
  HIniFile::WriteStringOrRemove(settings_path, "System.TextFont", current_font_face, default_font_face);
  HIniFile::WriteNumberOrRemove(settings_path, "System.TextFontIsDefault", font_is_default * kOne, kOne);
  HIniFile::WriteNumberOrRemove(settings_path, "System.TextMode", letter_speed_index * kOne, 2 * kOne);
  HIniFile::WriteNumberOrRemove(settings_path, "System.PassedSkip", skip_read_text ? kOne : 0, 0);
}

bool HGameSystem::IsActive() {
  const bool canDraw = !g_layers || g_layers->CanDraw();
  if (canDraw) frame_rate.Sample();
  return canDraw;
}

bool HGameSystem::Update() {
  if (screen) g_screen_surface = screen->GetSecondary();
  // The sound players end their fades and waits before input is polled.
  if (g_bgm) g_bgm->Update();
  if (g_voice) g_voice->Update();
  if (g_effects) g_effects->Update();
  const bool escHeld = g_input && g_input->Poll();
  if (escHeld || quit_flag) return false;

  const bool decide = g_input && g_input->IsDecidePushed();
  const bool cancel = g_input && g_input->IsCancelPushed();
  // The script switch armed by @CIT is taken at a decide or cancel press
  // while the scene is idle; the script does not step in that frame. Every
  // wait of the old script ends with it, so that none of them can later end
  // a wait of the new one.
  if (pending_switch != 0 && (!g_layers || g_layers->GetSceneState() == 0) && (decide || cancel)) {
    if (g_script) {
      g_script->ReplaceFile(pending_script);
      g_script->ClearWaits();
    }
    restarted = true;
    if (g_layers) g_layers->UnloadAll();
    if (g_bgm) {
      g_bgm->Stop();
      g_bgm->ClearWaits();
    }
    if (g_voice) {
      g_voice->Stop();
      g_voice->ClearWaits();
    }
    if (g_effects) g_effects->StopAll();
    if (ScriptWaitCounter != 0) ReleaseScript();
    pending_switch = 0;
    return true;
  }
  restarted = false;
  if (fast_forward && decide) fast_forward = false;
  if (skipping_now && decide) {
    skip_read_text = false;
    skipping_now = false;
  }

  // A menu command given while the block game runs is dropped.
  if (BlockGameMode == 0) {
    switch (pending_menu_command) {
      case kMenuHide:
        if (g_layers) g_layers->HideLayersUntilClick();
        break;
      default:  // the save and load menus and slots come with the save slots
        break;
    }
  }
  pending_menu_command = kMenuNone;
  UpdateMenuChecks(false);

  if (BlockGameMode > 0) return true;
  return g_script ? g_script->Step() : true;
}

void HGameSystem::Draw() {
  // The layer manager draws and presents what changed.
  if (g_layers) g_layers->Draw();
  frame_rate.WaitFrame();
}

bool HGameSystem::Idle() {
  const bool result = Update();
  if (g_layers) g_layers->RefreshIdle();
  frame_rate.WaitFrame();
  return result;
}

void HGameSystem::HoldScript() {
  ++ScriptWaitCounter;
  if (g_script) g_script->Wait().running = 0;
}

void HGameSystem::ReleaseScript() {
  --ScriptWaitCounter;
  if (ScriptWaitCounter <= 0) {
    ScriptWaitCounter = 0;
    if (g_script) g_script->Wait().running = 1;
  }
}

void HGameSystem::Shutdown() {
  if (g_passed_lines) g_passed_lines->Save(passed_path);
  WriteSettings();
  DeleteServices();
}

void HGameSystem::BuildCommandSignatureTable() { command_signatures.Build(); }

}  // namespace hestrel

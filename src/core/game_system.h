// The engine object: one instance for the whole run. It holds the program's
// folder and names, the game definition values, the player's settings, the
// menu state, the state the script shares with the block game and the cell
// controls, the busy count that holds the script, the frame-rate controller
// and the random-number generator, and runs the per-frame update and draw.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/frame_rate_control.h"
#include "core/menu_bar.h"
#include "platform/app/app_frame.h"
#include "platform/base/random.h"
#include "script/command_table.h"

namespace hestrel {

namespace platform {
class CDIBDraw;
class CDIBPlane32;
}  // namespace platform

class HDirtyRects;
class HLayerManager;
class HInputState;
class HBgmPlayer;
class HVoicePlayer;
class HSoundEffects;
class ScriptInterpreter;
class HTextDraw;
class HMsgHistory;
class HFontList;
class HPassedLine;

class HGameSystem {
 public:
  static constexpr int kLetterSpeedCount = 15;
  // The largest screen side a game definition may ask for.
  static constexpr int64_t kMaxScreenSide = 8192;
  static constexpr std::array<int32_t, kLetterSpeedCount> kLetterSpeeds = {
      0, 16, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024};

  // Help file kinds, by the extension found.
  enum HelpKind { kHelpNone = -1, kHelpHlp = 0, kHelpHtml = 1, kHelpHtm = 2, kHelpTxt = 3 };

  HGameSystem();
  ~HGameSystem();
  HGameSystem(const HGameSystem&) = delete;
  HGameSystem& operator=(const HGameSystem&) = delete;

  void SetDefaults();
  // Before the window exists: program folder and names, the base directory of
  // data files, frame pacing.
  void Startup();
  // The first step of Startup alone: the program folder and names from the
  // program path, and the data files' base directory there. Reads and writes
  // no file.
  void TakeProgramNames();
  // Where the game definition file is looked for, in this order: the
  // program's own name with HSK, then Game.HSK in a folder named like the
  // program (relative to the program folder).
  std::array<std::string, 2> GameDefinitionPlaces() const;
  // Reads the game definition file into the engine; a missing one leaves
  // every default.
  void LoadGameDefinition();
  void Init(platform::CDIBDraw* screen, platform::CDIBPlane32* cursorImage,
            platform::CDIBPlane32* blankImage, platform::WindowHandle mainWindow);
  bool IsActive();
  bool Update();
  void Draw();
  bool Idle();
  void HoldScript();
  void ReleaseScript();
  // Take the software cursor off the screen surface and put it back, around
  // the layer manager's captures. No game cursor is drawn yet ("$GCS" is
  // not read), so there is nothing to take off.
  void HideCursorImage() {}
  void ShowCursorImage() {}
  void Shutdown();
  // The argument signatures of the script commands, built once at
  // initialisation and emptied at shutdown.
  void BuildCommandSignatureTable();
  // Puts another layer manager in place of the one Init made (the old one is
  // deleted) and publishes it as the engine-wide layer manager.
  void ReplaceLayerManager(std::unique_ptr<HLayerManager> layers);

  // Where the program's own files live: beside the program when that folder
  // takes the file, else in the HSK folder of the per-user folder. Both give
  // a full path, or an empty one when there is none.
  std::string GetWritablePath(const std::string& name) const;
  std::string GetReadablePath(const std::string& name) const;
  // The data files have name, on disk or in a folder archive.
  static bool FileExists(const std::string& name);

  // The "System." settings: read by Init, written by Shutdown.
  void ReadSettings();
  void WriteSettings();

  // Menu commands: the window menu, the script's menu functions and the
  // message window reach the engine through these. The pending menu command
  // is carried out by the next Update.
  enum PendingMenuCommand { kMenuNone = 0, kMenuLoad = 1, kMenuSave = 2, kMenuHide = 3,
                            kMenuQuickLoad = 4, kMenuQuickSave = 5 };
  void RequestLoadMenu() { pending_menu_command = kMenuLoad; }
  void RequestSaveMenu() { pending_menu_command = kMenuSave; }
  void RequestHideWindows() { pending_menu_command = kMenuHide; }
  void RequestQuickLoad() { pending_menu_command = kMenuQuickLoad; }
  void RequestQuickSave() { pending_menu_command = kMenuQuickSave; }
  // The other mode than the one in force.
  void ToggleScreenMode() { requested_full_screen = !current_full_screen; }
  // Ends the program at the next Update, without a question.
  void RequestQuit() { quit_flag = true; }
  void TogglePassedSkip();
  void RequestFastForward() { fast_forward = true; }
  void RequestRewind() { rewind_request = true; }
  void RequestMessageSkip() { message_skip_request = true; }
  // The check mark of the skip-read-text item follows skip_read_text: set
  // when forced or when it differs from the mark shown.
  void UpdateMenuChecks(bool forced);
  // Greys the help item without a help file and the home-page item without
  // an address that may be opened.
  void EnableHelpMenuItems(bool helpFound, bool homePageSet);
  void OpenHelp();
  void OpenHomepage();
  // The system-version box of the help menu.
  void ShowSystemVersion();
  // The requests that the window menu and the script's menu functions share,
  // by item number (command id - 50000): load and save menus, quick load and
  // save, the screen mode, hiding the windows, skip-read-text, fast-forward,
  // help and home page. False for any other number; quitting, rewind,
  // message skip and the dialogs are the callers' own.
  bool RunMenuFunction(int32_t number);

  // Fields, in the engine's order (strings are Shift-JIS).
  int32_t BlockGameMode = 0;
  std::string StageFolder;
  int32_t choice_value = 0;
  std::vector<int32_t> on_buttons;
  int32_t BlockGameResult = 0;
  int32_t decision_x = 0, decision_y = 0;
  int32_t waiting_layer_kind = -1;
  int32_t pending_switch = 0;
  std::string pending_script;
  std::string save_memo;
  std::string cursor_file;
  std::string caption;
  int32_t screen_width = 640, screen_height = 480;
  std::string about_text;
  int32_t text_layout_value = 1;
  std::string default_font_face;
  std::string current_font_face;
  int32_t font_is_default = 1;
  int32_t letter_speed_index = 0;
  bool skip_read_text = false;
  std::string cd_drive;
  std::string program_folder;  // with its trailing separator
  std::string name_with_dot;
  std::string name;
  std::string help_path;
  int32_t help_kind = kHelpNone;
  std::string settings_path, game_variable_path, passed_path, game_definition_path;
  std::string start_script, variable_script, home_page, menu_definition;
  std::string plugin_path;
  std::array<std::string, 2> slot_label_formats;
  std::array<std::string, 3> save_chooser_texts, load_chooser_texts;
  HFrameRateControl frame_rate;
  platform::CMT19937 random;
  bool shown_skip_mark = false;
  bool skipping_now = false;
  bool fast_forward = false;
  int32_t cursor_hot_x = 1, cursor_hot_y = 1;
  int32_t last_chosen_button = 0;
  int32_t pending_menu_command = 0;
  bool rewind_request = false, message_skip_request = false;
  bool quit_flag = false;
  bool full_screen_shown = false;
  int64_t default_screen_mode = 0;  // fixed point
  bool requested_full_screen = false, current_full_screen = false;
  int32_t ScriptWaitCounter = 0;
  platform::CDIBDraw* screen = nullptr;
  platform::CDIBPlane32* cursor_image = nullptr;
  platform::CDIBPlane32* blank_image = nullptr;
  platform::WindowHandle main_window = nullptr;
  std::vector<std::string> image_font_files;
  bool restarted = false;
  CommandSignatureTable command_signatures;
  HMenuBar menu;

 private:
  // Makes the engine-wide services in their order of creation and publishes
  // each in its engine-wide pointer.
  void CreateServices();
  // Deletes the services in their order of deletion, which is not the
  // reverse of creation, clears their pointers, and takes down what goes
  // with them.
  void DeleteServices();

  // The engine-wide services, owned here and reached by other code through
  // the engine-wide pointers. Nothing relies on the order of these members:
  // DeleteServices resets each one explicitly.
  std::unique_ptr<HDirtyRects> dirty_rects_;
  std::unique_ptr<HLayerManager> layers_;
  std::unique_ptr<HInputState> input_;
  std::unique_ptr<HTextDraw> text_draw_;
  std::unique_ptr<HBgmPlayer> bgm_;
  std::unique_ptr<HVoicePlayer> voice_;
  std::unique_ptr<HSoundEffects> effects_;
  std::unique_ptr<ScriptInterpreter> script_;
  std::unique_ptr<HPassedLine> passed_lines_;
  std::unique_ptr<HMsgHistory> msg_history_;
  std::unique_ptr<HFontList> font_list_;
  bool owns_services_ = false;
};

// The one engine object, and the engine-wide screen surface (the screen's
// drawing surface, republished every frame and after a display switch).
extern HGameSystem* g_system;
extern platform::CDIBPlane32* g_screen_surface;
// Engine-wide services, created by HGameSystem::Init and deleted by Shutdown;
// null outside that time. The layer manager, the script interpreter and the
// already-read-line registry are declared beside their classes.
extern HInputState* g_input;
extern HBgmPlayer* g_bgm;
extern HVoicePlayer* g_voice;
extern HSoundEffects* g_effects;
extern HTextDraw* g_text_draw;
extern HMsgHistory* g_msg_history;
extern HFontList* g_font_list;

}  // namespace hestrel

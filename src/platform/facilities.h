// The OS facilities the kit reaches through a backend. Each is one interface;
// a backend (SDL or headless) supplies the whole set as a bundle. The kit's
// facades (screen, sound, input, menus, dialogs) are built on these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hestrel::platform {

// A message from the window to the application.
struct WindowMessage {
  enum Kind {
    kClose,    // the close box, the system menu or a quit request from the desktop
    kSize,     // wParam: 0 restored, 1 minimised, 2 maximised
    kCommand,  // wParam: the command id in the low 16 bits
    kQuit,     // ends the program like CAppWindowBase::Close, without the close query
    kOther,
  };
  Kind kind = kOther;
  uint32_t wParam = 0;
  int64_t lParam = 0;
};

constexpr uint32_t kSizeRestored = 0;
constexpr uint32_t kSizeMinimised = 1;
constexpr uint32_t kSizeMaximised = 2;

// The game window: creation, events, presentation of 32-bit pixels and the
// switch between window and full screen. The drawing area is exactly the
// size asked for; in full screen the picture is scaled to fit, aspect kept.
class IWindow {
 public:
  virtual ~IWindow() = default;
  // Caption is Shift-JIS. Returns false when the window cannot be made.
  virtual bool Create(const std::string& sjisCaption, int width, int height) = 0;
  virtual void Destroy() = 0;
  virtual bool Exists() const = 0;
  // Appends the messages that are waiting; never blocks.
  virtual void PollMessages(std::vector<WindowMessage>& out) = 0;
  // Blocks while the window is minimised, appending what arrives meanwhile;
  // returns at once when it is not minimised.
  virtual void WaitWhileMinimised(std::vector<WindowMessage>& out) = 0;
  virtual bool IsMinimised() const = 0;
  // Ends a frame: the area (x, y, w, h) of a width x height picture of
  // 0xAARRGGBB pixels (pitch = width) changed since the last present and is
  // shown. An empty area (w or h of 0 or less) says nothing changed: the
  // window keeps the picture it has and draws again only when something of
  // its own (the menu bar, a resize, an expose) changed.
  virtual void Present(const uint32_t* pixels, int width, int height, int x, int y, int w,
                       int h) = 0;
  // Switches mode; returns whether the mode asked for is now in force.
  virtual bool SetFullScreen(bool on) = 0;
  virtual bool IsFullScreen() const = 0;
  // Restores the window and brings it to the front.
  virtual void Raise() = 0;
};

// The window's menu bar: top-level entries (pop-up menus or plain commands)
// and the items of the pop-ups (commands or separators). Texts are Shift-JIS;
// "&X" marks X as the mnemonic and "&&" shows one "&". A new bar holds one
// placeholder command, kPlaceholderId, as the program's own menu does; the
// engine builds its menu around it and then removes it. platform/app/menu_model.h
// keeps the whole tree for the backends.
class IMenuBar {
 public:
  static constexpr int kPlaceholderId = 50099;

  virtual ~IMenuBar() = default;
  // Inserts a pop-up before the top-level entry at position (at the end when
  // past it) and returns a handle for adding items to it.
  virtual int InsertPopup(int position, const std::string& sjisText) = 0;
  virtual void AppendItem(int popup, int id, const std::string& sjisText) = 0;
  virtual void AppendSeparator(int popup) = 0;
  // Inserts a plain command into the bar itself.
  virtual void InsertBarCommand(int position, int id, const std::string& sjisText) = 0;
  // Removes every command with the id, from the bar and from the pop-ups.
  virtual void RemoveItem(int id) = 0;
  // Removes the placeholder the new bar started with, and nothing else: a
  // command of the game's own that carries the same id stays.
  virtual void RemovePlaceholder() = 0;
  // Check mark and greying of every command with the id; unknown ids do
  // nothing.
  virtual void Check(int id, bool on) = 0;
  virtual void Enable(int id, bool on) = 0;
  // Shows the bar as it is now.
  virtual void Redraw() = 0;
  // In full screen: true while the player has called the bar up (the
  // pointer at the top edge or a pop-up open); frames then take the idle
  // path. Always false in a window.
  virtual bool IsWanted() const = 0;
};

// Runs modal settings dialogs. The dialog logic lives in the engine; the host
// only shows controls and reports what the player did. Not implemented yet:
// the window menu's settings dialogs fill it.
class IDialogHost {
 public:
  virtual ~IDialogHost() = default;
};

// Raw input: keyboard scan codes (DirectInput numbering), mouse and joystick.
class IInputSource {
 public:
  virtual ~IInputSource() = default;
  virtual bool IsKeyDown(int scanCode) const = 0;
  // True when a key-down event for the code arrived since the last call.
  virtual bool TakeKeyPress(int scanCode) = 0;
  virtual void MousePosition(int& x, int& y) const = 0;
  virtual void WarpMouse(int x, int y) = 0;
  virtual bool IsMouseDown(int button) const = 0;
  virtual bool TakeMousePress(int button) = 0;
  virtual bool IsJoystickDown(int code) const = 0;
};

class AudioMixer;

// The audio output: plays the kit's mixer (platform/audio/software_mixer.h), which the
// device owns and shares with the sound objects that play through it.
class IAudioDevice {
 public:
  virtual ~IAudioDevice() = default;
  virtual std::shared_ptr<AudioMixer> Mixer() = 0;
};

// Opens documents and addresses with the desktop's handler.
class IShell {
 public:
  virtual ~IShell() = default;
  // hostTarget is a host path or a URL. Returns false when nothing could start.
  virtual bool Open(const std::string& hostTarget) = 0;
};

// One running copy per game.
class IInstanceGuard {
 public:
  virtual ~IInstanceGuard() = default;
  // Takes the guard for the key; false when another copy holds it, in which
  // case that copy has been asked to come to the front.
  virtual bool Acquire(const std::string& key) = 0;
  virtual void Release() = 0;
  // True once after another start asked this copy to come to the front.
  virtual bool TakeRaiseRequest() = 0;
};

// Glyph rendering for the kit's text object (platform/text/textfont.h).
//
// A glyph is drawn into its cell: as wide as its advance and as high as the
// size, with ppem = size, the baseline at a fixed row and whatever of the
// outline lies outside the cell cut off. Sizes of 0 or less, and sizes above
// kMaxGlyphSize, give no glyph.
constexpr int kMaxGlyphSize = 2048;

struct GlyphRequest {
  std::string sjisFace;  // "" is the default face
  uint32_t codePoint = 0;
  int size = 0;          // pixels
  int weight = 400;      // below 600 regular, 600 and up bold
  bool italic = false;
  bool monochrome = false;  // full or empty coverage only, no smoothing
};

// What measuring needs: no pixels are made for it.
struct GlyphMetrics {
  int advance = 0;   // whole pixels
  int baseline = 0;  // row of the baseline from the top of the cell
};

struct GlyphBitmap {
  int width = 0;       // advance box width in pixels
  int height = 0;      // = size
  int baseline = 0;    // as in GlyphMetrics
  std::vector<uint8_t> coverage;  // width * height, rows top-down, 0..255
};

// Not implemented yet: the glyph renderer's FreeType rasteriser fills it.
class IFontRasterizer {
 public:
  virtual ~IFontRasterizer() = default;
  // False (out empty) when there is no glyph for the request.
  virtual bool Render(const GlyphRequest& request, GlyphBitmap& out) = 0;
  // The advance and baseline Render would give, without drawing.
  virtual bool Measure(const GlyphRequest& request, GlyphMetrics& out) = 0;
};

// Not implemented yet: the font dialog of the settings dialogs fills it.
class IFontCatalog {
 public:
  virtual ~IFontCatalog() = default;
  // Family names in Shift-JIS, as a font chooser lists them.
  virtual std::vector<std::string> Families() = 0;
};

}  // namespace hestrel::platform

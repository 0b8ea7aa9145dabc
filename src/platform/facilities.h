// The OS facilities the kit reaches through a backend. Each is one interface;
// a backend (SDL or headless) supplies the whole set as a bundle. The kit's
// facades (screen, sound, input, menus, dialogs) are built on these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hestrel::platform {

// A message from the window to the application.
struct WindowMessage {
  enum Kind { kSize, kCommand, kClose, kOther };
  Kind kind = kOther;
  uint32_t wParam = 0;
  int64_t lParam = 0;
};

// The window: creation, events, presentation of 32-bit pixels, full screen.
class IWindow {
 public:
  virtual ~IWindow() = default;
  // Caption is Shift-JIS. Returns false when the window cannot be made.
  virtual bool Create(const std::string& sjisCaption, int width, int height) = 0;
  virtual void Destroy() = 0;
  // Collects waiting events; false once the window is gone.
  virtual bool PollMessages(std::vector<WindowMessage>& out) = 0;
  // Shows the given area (all when w or h is 0) of a width x height image of
  // 0xAARRGGBB pixels, pitch = width.
  virtual void Present(const uint32_t* pixels, int width, int height, int x, int y, int w,
                       int h) = 0;
  virtual bool SetFullScreen(bool on) = 0;
  virtual bool IsFullScreen() const = 0;
  virtual bool IsMinimised() const = 0;
  virtual void Raise() = 0;
};

// The window's menu bar. Texts are Shift-JIS with "&" mnemonics.
class IMenuBar {
 public:
  virtual ~IMenuBar() = default;
  virtual int AddPopup(const std::string& sjisText) = 0;  // returns the pop-up's index
  virtual void AddItem(int popup, int id, const std::string& sjisText) = 0;
  virtual void AddSeparator(int popup) = 0;
  virtual void AddBarCommand(int id, const std::string& sjisText) = 0;
  virtual void RemoveItem(int id) = 0;
  virtual void Check(int id, bool on) = 0;
  virtual void Enable(int id, bool on) = 0;
};

// Runs modal settings dialogs. The dialog logic lives in the engine; the host
// only shows controls and reports what the player did.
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

// The audio output: pulls interleaved stereo 16-bit frames from a render callback.
class IAudioDevice {
 public:
  virtual ~IAudioDevice() = default;
  virtual int SampleRate() const = 0;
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

// Glyph rendering for the kit's text object.
struct GlyphRequest {
  std::string sjisFace;
  uint32_t codePoint = 0;
  int size = 0;
  int weight = 400;
  bool italic = false;
  bool monochrome = false;
};

struct GlyphBitmap {
  int width = 0;       // advance box width in pixels
  int height = 0;      // = size
  std::vector<uint8_t> coverage;  // width * height, 0..255
};

class IFontRasterizer {
 public:
  virtual ~IFontRasterizer() = default;
  virtual bool Render(const GlyphRequest& request, GlyphBitmap& out) = 0;
};

class IFontCatalog {
 public:
  virtual ~IFontCatalog() = default;
  // Family names in Shift-JIS, as a font chooser lists them.
  virtual std::vector<std::string> Families() = 0;
};

}  // namespace hestrel::platform

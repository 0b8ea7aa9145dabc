// The application frame: one application whose window and main function run
// on the calling thread, a message pump called once per frame, window-message
// hooks and the close query.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/facilities.h"

namespace hestrel::platform {

using WindowHandle = IWindow*;

struct WindowOptions {
  std::string caption;    // Shift-JIS
  std::string className;
  int32_t width = 640;
  int32_t height = 480;
  uint32_t style = 0;
};

class WindowMessageHook {
 public:
  virtual ~WindowMessageHook() = default;
  // 0: not consumed (every hook and the default processing still see it).
  virtual int32_t OnMessage(WindowHandle window, const WindowMessage& message) = 0;
};

class CAppWindowBase {
 public:
  CAppWindowBase();
  virtual ~CAppWindowBase();
  CAppWindowBase(const CAppWindowBase&) = delete;
  CAppWindowBase& operator=(const CAppWindowBase&) = delete;

  // In order: before-creation hook, window options, window creation, after
  // creation (non-zero stops), registration for this thread, Main, the exit
  // hook, window destruction. Main is not called when creation fails.
  int Run();
  // Dispatches every waiting message and runs the idle tasks once; false once
  // the window has been closed. With wait-while-minimised set, blocks while
  // the window is minimised.
  bool PumpMessage();
  // Closes the window without asking the close query.
  void Close();
  void SetWaitWhileMinimised(bool on) { wait_while_minimised_ = on; }
  bool IsClosed() const { return closed_; }

  void AddWindowHook(WindowMessageHook* hook);
  void RemoveWindowHook(WindowMessageHook* hook);

 protected:
  virtual void OnPreCreate() {}
  virtual int FillWindowOptions(WindowOptions&) { return 0; }
  virtual int OnCreate() { return 0; }
  virtual void Main() = 0;
  virtual void OnExit() {}
  // Asked for a close request that did not come from Close; non-zero vetoes.
  virtual int32_t QueryClose() { return 0; }

 private:
  void Dispatch(const WindowMessage& message);

  std::vector<WindowMessageHook*> hooks_;
  bool wait_while_minimised_ = false;
  bool closed_ = false;
  bool running_ = false;
};

// Registers an object as this thread's main object while it lives.
class CAppMainObject {
 protected:
  CAppMainObject();
  virtual ~CAppMainObject();
};

struct CAppManager {
  // The application running on this thread (null outside Run).
  static CAppWindowBase* GetMyApp();
};

// The main window: owner of every box and dialog.
WindowHandle GetMyWindowHandle();

}  // namespace hestrel::platform

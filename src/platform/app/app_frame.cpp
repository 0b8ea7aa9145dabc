/*
 * Runs a window application from creation to destruction on the calling thread. Run creates the
 * window and calls Main, which is expected to call PumpMessage once per frame; a pump polls the
 * messages, passes them through Dispatch and runs the idle tasks. The closed_ flag joins them: a
 * quit, an unvetoed close or Close sets it, and PumpMessage then returns false so that Main can
 * return.
 */
#include "platform/app/app_frame.h"

#include <algorithm>

#include "platform/app/idle_tasks.h"
#include "platform/fs/drives.h"
#include "platform/platform.h"

namespace hestrel::platform {
namespace {

thread_local CAppWindowBase* t_app = nullptr;

}  // namespace

CAppWindowBase::CAppWindowBase() = default;

CAppWindowBase::~CAppWindowBase() {
  if (t_app == this) t_app = nullptr;
}

int CAppWindowBase::Run() {
  OnPreCreate();
  WindowOptions options;
  if (FillWindowOptions(options) != 0) return 0;
  IWindow& window = *Current().window;
  if (!window.Create(options.caption, options.width, options.height)) return 0;
  closed_ = false;
  if (OnCreate() != 0) {
    window.Destroy();
    return 0;
  }
  // The outer application is kept so that a Run nested inside another Main hands the thread back
  // to it.
  CAppWindowBase* previous = t_app;
  t_app = this;
  running_ = true;
  Main();
  running_ = false;
  OnExit();
  t_app = previous;
  window.Destroy();
  closed_ = true;
  return 0;
}

void CAppWindowBase::Dispatch(const WindowMessage& message) {
  if (message.kind == WindowMessage::kQuit) {
    closed_ = true;
    return;
  }
  if (message.kind == WindowMessage::kClose) {
    // Main is the window object's lifetime; outside it a close passes.
    if (QueryClose() == 0) closed_ = true;
    return;
  }
  // A hook may remove itself while it runs: walk a copy.
  const std::vector<WindowMessageHook*> hooks = hooks_;
  for (WindowMessageHook* hook : hooks) {
    // Skips a hook that an earlier hook removed during this message, as its object may already be
    // gone; one added meanwhile waits for the next message.
    if (std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) continue;
    hook->OnMessage(Current().window.get(), message);
  }
}

bool CAppWindowBase::PumpMessage() {
  if (closed_) return false;
  Platform& p = Current();
  std::vector<WindowMessage> messages;
  p.window->PollMessages(messages);
  if (wait_while_minimised_ && p.window->IsMinimised()) p.window->WaitWhileMinimised(messages);
  for (const WindowMessage& m : messages) {
    Dispatch(m);
    // Messages polled after the close are dropped with the local list.
    if (closed_) break;
  }
  if (p.instanceGuard && p.instanceGuard->TakeRaiseRequest()) p.window->Raise();
  RunIdleTasks();
  return !closed_ && p.window->Exists();
}

void CAppWindowBase::Close() { closed_ = true; }

void CAppWindowBase::AddWindowHook(WindowMessageHook* hook) { hooks_.push_back(hook); }

void CAppWindowBase::RemoveWindowHook(WindowMessageHook* hook) {
  hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), hook), hooks_.end());
}

CAppMainObject::CAppMainObject() = default;
CAppMainObject::~CAppMainObject() = default;

CAppWindowBase* CAppManager::GetMyApp() { return t_app; }

WindowHandle GetMyWindowHandle() { return HasCurrent() ? Current().window.get() : nullptr; }

}  // namespace hestrel::platform

// Idle tasks: work run once per message pump (sound fades advance here).
#pragma once

#include <functional>

namespace hestrel::platform {

// A task run once per PumpMessage until removed.
int AddIdleTask(std::function<void()> task);
void RemoveIdleTask(int id);
// Runs every task once; tasks may add or remove tasks meanwhile.
void RunIdleTasks();

}  // namespace hestrel::platform

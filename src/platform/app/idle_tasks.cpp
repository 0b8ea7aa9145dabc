#include "platform/app/idle_tasks.h"

#include <map>
#include <vector>

namespace hestrel::platform {
namespace {

struct IdleTasks {
  std::map<int, std::function<void()>> tasks;
  int next = 1;
};

IdleTasks& Idle() {
  static IdleTasks idle;
  return idle;
}

}  // namespace

int AddIdleTask(std::function<void()> task) {
  IdleTasks& idle = Idle();
  const int id = idle.next++;
  idle.tasks.emplace(id, std::move(task));
  return id;
}

void RemoveIdleTask(int id) { Idle().tasks.erase(id); }

void RunIdleTasks() {
  // Tasks may add or remove tasks: run over a snapshot of the ids.
  std::vector<int> ids;
  for (const auto& [id, task] : Idle().tasks) ids.push_back(id);
  for (int id : ids) {
    auto it = Idle().tasks.find(id);
    if (it != Idle().tasks.end()) it->second();
  }
}

}  // namespace hestrel::platform

#include "script/passed_lines.h"

namespace hestrel {

namespace {
PassedLineRegistry* g_registry = nullptr;
}  // namespace

PassedLineRegistry* InstallPassedLineRegistry(PassedLineRegistry* registry) {
  PassedLineRegistry* previous = g_registry;
  g_registry = registry;
  return previous;
}

PassedLineRegistry* CurrentPassedLineRegistry() { return g_registry; }

}  // namespace hestrel

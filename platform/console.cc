/*
 * Keeps one global device pointer, not owned; InstallConsole must set it before Console
 * dereferences it.
 */
#include "platform/console.h"

#include <cassert>

namespace platform {
namespace {
ConsoleDevice* installed = nullptr;
}  // namespace

void InstallConsole(ConsoleDevice* device) {
  installed = device;
}

ConsoleDevice& Console() {
  assert(installed != nullptr);
  return *installed;
}

}  // namespace platform

/*
 * Keeps a single device pointer, which must be set before Console() is first called.
 */
#include "pc98/console.h"

#include <cassert>

namespace pc98 {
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

}  // namespace pc98

/*
 * Holds one process-wide string, empty until SetCommandTail replaces it; CommandTail returns a
 * copy.
 */
#include "platform/command_tail.h"

#include <string>

namespace platform {
namespace {
std::string& Tail() {
  static std::string tail;
  return tail;
}
}  // namespace

std::string CommandTail() {
  return Tail();
}

void SetCommandTail(const std::string& tail) {
  Tail() = tail;
}

}  // namespace platform

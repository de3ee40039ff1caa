/*
 * Keeps one process-wide string, empty until set, and hands out copies of it.
 */
#include "dos/command_tail.h"

#include <string>

namespace dos {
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

}  // namespace dos

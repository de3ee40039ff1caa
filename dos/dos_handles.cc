/*
 * Maps MS-DOS handle numbers to character devices or host descriptors through one process-wide
 * table of slots indexed by the handle. OpenHandle and LendDescriptor claim a slot through Take;
 * the other calls look theirs up through Find, which treats free and out-of-range handles alike.
 * The slot's kind settles ownership: CloseHandle closes an owned file's descriptor but leaves a
 * lent one open for its owner.
 */
#include "dos/dos_handles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "dos/dos_calls.h"
#include "dos/dos_devices.h"
#include "dos/dos_names.h"
#include "dos/open_for_reading.h"
#include "error/error.h"
#include "host/errno_map.h"
#include "host/retry.h"
#include "host/system_calls.h"

namespace dos {
namespace {

// 0 to 4 are the standard devices of every MS-DOS program.
constexpr std::uint16_t kFirstHandle = 5;
// One past the highest handle: 5 to 63 can be given out, 59 at once. Slots 0 to 4 stay free, so a
// handle indexes the table directly.
constexpr std::uint16_t kHandleCount = 64;

struct Slot {
  enum class Kind { kFree, kDevice, kOwnedFile, kLentFile } kind = Kind::kFree;
  CharacterDevice* device = nullptr;
  int fd = -1;
};

std::array<Slot, kHandleCount>& Slots() {
  static std::array<Slot, kHandleCount> slots;
  return slots;
}

Slot* Find(std::uint16_t handle) {
  if (handle < kFirstHandle || handle >= kHandleCount) {
    return nullptr;
  }
  Slot& slot = Slots()[handle];
  return slot.kind == Slot::Kind::kFree ? nullptr : &slot;
}

std::uint16_t Take(const Slot& value, std::uint16_t& handle) {
  auto& slots = Slots();
  for (std::uint16_t h = kFirstHandle; h < kHandleCount; ++h) {
    if (slots[h].kind == Slot::Kind::kFree) {
      slots[h] = value;
      handle = h;
      return 0;
    }
  }
  // `handle` is untouched here, and a descriptor in `value` is still the caller's to close.
  return kDosTooManyOpenFiles;
}

// The open service knows only these four codes.
std::uint16_t OpenErrorCode(int errno_value, const std::string& host) {
  switch (host::ErrorNumberForName(errno_value, host)) {
  case error::kFileNotFound:
    return kDosFileNotFound;
  case error::kPathNotFound:
    return kDosPathNotFound;
  case error::kTooManyFiles:
    return kDosTooManyOpenFiles;
  default:
    return kDosAccessDenied;
  }
}

}  // namespace

std::uint16_t OpenHandle(const std::string& name, std::uint16_t& handle) {
  if (CharacterDevice* device = FindDevice(name)) {
    std::uint16_t code = Take({Slot::Kind::kDevice, device, -1}, handle);
    if (code == 0) {
      // Open needs the handle number, so the slot is taken first; with a full table the device is
      // never called.
      device->Open(handle);
    }
    return code;
  }
  if (!IsAcceptableName(name)) {
    return kDosFileNotFound;
  }
  std::string host = ResolveHostPath(name);
  struct stat st;
  const int fd = OpenForReading(host, Refuse::kDirectories, st);
  if (fd < 0) {
    return errno == EISDIR ? kDosAccessDenied : OpenErrorCode(errno, host);
  }
  std::uint16_t code = Take({Slot::Kind::kOwnedFile, nullptr, fd}, handle);
  // No slot holds the descriptor now, so it would leak if left open.
  if (code != 0) {
    host::Sys().close(fd);
  }
  return code;
}

std::uint16_t LendDescriptor(int fd, std::uint16_t& handle) {
  return Take({Slot::Kind::kLentFile, nullptr, fd}, handle);
}

void ReleaseHandle(std::uint16_t handle) {
  // An owned file is left alone: emptying its slot here would lose the descriptor unclosed.
  if (Slot* slot = Find(handle); slot && slot->kind == Slot::Kind::kLentFile) {
    *slot = Slot();
  }
}

std::uint16_t CloseHandle(std::uint16_t handle) {
  Slot* slot = Find(handle);
  if (slot == nullptr) {
    return kDosInvalidHandle;
  }
  // The slot is freed before the device's Close runs, so the handle is already invalid during that
  // call.
  Slot closing = *slot;
  *slot = Slot();
  if (closing.kind == Slot::Kind::kDevice) {
    closing.device->Close(handle);
  } else if (closing.kind == Slot::Kind::kOwnedFile) {
    // Linux releases the descriptor even when close reports EINTR, and a
    // file opened for reading has nothing to lose.
    host::Sys().close(closing.fd);
  }
  return 0;
}

std::uint16_t ReadControlData(std::uint16_t handle,
                              std::span<std::uint8_t> buffer,
                              std::uint16_t& count) {
  count = 0;
  Slot* slot = Find(handle);
  if (slot == nullptr) {
    return kDosInvalidHandle;
  }
  if (slot->kind != Slot::Kind::kDevice) {
    return kDosInvalidFunction;
  }
  std::uint16_t code = slot->device->ReadControlData(handle, buffer, count);
  // A count beyond the buffer must not reach the caller: 20 reported for 16 bytes becomes 0, and
  // the device's code is passed on unchanged.
  if (code != 0 || count > buffer.size()) {
    count = 0;
  }
  return code;
}

}  // namespace dos

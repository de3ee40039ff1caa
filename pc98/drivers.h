#ifndef PC98_DRIVERS_H_
#define PC98_DRIVERS_H_

// Resident drivers reached by a software interrupt or by a far call to an
// entry address they hand out, and the names and numbers of the Japanese
// input-method drivers. Tests and the host input method install their own
// handlers here.
// The input-method driver over the desktop's is dos/host_input_method.h;
// the tests' are in tests/support/driver_doubles.h.

#include <cstdint>
#include <span>

#include "pc98/registers.h"

namespace pc98 {

// The ATOK input-method driver: its device and its interrupt.
inline constexpr char kAtokDeviceName[] = "ATOKF%%%";
inline constexpr int kAtokInterrupt = 0x6F;

// The MS-KANJI API: its device, whose control data gives the entry address
// (offset word, then segment word), and the request it takes: function
// word, then mode word.
inline constexpr char kMsKanjiDeviceName[] = "MS$KANJI";
inline constexpr std::uint16_t kMsKanjiSetMode = 5;
inline constexpr std::uint16_t kMsKanjiModeOn = 0x800A;
inline constexpr std::uint16_t kMsKanjiModeOff = 0x8001;

// A driver's interrupt service.
class InterruptHandler {
 public:
  virtual ~InterruptHandler() = default;
  // `out` starts as a copy of `in`.
  virtual void Interrupt(const Registers& in, Registers& out) = 0;
};

// Installs the handler of interrupt `number` (0 to 255), replacing what was
// there; null removes it. Raises 5 for another number.
void InstallInterrupt(int number, InterruptHandler* handler);

// Raises interrupt `number`. With no handler installed the vector points at
// a bare return: `out` comes back as `in`. Raises 5 for a number outside
// 0 to 255.
void SoftwareInterrupt(int number, const Registers& in, Registers& out);

// A driver's far entry.
class FarEntry {
 public:
  virtual ~FarEntry() = default;
  // The words the caller pushed, the one pushed last (the lowest address)
  // first.
  virtual void Call(std::span<const std::uint16_t> stack) = 0;
};

// Installs the entry at `address`, replacing what was there; null removes
// it.
void InstallFarEntry(FarAddress address, FarEntry* entry);

// Calls the entry at `address` with `stack` as its arguments (lowest address
// first). Where nothing is installed the call returns at once.
void FarCall(FarAddress address, std::span<const std::uint16_t> stack);

}  // namespace pc98

#endif  // PC98_DRIVERS_H_

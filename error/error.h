#ifndef ERROR_ERROR_H_
#define ERROR_ERROR_H_

#include <exception>

namespace error {

// The system's error numbers. A failure is one of these, raised to the trap.
enum ErrorNumber : int {
  kArgumentOutOfRange =
      5,             // a number argument outside what an operation allows
  kOverflow = 6,     // a number too large for its type
  kOutOfMemory = 7,  // no memory for a list or for the command interpreter
  kSubscriptOutOfRange = 9,  // a list would grow past its limit
  kOutOfTextSpace = 14,      // no storage for a text
  kFileNotFound = 53,        // no file of that name
  kDeviceIo = 57,            // a device fault no other number covers
  kDiskFull = 61,            // no room on the disk (or the quota is used up)
  kInputPastEnd = 62,        // a read found the end of the file
  kBadFileName = 64,         // the system refuses the name
  kTooManyFiles = 67,        // a file cannot be created or opened for writing
  kDeviceUnavailable = 68,   // the unit does not exist
  kWriteProtected = 70,  // read-only medium, or a lock held by another program
  kDiskNotReady = 71,    // the drive is not ready
  kDiskMediaError = 72,  // the medium cannot be read
  kPathFileAccess =
      75,              // access denied, or a directory where a file is expected
  kPathNotFound = 76,  // the directory part of a name does not exist
};

// A failure carrying its error number (1 to 255).
class Error : public std::exception {
 public:
  explicit Error(int number) noexcept : number_(number) {}
  int number() const noexcept { return number_; }
  const char* what() const noexcept override { return "okikaeru error"; }

 private:
  int number_;
};

// The one way to raise an error: number 1 to 255; anything else becomes 5.
[[noreturn]] inline void Raise(int number) {
  throw Error(number >= 1 && number <= 255 ? number : kArgumentOutOfRange);
}

// Raises 5 unless `in_range` holds.
inline void CheckRange(bool in_range) {
  if (!in_range) {
    Raise(kArgumentOutOfRange);
  }
}

}  // namespace error

#endif  // ERROR_ERROR_H_

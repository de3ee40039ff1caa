#ifndef DOS_FIND_DATA_H_
#define DOS_FIND_DATA_H_

// The find data that the directory search services of interrupt 21h (find
// first 4Eh, find next 4Fh) write to the disk transfer area, and the
// attribute bits of a directory entry.

#include <cstddef>
#include <cstdint>

namespace dos {

// Offsets in the find data. Bytes 0 to 20 hold the search state; the time
// and date of the last write are in MS-DOS's packed form (time: hours << 11
// | minutes << 5 | seconds / 2; date: (year - 1980) << 9 | month << 5 | day),
// all numbers little-endian; the name is an 8.3 name ended by NUL.
inline constexpr std::size_t kFindState = 0;
inline constexpr std::size_t kFindStateSize = 21;
inline constexpr std::size_t kFindAttribute = 21;
inline constexpr std::size_t kFindTime = 22;
inline constexpr std::size_t kFindDate = 24;
inline constexpr std::size_t kFindSize = 26;
inline constexpr std::size_t kFindName = 30;
inline constexpr std::size_t kFindNameSize = 13;
inline constexpr std::size_t kFindDataSize = 43;

// Attribute bits.
inline constexpr std::uint8_t kAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kAttributeHidden = 0x02;
inline constexpr std::uint8_t kAttributeSystem = 0x04;
inline constexpr std::uint8_t kAttributeVolume = 0x08;
inline constexpr std::uint8_t kAttributeDirectory = 0x10;
inline constexpr std::uint8_t kAttributeArchive = 0x20;

}  // namespace dos

#endif  // DOS_FIND_DATA_H_

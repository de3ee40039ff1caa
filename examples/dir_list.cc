// dir_list: lists the directory entries that match an MS-DOS pattern, one
// line each, the way MS-DOS's DIR shows them, over the toolbox's
// FindDirEntry.
//
//   dir_list [pattern]     pattern as in SUB\*.TXT; *.* when none is given
//
// A pattern that names a directory lists what is in it. Hidden entries are
// listed too; the last column shows each entry's attributes, R H S D A
// (read-only, hidden, system, directory, archive), a '-' where one is not
// set. Text goes out in the locale's codeset.

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>

#include "dos/find_data.h"
#include "host/encoding.h"
#include "host/stream_console.h"
#include "pc98/console.h"
#include "shiftjis/text.h"
#include "toolbox/find_dir_entry.h"

namespace {

std::uint16_t Word(const toolbox::FindRecord& record, std::size_t at) {
  return static_cast<std::uint16_t>(record[at] | record[at + 1] << 8);
}

std::uint32_t Long(const toolbox::FindRecord& record, std::size_t at) {
  return Word(record, at) | static_cast<std::uint32_t>(Word(record, at + 2))
                                << 16;
}

std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  return text;
}

std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text
                             : text;
}

std::string TwoDigits(unsigned value) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02u", value % 100);
  return digits;
}

// The attribute byte as the letters R H S D A, '-' for a bit not set.
std::string AttributeLetters(int attribute) {
  struct Letter {
    std::uint8_t bit;
    char letter;
  };
  static constexpr Letter kLetters[] = {
      {dos::kAttributeReadOnly, 'R'}, {dos::kAttributeHidden, 'H'},
      {dos::kAttributeSystem, 'S'},   {dos::kAttributeDirectory, 'D'},
      {dos::kAttributeArchive, 'A'},
  };
  std::string letters;
  for (const Letter& each : kLetters) {
    letters += (attribute & each.bit) != 0 ? each.letter : '-';
  }
  return letters;
}

// One DIR line: name and extension in their columns, the size or <DIR>,
// the date as YY-MM-DD, the time as HH:MM and the attributes. "." and ".."
// have no extension column of their own.
std::string EntryLine(const shiftjis::Text& name, int attribute,
                      const toolbox::FindRecord& record) {
  shiftjis::Text base = name;
  shiftjis::Text extension;
  const int point = shiftjis::CharFind(name, ".");
  if (point > 1) {
    base = shiftjis::CharMid(name, 1, point - 1);
    extension = shiftjis::CharMid(name, point + 1, 3);
  }
  const std::uint16_t date = Word(record, dos::kFindDate);
  const std::uint16_t time = Word(record, dos::kFindTime);
  const std::string size =
      (attribute & dos::kAttributeDirectory) != 0
          ? std::string("<DIR>   ")
          : PadLeft(std::to_string(Long(record, dos::kFindSize)), 10);
  return PadRight(base, 8) + " " + PadRight(extension, 3) + " " +
         PadLeft(size, 10) + "  " + TwoDigits(1980 + (date >> 9)) + "-" +
         TwoDigits((date >> 5) & 0x0F) + "-" + TwoDigits(date & 0x1F) + "  " +
         PadLeft(std::to_string(time >> 11), 2) + ":" +
         TwoDigits((time >> 5) & 0x3F) + "  " + AttributeLetters(attribute);
}

bool HasWildcard(const shiftjis::Text& pattern) {
  return shiftjis::CharFind(pattern, "*") != 0 ||
         shiftjis::CharFind(pattern, "?") != 0;
}

// Lists the entries of `pattern`; the number listed.
int List(const shiftjis::Text& pattern) {
  toolbox::FindRecord record{};
  std::int16_t attribute = 0;
  std::int16_t counter = 0;
  int listed = 0;
  for (shiftjis::Text name =
           toolbox::FindDirEntry(pattern, attribute, record, counter);
       !name.empty();
       name = toolbox::FindDirEntry(pattern, attribute, record, counter)) {
    pc98::WriteLine(EntryLine(name, attribute, record));
    ++listed;
  }
  return listed;
}

// True when the pattern names one directory and nothing else.
bool NamesDirectory(const shiftjis::Text& pattern) {
  if (HasWildcard(pattern)) {
    return false;
  }
  toolbox::FindRecord record{};
  std::int16_t attribute = 0;
  std::int16_t counter = 0;
  toolbox::FindDirEntry(pattern, attribute, record, counter);
  const bool directory =
      counter == 1 && (attribute & dos::kAttributeDirectory) != 0;
  const bool more =
      counter != 0 &&
      !toolbox::FindDirEntry(pattern, attribute, record, counter).empty();
  return directory && !more;
}

int Run(int argc, char** argv) {
  shiftjis::Text pattern =
      argc > 1 ? host::FromHost(argv[1]) : shiftjis::Text("*.*");
  const char last = pattern.empty() ? '\\' : pattern.back();
  if (last == '\\' || last == '/' || last == ':') {
    pattern += "*.*";
  } else if (NamesDirectory(pattern)) {
    pattern += "\\*.*";
  }
  const int listed = List(pattern);
  if (listed == 0) {
    pc98::WriteLine("File not found");
  } else {
    pc98::WriteLine(PadLeft(std::to_string(listed), 10) + " file(s)");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  try {
    // A listing belongs in the terminal's scrollback, not on a cleared
    // screen, so the console is the stream even on a terminal.
    host::StreamConsole console(stdin, stdout);
    pc98::InstallConsole(&console);
    const int status = Run(argc, argv);
    pc98::InstallConsole(nullptr);
    return status;
  } catch (...) {
    std::fputs("dir_list: the listing failed\n", stderr);
    return 255;
  }
}

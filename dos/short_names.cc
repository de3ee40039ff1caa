#include "dos/short_names.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "shiftjis/text.h"

namespace dos {
namespace {

constexpr std::size_t kNameField = 8;
constexpr std::size_t kExtensionField = 3;

bool IsSecondByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Blanks and the characters "+,;=[]" are allowed only in long names; 0xA1 to
// 0xDF are the half-width katakana.
bool IsShortNameByte(unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
      (byte >= 0xA1 && byte <= 0xDF)) {
    return true;
  }
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(byte)) !=
         std::string_view::npos;
}

// True for the character of `length` bytes at `pos` of an upper-cased name.
bool IsShortNameChar(std::string_view name, std::size_t pos,
                     std::size_t length) {
  const auto first = static_cast<unsigned char>(name[pos]);
  if (length == 2) {
    return IsSecondByte(static_cast<unsigned char>(name[pos + 1]));
  }
  return IsShortNameByte(first);
}

// The part padded with blanks to `width`; a `*` fills the rest with `?`.
std::string PatternField(std::string_view part, std::size_t width) {
  std::string field;
  for (std::size_t i = 0; i < part.size();) {
    const std::size_t length = shiftjis::CharLength(part, i);
    if (length == 1 && part[i] == '*') {
      field.append(width - field.size(), '?');
      break;
    }
    if (field.size() + length > width) {
      break;
    }
    field.append(part, i, length);
    i += length;
  }
  field.append(width - field.size(), ' ');
  return field;
}

// At most `limit` bytes of `text`, never half a double-byte character.
std::string CutAtChar(std::string_view text, std::size_t limit) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = shiftjis::CharLength(text, end);
    if (end + length > limit) {
      break;
    }
    end += length;
  }
  return std::string(text.substr(0, end));
}

// The characters of a long name's part that a short name keeps: blanks and
// points dropped, letters upper-cased, anything else a short name cannot hold
// replaced by "_".
std::string AliasPart(std::string_view part, std::size_t limit) {
  std::string kept;
  const std::string upper = UpperCaseDosName(part);
  for (std::size_t i = 0; i < upper.size();) {
    const std::size_t length = shiftjis::CharLength(upper, i);
    if (length == 1 && (upper[i] == ' ' || upper[i] == '.')) {
      i += length;
      continue;
    }
    const std::string piece =
        IsShortNameChar(upper, i, length) ? upper.substr(i, length) : "_";
    if (kept.size() + piece.size() > limit) {
      break;
    }
    kept += piece;
    i += length;
  }
  return kept;
}

struct AliasBasis {
  std::string name;
  std::string extension;
};

// The extension is what follows the last point; leading points (a hidden
// Linux name) do not start one.
AliasBasis BasisOf(std::string_view long_name) {
  const std::size_t start = long_name.find_first_not_of('.');
  if (start == std::string_view::npos) {
    return {"_", ""};
  }
  std::string_view rest = long_name.substr(start);
  std::size_t point = std::string_view::npos;
  for (std::size_t i = 0; i < rest.size();) {
    const std::size_t length = shiftjis::CharLength(rest, i);
    if (length == 1 && rest[i] == '.') {
      point = i;
    }
    i += length;
  }
  AliasBasis basis;
  if (point == std::string_view::npos) {
    basis.name = AliasPart(rest, kNameField);
  } else {
    basis.name = AliasPart(rest.substr(0, point), kNameField);
    basis.extension = AliasPart(rest.substr(point + 1), kExtensionField);
  }
  if (basis.name.empty()) {
    basis.name = "_";
  }
  return basis;
}

std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text.substr(0, width));
  padded.append(width - padded.size(), ' ');
  return padded;
}

}  // namespace

std::optional<std::string> ParseFindPattern(std::string_view component) {
  if (component.empty()) {
    return std::nullopt;
  }
  if (component == "." || component == "..") {
    return Padded(component, kNameField + kExtensionField);
  }
  const std::string upper = UpperCaseDosName(component);
  // A point is never the second byte of a double-byte character.
  const std::size_t point = upper.find('.');
  std::string_view name = upper;
  std::string_view extension;
  if (point != std::string::npos) {
    name = std::string_view(upper).substr(0, point);
    extension = std::string_view(upper).substr(point + 1);
    if (extension.find('.') != std::string_view::npos) {
      return std::nullopt;
    }
  }
  return PatternField(name, kNameField) +
         PatternField(extension, kExtensionField);
}

std::string ElevenByteForm(std::string_view short_name) {
  if (short_name == "." || short_name == "..") {
    return Padded(short_name, kNameField + kExtensionField);
  }
  const std::size_t point = short_name.find('.');
  if (point == std::string_view::npos) {
    return Padded(short_name, kNameField) + Padded("", kExtensionField);
  }
  return Padded(short_name.substr(0, point), kNameField) +
         Padded(short_name.substr(point + 1), kExtensionField);
}

bool MatchesFindPattern(std::string_view pattern11, std::string_view name11) {
  if (pattern11.size() != name11.size()) {
    return false;
  }
  for (std::size_t i = 0; i < pattern11.size(); ++i) {
    if (pattern11[i] != '?' && pattern11[i] != name11[i]) {
      return false;
    }
  }
  return true;
}

bool IsShortName(std::string_view sjis_name) {
  const std::string upper = UpperCaseDosName(sjis_name);
  std::size_t name_bytes = 0;
  std::size_t extension_bytes = 0;
  bool in_extension = false;
  for (std::size_t i = 0; i < upper.size();) {
    const std::size_t length = shiftjis::CharLength(upper, i);
    if (length == 1 && upper[i] == '.') {
      if (in_extension) {
        return false;
      }
      in_extension = true;
    } else if (!IsShortNameChar(upper, i, length)) {
      return false;
    } else {
      (in_extension ? extension_bytes : name_bytes) += length;
    }
    i += length;
  }
  return name_bytes >= 1 && name_bytes <= kNameField &&
         extension_bytes <= kExtensionField &&
         (!in_extension || extension_bytes >= 1);
}

std::vector<std::string> AssignShortNames(const std::vector<LongName>& names) {
  std::vector<std::string> short_names(names.size());
  std::vector<bool> assigned(names.size(), false);
  std::set<std::string> taken;
  // A name already given stays, so that it names the same entry while the
  // directory changes around it.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].kept.empty()) {
      taken.insert(names[i].kept);
      short_names[i] = names[i].kept;
      assigned[i] = true;
    }
  }
  // Names that are already short are served next, so that an alias can
  // never take a name a real entry has.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!assigned[i] && names[i].exact && IsShortName(names[i].sjis)) {
      std::string upper = UpperCaseDosName(names[i].sjis);
      if (taken.insert(upper).second) {
        short_names[i] = std::move(upper);
        assigned[i] = true;
      }
    }
  }
  // The next tail to try per basis, so that many long names of one basis
  // do not make the numbering quadratic.
  std::map<std::string, unsigned> next_tail;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (assigned[i]) {
      continue;
    }
    const AliasBasis basis = BasisOf(names[i].sjis);
    const std::string key = basis.name + '.' + basis.extension;
    unsigned& tail = next_tail.try_emplace(key, 1).first->second;
    for (;; ++tail) {
      const std::string suffix = "~" + std::to_string(tail);
      std::string alias =
          CutAtChar(basis.name, kNameField - suffix.size()) + suffix;
      if (!basis.extension.empty()) {
        alias += '.' + basis.extension;
      }
      if (taken.insert(alias).second) {
        short_names[i] = std::move(alias);
        ++tail;
        break;
      }
    }
  }
  return short_names;
}

}  // namespace dos

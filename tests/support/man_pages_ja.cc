/*
 * Asks dpkg-query for the files of manpages-ja and unpacks those whose paths look like Japanese
 * manual pages, one string per page in listing order.
 */
#include "tests/support/man_pages_ja.h"

#include <optional>

#include "host/read_inflated.h"
#include "tests/support/posix/run_program.h"

namespace test_support {

std::vector<std::string> ManPagesJa() {
  std::vector<std::string> pages;
  const std::string dpkg_query = FindProgram("dpkg-query");
  if (dpkg_query.empty()) {
    return pages;
  }
  const ProgramResult listing =
      RunProgram({dpkg_query, "-L", "manpages-ja"}, "", ".");
  if (listing.status != 0) {
    return pages;
  }
  std::size_t from = 0;
  for (std::size_t end = listing.output.find('\n'); end != std::string::npos;
       end = listing.output.find('\n', from)) {
    const std::string path = listing.output.substr(from, end - from);
    from = end + 1;
    // The listing names directories too: /usr/share/man/ja/man1/ls.1.gz passes,
    // /usr/share/man/ja/man1 does not.
    if (path.find("/man/ja/man") == std::string::npos ||
        !path.ends_with(".gz")) {
      continue;
    }
    // A path that ReadInflated gives nothing for is skipped without ending the list.
    if (std::optional<std::string> page = host::ReadInflated(path)) {
      pages.push_back(*page);
    }
  }
  return pages;
}

}  // namespace test_support

#ifndef TESTS_SUPPORT_MAN_PAGES_JA_H_
#define TESTS_SUPPORT_MAN_PAGES_JA_H_

#include <string>
#include <vector>

namespace test_support {

// The Japanese manual pages of manpages-ja as its package installs them
// (UTF-8), unpacked; none where the package or dpkg-query is missing.
std::vector<std::string> ManPagesJa();

}  // namespace test_support

#endif  // TESTS_SUPPORT_MAN_PAGES_JA_H_

#ifndef TESTS_SUPPORT_SCOPED_ENV_H_
#define TESTS_SUPPORT_SCOPED_ENV_H_

#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

// Sets an environment variable for the scope, or removes it (nullopt), and
// puts its old state back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value)
      : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A leak check cannot run under a tracer (strace): a sanitized program
// traced would end with its complaint. Off for the scope.
class NoLeakCheckUnderTracer {
 public:
  NoLeakCheckUnderTracer()
      : env_("ASAN_OPTIONS", Options(std::getenv("ASAN_OPTIONS"))) {}

 private:
  static std::string Options(const char* old) {
    const std::string options = old != nullptr ? old : "";
    return options + (options.empty() ? "" : ":") + "detect_leaks=0";
  }
  ScopedEnv env_;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_SCOPED_ENV_H_

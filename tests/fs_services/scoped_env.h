// An environment variable set for one test's scope.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace test_support {

// Sets (or, given null, removes) `name` for the lifetime of the object, restoring the old value.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    put(value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() { put(old_ ? old_->c_str() : nullptr); }

 private:
  void put(const char* value) const {
#ifdef _WIN32
    // The C runtime's own copy, which getenv reads; an empty value removes the variable.
    _putenv_s(name_.c_str(), value != nullptr ? value : "");
#else
    if (value != nullptr) setenv(name_.c_str(), value, 1);
    else unsetenv(name_.c_str());
#endif
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace test_support

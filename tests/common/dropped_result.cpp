// Compiled by tests/common/dropped_result_check.sh, with and without DROP: a Result that nobody
// looks at must not compile, and the same code that looks at it must.
#include "common/result.h"

Result<int> answer() { return 42; }
Result<void> done() { return {}; }

int main() {
#ifdef DROP
  answer();
  done();
  return 0;
#else
  [[maybe_unused]] auto ignored = done();
  return *answer() == 42 ? 0 : 1;
#endif
}

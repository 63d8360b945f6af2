// Work that needs a larger stack than the platform gives a thread by default.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Runs `work` on a new thread named `name` with a stack of `stack_bytes` and waits for it to
// end; false, with `work` not run, when no such thread could be started. Here only: the
// Windows build has no program start that needs it.
bool run_on_thread_with_stack(std::size_t stack_bytes, const char* name, const std::function<void()>& work);

}  // namespace platform

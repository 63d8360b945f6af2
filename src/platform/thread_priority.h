// Background work that must not take the processor from the window: the calling thread gives
// way to every thread of normal priority.
#pragma once

namespace platform {

// Lowers the calling thread's scheduling priority for good (an unprivileged thread cannot raise
// it again), so call it only on a thread of its own.
void lower_current_thread_priority();

}  // namespace platform

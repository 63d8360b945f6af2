/*
 * Puts the calling thread below normal priority; a failure is ignored.
 */
#include "platform/thread_priority.h"

#include <windows.h>

namespace platform {

void lower_current_thread_priority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

}  // namespace platform

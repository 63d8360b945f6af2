#include "platform/free_memory.h"

#include <malloc.h>

namespace platform {

// The process heap gives large blocks back by itself.
void keep_allocator_lean() {}

void release_freed_memory() { _heapmin(); }

}  // namespace platform

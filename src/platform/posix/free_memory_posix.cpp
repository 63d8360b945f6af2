#include "platform/free_memory.h"

#include <malloc.h>

namespace platform {

void keep_allocator_lean() {
#ifdef __GLIBC__
  // Set explicitly, the two no longer grow with the largest block freed so far (up to 32 MB
  // and 64 MB); below them a large free end stays with its thread's arena, which nothing trims.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

void release_freed_memory() {
#ifdef __GLIBC__
  // Also gives back the free pages inside each arena, not only those at its end.
  malloc_trim(0);
#endif
}

}  // namespace platform

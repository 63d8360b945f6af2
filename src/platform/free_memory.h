// Handing memory the program has freed back to the system. The allocator keeps what one large
// piece of work freed for later use, in the arenas of the threads that did it (and the more it
// was given to free, the more it keeps), so after a listing of a million entries the process
// would stay hundreds of megabytes larger for good.
#pragma once

namespace platform {

// Makes the allocator give large blocks, and a large free end of an arena, back when they are
// freed, at the price of asking the system again next time. Called once, first thing.
void keep_allocator_lean();

// Gives the free memory inside every allocator arena back to the system, as far as the
// allocator can; takes some milliseconds, so it is for after large work only.
void release_freed_memory();

}  // namespace platform

// How many processors this process may run on: the ones its affinity mask allows (`taskset`,
// a container's CPU set), which can be fewer than the machine has.
#pragma once

#include <cstddef>

namespace platform {

// At least 1.
std::size_t usable_cores();

}  // namespace platform

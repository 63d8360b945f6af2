#include "platform/volume_places.h"

namespace platform {

// No volume is mounted on a folder here (MountPoints::read).
VolumePlaces VolumePlaces::read() { return VolumePlaces({}); }

}  // namespace platform

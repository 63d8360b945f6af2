#include "platform/mount_points.h"

namespace platform {

// A listing here reads each entry's metadata from the folder's own records, never from the
// volume an entry leads onto, so no entry needs telling apart.
MountPoints MountPoints::read() { return MountPoints({}); }

}  // namespace platform

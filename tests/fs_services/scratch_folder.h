// Moved to tests/support; kept for tests that still include it from here.
#pragma once

#include "support/scratch_folder.h"

// What the page is answered for a failure: where it tells a kind apart (a cancel, a refused
// token), the fixed text it looks for; else the failure's own text. Only the dispatcher asks.
#pragma once

#include <string>

#include "common/result.h"

namespace dispatch {

std::string failure_answer(const Failure& failure);

}  // namespace dispatch

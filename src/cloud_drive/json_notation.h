// A readable notation of a JSON value that names the kind of every value, for messages.
#pragma once

#include <string>

#include "common/json.h"

namespace cloud_drive {

// `value` with its kind: string "x", number 3, bool true, null, array [...], object {"k": ...}.
std::string kind_notation(const Json& value);

// "no error member" for none, else "error = " and the value's kind notation.
std::string optional_member_notation(const Json* error);

}  // namespace cloud_drive

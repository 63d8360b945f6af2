// Values or the error text the page sees: every fallible operation returns one.
#pragma once

#include <string>
#include <utility>

#include <tl/expected.hpp>

template <typename T>
using Result = tl::expected<T, std::string>;

// Shorthand for the failing side: `return fail("Cannot read session: " + why);`
inline tl::unexpected<std::string> fail(std::string text) {
  return tl::unexpected<std::string>(std::move(text));
}

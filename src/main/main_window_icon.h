// The application image that the window "main" shows: a 512 x 512 RGBA PNG compiled in.
#pragma once

#include <cstdint>
#include <span>

std::span<const std::uint8_t> main_window_icon_png();

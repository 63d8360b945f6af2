# cmake -DINPUT=<file> -DOUTPUT=<.cpp> -DFUNCTION=<name> -P embed_file.cmake
# Writes a C++ source whose function answers the bytes of INPUT.
file(READ ${INPUT} bytes HEX)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${bytes}")
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT}.\n#include <cstdint>\n#include <span>\n\n"
  "namespace { const std::uint8_t data[] = {${bytes}}; }\n\n"
  "std::span<const std::uint8_t> ${FUNCTION}() { return data; }\n")

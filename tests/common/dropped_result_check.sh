#!/bin/sh
# A dropped Result is a compile error: the file compiles as it is and fails with DROP, on the
# compiler's nodiscard warning made an error. Arguments: the compiler, the source folder.
set -u
cxx=$1
src=$2
file=$(dirname "$0")/dropped_result.cpp
compile() { "$cxx" -std=c++20 -I"$src" -Wall -Wextra -Werror -fsyntax-only "$@" "$file" 2>&1; }
if ! kept=$(compile); then
  echo "the code that looks at its Result does not compile:"; echo "$kept"; exit 1
fi
if dropped=$(compile -DDROP); then
  echo "a dropped Result compiled"; exit 1
fi
echo "$dropped" | grep -q "nodiscard" || { echo "failed for another reason:"; echo "$dropped"; exit 1; }
echo "a dropped Result does not compile"

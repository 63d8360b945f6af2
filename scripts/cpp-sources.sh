# Sourced by format.sh and check-format.sh: the C++ files the layout covers, and the clang-format
# that lays them out.
cpp_sources() {
  (cd "$root" && find src tests bench context \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
}

# The layout is clang-format 14's, Debian 12's: another version lays some constructs out
# otherwise, and the check would fail on a tree formatted here.
clang_format=${FM_CLANG_FORMAT:-clang-format-14}
require_clang_format() {
  local version
  version=$("$clang_format" --version 2>/dev/null) || {
    echo "$clang_format not found: scripts/install-deps.sh installs it" >&2
    return 1
  }
  case $version in
    *"clang-format version 14."*) ;;
    *) echo "$clang_format is not clang-format 14 ($version)" >&2; return 1 ;;
  esac
}

# The one place a build tree is configured and built; the scripts that build source this file.
#
#   configureTree SOURCE BUILD TYPE [cmake arguments]...
#       configures the project in SOURCE (this tree, or an older revision's export: the one
#       sourcing this file decides how) into BUILD with the build type TYPE
#   buildTree BUILD [cmake --build arguments]...
#       builds it on every core
#
# Both fail, as cmake does, when their step fails.

configureTree() {
  local source=$1 build=$2 type=$3
  shift 3
  cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE="$type" "$@"
}

buildTree() {
  local build=$1
  shift
  cmake --build "$build" -j"$(nproc)" "$@"
}

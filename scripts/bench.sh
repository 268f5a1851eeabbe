#!/usr/bin/env bash
# Builds the game and the benchmarks in release mode, runs them, prints the table and writes it
# to docs/benchmarks.md. Needs the test tools (Xvfb, openbox, xdotool): scripts/install-deps.sh --tests.
#
#   scripts/bench.sh [--base REV] [--games-only] [--only DRIVER:WxH]... [--rounds N] [--seconds S]
#                    [--full-screen] [build-dir]
#
# The game is measured side by side with the build of REV (default: where this branch left
# main, `git merge-base HEAD main`), exported with `git archive` and built beside it; the two
# take turns. --base none measures this tree alone. --only opengl:800x600 (or software:1024x768,
# and so on, repeatable) runs those configurations alone. --full-screen measures full screen
# beside a window of the same mode on a 1920x1080 screen (and the base's full screen, unless
# --base none), and replaces only that section of the page (a full run measures it too). build-dir defaults to build-bench.
# Takes a while: each of eight configurations runs a game of about 40 s per round (3 rounds).
# Figures depend on the machine and on what else it is doing; the page notes the load.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --base) base=$2; shift 2 ;;
    --games-only) args+=(--games-only); shift ;;
    --full-screen) args+=(--full-screen); shift ;;
    --rounds|--seconds|--only) args+=("$1" "$2"); shift 2 ;;
    *) break ;;
  esac
done
dir=${1:-$root/build-bench}
if [ -z "$base" ]; then
  base=$(git -C "$root" merge-base HEAD main 2>/dev/null || echo none)
  [ "$base" = "$(git -C "$root" rev-parse HEAD)" ] && base=none
fi

. "$root/scripts/configure.sh"
configureTree "$root" "$dir" Release -DZARVIK_BENCH=ON
buildTree "$dir" --target zarvik step_bench presentlog mediagen media soak_tests

if [ "$base" != none ]; then
  rev=$(git -C "$root" rev-parse --short "$base")
  src=$dir/base-$rev/src
  if [ ! -d "$src" ]; then
    mkdir -p "$src"
    git -C "$root" archive "$base" | tar -x -C "$src"
  fi
  # configured by this tree's helper: the exported one may predate it
  configureTree "$src" "$dir/base-$rev/build" Release -DZARVIK_BENCH=OFF -DZARVIK_TESTS=OFF >/dev/null
  buildTree "$dir/base-$rev/build" --target zarvik media
  args+=(--base "$dir/base-$rev/build/game" --base-name "$rev")
fi
PYTHONPATH=$root/tests/e2e${PYTHONPATH:+:$PYTHONPATH} PYTHONDONTWRITEBYTECODE=1 \
  python3 "$root/bench/bench.py" --build "$dir" --out "$root/docs/benchmarks.md" "${args[@]}"

#!/usr/bin/env bash
# Takes the README's pictures, docs/title.png and docs/run.png, from the built game on a private
# X server (scripts/screenshots.py, through the whole-program tests' harness). Builds nothing;
# run scripts/build.sh first. Needs the test tools: scripts/install-deps.sh --tests.
# Usage: scripts/screenshots.sh [build-dir]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
PYTHONPATH=$root/tests/e2e${PYTHONPATH:+:$PYTHONPATH} PYTHONDONTWRITEBYTECODE=1 \
  exec python3 "$root/scripts/screenshots.py" "$@"

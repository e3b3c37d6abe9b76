#!/usr/bin/env bash
# Installs what is missing, builds Skivora and starts it. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKIVORA_BUILD_TESTS=OFF -DSKIVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target skivora -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
exec "$root/build/release/skivora" "$@"

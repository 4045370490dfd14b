#!/usr/bin/env bash
# The layers stay apart: the engine never includes the game, and the game and the engine's core
# never include a platform library (only the backends do).
set -euo pipefail
cd "$(dirname "$0")/.."
fail=0
platform='#include *[<"](SDL|cairo|pango|librsvg|rsvg|curl|fontconfig|glib)'
if grep -rEn '#include *"game/' engine; then
  echo "check-layers: the engine includes the game (above)"; fail=1
fi
if grep -rEn "$platform" game; then
  echo "check-layers: the game includes a platform library (above)"; fail=1
fi
if grep -rEn "$platform" engine --include='*.h' --include='*.cpp' | grep -v '^engine/backends/'; then
  echo "check-layers: the engine's core includes a platform library (above)"; fail=1
fi
if grep -rEn '#include *"engine/backends/' game engine --include='*.h' --include='*.cpp' | grep -v '^engine/backends/'; then
  echo "check-layers: a backend is included outside the backends (above)"; fail=1
fi
[ $fail -eq 0 ] && echo "check-layers: ok"
exit $fail

#!/bin/sh
# The layer check fails, naming file and line, on an include planted against the order of the
# layers, and passes on the tree as it is. Usage: tests/check-layers-test.sh SOURCE_ROOT
set -e
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/src" "$work/src"
"$root/scripts/check-layers" "$work" >/dev/null
plant() {  # FILE LINE: adds the line at the top of the file and expects the check to name it
  rm -rf "$work/src" && cp -r "$root/src" "$work/src"
  printf '%s\n' "$2" | cat - "$work/$1" >"$work/plant" && mv "$work/plant" "$work/$1"
  if "$root/scripts/check-layers" "$work" 2>"$work/said"; then
    echo "check-layers let '$2' in $1 pass" >&2
    exit 1
  fi
  grep -q "^$1:1: " "$work/said" || { echo "check-layers did not name $1:1:" >&2; cat "$work/said" >&2; exit 1; }
}
plant src/engine/Time.cpp '#include "game/Brick.h"'
plant src/app/Sound.cpp '#include "ui/Dialog.h"'
plant src/platform/SdlAudio.cpp '#include "app/Sound.h"'
plant src/game/Brick.cpp '#include "platform/SdlBackend.h"'
plant src/bot/Bot.cpp '#include "runner/CommandLine.h"'
plant src/scenes/GameSetup.cpp '#include <SDL.h>'
plant src/progress/Utils.cpp 'static int ticks() { return SDL_GetTicks(); }'
echo "check-layers names every planted include"

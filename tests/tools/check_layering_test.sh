#!/usr/bin/env bash
# The layering check on copies of src/ with one include added or taken away: an include up a tier
# fails with its line named, an include down passes, and a kept edge that no file uses fails.
set -u
root=${1:?source folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() { # name, wanted exit status, text the output must hold, edit to make in the copy
  local name=$1 want=$2 text=$3 edit=$4 out got
  rm -rf "$work/src" "$work/tools" && cp -r "$root/src" "$work/src"
  mkdir -p "$work/tools" && cp "$root/tools/check-layering.sh" "$work/tools/"
  (cd "$work" && eval "$edit")
  out=$("$work/tools/check-layering.sh" "$work" 2>&1)
  got=$?
  if [ "$got" != "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAILED $name: exit $got (wanted $want), output:"
    printf '%s\n' "$out"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}
expect "the tree as it stands" 0 "layering holds" ":"
expect "world up into combat" 1 'src/world/fog.cpp' 'echo "#include \"combat/fight_state.h\"" >>src/world/fog.cpp'
expect "definitions up into world" 1 'src/definitions/unit_stats.cpp' 'echo "#include \"world/unit.h\"" >>src/definitions/unit_stats.cpp'
expect "session up into the program" 1 'src/session/game.cpp' 'echo "#include \"program/start_up.h\"" >>src/session/game.cpp'
expect "engine into the game tier" 1 'src/engine/font.cpp' 'echo "#include \"world/unit.h\"" >>src/engine/font.cpp'
expect "platform up into sound" 1 'src/platform/ini.cpp' 'echo "#include \"sound/audio_list.h\"" >>src/platform/ini.cpp'
# The kept edges of these cases are added to the copy of the check, so that they hold whatever
# edges the game keeps.
keep_world_script='sed -i "s/^kept=(/kept=(\n  \"world script: kept for the test\"/" tools/check-layering.sh'
expect "a kept header in another file of its folder" 0 "layering holds" \
  "$keep_world_script"' && echo "#include \"script/quest_check.h\"" >>src/world/fog.cpp'
expect "a kept header from another folder" 1 'src/combat/fight_state.cpp' \
  "$keep_world_script"' && echo "#include \"script/quest_check.h\"" | tee -a src/world/fog.cpp src/combat/fight_state.cpp >/dev/null'
expect "screens down into the session" 0 "layering holds" 'echo "#include \"session/game.h\"" >>src/screens/city_screen.cpp'
expect "a kept edge no file uses" 1 "kept edge no longer used, remove it: world script" "$keep_world_script"
[ $failures = 0 ] && echo "all cases hold"
exit $((failures > 0))

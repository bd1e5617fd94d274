#!/usr/bin/env bash
# Fails when a lower-tier file (platform, foundation, engine, sound) includes a game-level header,
# or when a lower-tier library includes one above it (platform < foundation < engine < sound).
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
game='definitions|services|widgets|world|session|combat|script|ai|screens|frontend|program'
status=0
check() { # folder, the folders it must not include
  local hits
  hits=$(grep -rnE "#include \"($2)/" "src/$1" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "src/$1 must not include $2:"
    printf '%s\n' "$hits"
    status=1
  fi
}
check platform "foundation|engine|sound|$game"
check foundation "engine|sound|$game"
check engine "sound|$game"
check sound "$game"
[ $status = 0 ] && echo "layering holds"
exit $status

#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a folder above it. The lower tier knows nothing
# of the game (platform < foundation < engine < sound); the game tier builds on it in the order
# below, and may reach up only through the kept edges listed with their reasons.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
lower=(platform foundation engine sound)
game=(definitions services widgets world combat ai script session screens frontend program)

# Edges up the game tier that the game keeps: "folder folder: why". None now: the game tier runs
# only downward.
kept=(
)

status=0
report() { # what, hits
  echo "$1:"
  printf '%s\n' "$2"
  status=1
}
check_tier() { # the folders from the bottom up; what each may not include is everything above it
  local folders=("$@") i j above hits line from header allowed entry
  for ((i = 0; i < ${#folders[@]}; i++)); do
    above=()
    for ((j = i + 1; j < ${#folders[@]}; j++)); do above+=("${folders[j]}"); done
    [ ${#above[@]} = 0 ] && continue
    hits=$(grep -rnE "#include \"($(IFS='|'; echo "${above[*]}"))/" "src/${folders[i]}" 2>/dev/null)
    [ -z "$hits" ] && continue
    from=${folders[i]}
    local left=""
    while IFS= read -r line; do
      header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
      allowed=0
      for entry in "${kept[@]}"; do
        [ "${entry%%:*}" = "$from ${header%%/*}" ] && allowed=1
      done
      [ $allowed = 0 ] && left+="$line"$'\n'
    done <<<"$hits"
    [ -n "$left" ] && report "src/$from must not include ${above[*]}" "${left%$'\n'}"
  done
}

game_regex=$(IFS='|'; echo "${game[*]}")
for folder in "${lower[@]}"; do
  hits=$(grep -rnE "#include \"($game_regex)/" "src/$folder" 2>/dev/null)
  [ -n "$hits" ] && report "src/$folder must not include a game header" "$hits"
done
check_tier "${lower[@]}"
check_tier "${game[@]}"

# A kept edge that no file uses any more is dropped from the list.
for entry in "${kept[@]}"; do
  key=${entry%%:*}
  if ! grep -rqF "#include \"${key#* }/" "src/${key%% *}"; then
    echo "kept edge no longer used, remove it: $key"
    status=1
  fi
done

[ $status = 0 ] && echo "layering holds"
exit $status

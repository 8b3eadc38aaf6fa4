#!/usr/bin/env bash
# Fails when an include crosses the layering: a platform module's private headers (its src/)
# reached from outside that module, a platform module reaching one it does not declare (or game
# code), or a game folder reaching a folder above it in the order declared in CMakeLists.txt.
# Prints every offending include as FILE:LINE: reason.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The game folders, low to high, from the one list the build uses.
read -r -a game_order < <(sed -n 's/^set(BREACHLINE_GAME_FOLDERS \(.*\))$/\1/p' CMakeLists.txt)
if [ ${#game_order[@]} -eq 0 ]; then
  echo "check-layers: no BREACHLINE_GAME_FOLDERS list in CMakeLists.txt" >&2
  exit 2
fi

# Each platform module's declared dependencies, closed transitively.
declare -A deps
modules=()
for cm in platform/*/CMakeLists.txt; do
  m=$(basename "$(dirname "$cm")")
  modules+=("$m")
  deps[$m]=$(tr '\n' ' ' < "$cm" | sed -n 's/.*platform_module([a-z_]* *DEPENDS \([a-z_ ]*\).*/\1/p' | sed 's/ PRIVATE_LIBS.*//')
done
changed=1
while [ $changed -eq 1 ]; do
  changed=0
  for m in "${modules[@]}"; do
    for d in ${deps[$m]}; do
      for dd in ${deps[$d]:-}; do
        case " ${deps[$m]} " in *" $dd "*) ;; *) deps[$m]="${deps[$m]} $dd"; changed=1 ;; esac
      done
    done
  done
done

rank() {  # position of a game folder in the order, or empty
  local i
  for i in "${!game_order[@]}"; do
    if [ "${game_order[$i]}" = "$1" ]; then echo "$i"; fi
  done
  return 0
}

bad=0
report() { echo "$1: $2"; bad=1; }

while IFS= read -r -d '' file; do
  top=${file%%/*}
  n=0
  while IFS= read -r line; do
    n=$((n + 1))
    case $line in '#include "'*) ;; *) continue ;; esac
    inc=${line#\#include \"}
    inc=${inc%%\"*}
    itop=${inc%%/*}
    if [ "$itop" = "$inc" ]; then continue; fi  # generated headers and same-folder names
    if [ "$itop" = platform ]; then
      rest=${inc#platform/}
      im=${rest%%/*}
      if [ "$top" = platform ]; then
        rest=${file#platform/}
        fm=${rest%%/*}
        if [ "$im" != "$fm" ]; then
          case " ${deps[$fm]:-} " in
            *" $im "*) ;;
            *) report "$file:$n" "platform/$fm includes $inc, but does not declare platform/$im" ;;
          esac
        fi
      fi
      case $inc in
        platform/*/src/*)
          case $file in "platform/$im/"*) ;; *) report "$file:$n" "$inc is private to platform/$im" ;; esac ;;
      esac
      continue
    fi
    if [ "$top" = platform ]; then
      report "$file:$n" "the engine layer includes game code ($inc)"
      continue
    fi
    fr=$(rank "$top")
    ir=$(rank "$itop")
    if [ -z "$fr" ] || [ -z "$ir" ]; then continue; fi  # tests, benchmarks, tools
    if [ "$ir" -gt "$fr" ]; then
      report "$file:$n" "$top/ includes $inc, but $itop/ is above $top/ in the game folders' order (${game_order[*]})"
    fi
  done < "$file"
done < <(find platform "${game_order[@]}" tests bench -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null | sort -z)

if [ $bad -ne 0 ]; then
  echo "check-layers: failed" >&2
  exit 1
fi
echo "check-layers: platform modules and game folders include only downwards"

#!/usr/bin/env bash
# bench-peer.sh: the engine's physics side by side with Godot 3 (headless, its default Bullet
# engine and its own GodotPhysics) and with bare Bullet, on one seeded scene (bench/peer/).
#
# Builds bench_peer in a Release build (build-rel), installs godot3-server when it is missing,
# then runs every system on one pinned core, REPS times interleaved (default 3): a ray workload
# (1,000 rays of 50 m per frame) and the physics step with bodies kept awake and with bodies
# allowed to sleep, 600 frames of 1/60 s each. The engine and bare Bullet step both at their own
# defaults and at GodotPhysics's settings (its solver passes and its sleeping delay and
# thresholds, as its run reports them). Checks that every system hit the same rays, then prints
# one line of medians and ratios. Not part of ./test.
#
#   scripts/bench-peer.sh            CORE=5 REPS=5 scripts/bench-peer.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
reps=${REPS:-3}
core=${CORE:-$(( $(nproc) - 1 ))}
build=${BUILD:-build-rel}

if ! command -v godot3-server >/dev/null 2>&1; then
  echo "Installing godot3-server (the peer engine; nothing of it is kept in the project)"
  if [ "$(id -u)" -eq 0 ]; then as_root=(); elif command -v sudo >/dev/null 2>&1; then as_root=(sudo); else
    echo "error: godot3-server is missing and neither root nor sudo is available" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq || true
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends godot3-server
fi

scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_peer >/dev/null
peer="$build/bench/bench_peer"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$peer" scene "$work/scene.txt"
# One copy of the Godot project per physics engine (Godot writes into its project folder).
for engine in Bullet GodotPhysics; do
  cp -r bench/peer/godot "$work/godot-$engine"
  printf '[physics]\n\n3d/physics_engine="%s"\n' "$engine" >"$work/godot-$engine/override.cfg"
done

# GodotPhysics's sleeping settings, from its own space; its solver passes (8) are fixed in its
# physics server, which a script cannot read.
settings=$(cd "$work" && godot3-server --path "$work/godot-GodotPhysics" -s res://peer.gd mode=settings 2>/dev/null |
  grep '^SETTINGS' || true)
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p"; }
sleep_time=$(field sleep_time <<<"$settings"); sleep_linear=$(field sleep_linear <<<"$settings")
sleep_angular=$(field sleep_angular <<<"$settings")
if [ -z "$sleep_time" ] || [ -z "$sleep_linear" ] || [ -z "$sleep_angular" ]; then
  echo "error: GodotPhysics did not report its sleeping settings" >&2
  exit 1
fi
iterations=8
matched=("iterations=$iterations" "sleep_time=$sleep_time" "sleep_linear=$sleep_linear" "sleep_angular=$sleep_angular")

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
results="$work/results.txt"  # lines: system mode value [extra]

run_engine() {  # system mode rep
  local out
  out=$(taskset -c "$core" "$peer" run "$1" "$work/scene.txt" "$2" "$work/hits-$1-$3.txt")
  echo "$1 $2 $(field us <<<"$out") $(field allocs <<<"$out")" >>"$results"
}
run_matched() {  # system mode: at GodotPhysics's settings, recorded as SYSTEM-matched
  local out
  out=$(taskset -c "$core" "$peer" run "$1" "$work/scene.txt" "$2" "${matched[@]}")
  echo "$1-matched $2 $(field us <<<"$out") $(field allocs <<<"$out")" >>"$results"
}
run_godot() {  # engine mode rep
  local out
  out=$(cd "$work" && taskset -c "$core" godot3-server --path "$work/godot-$1" -s res://peer.gd --fixed-fps 60 \
    scene="$work/scene.txt" mode="$2" hits="$work/hits-godot-$1-$3.txt" 2>/dev/null | grep '^RESULT' || true)
  if [ -z "$out" ]; then
    echo "error: Godot ($1, $2) gave no result" >&2
    exit 1
  fi
  echo "godot-$1 $2 $(field us <<<"$out") $(field call_us <<<"$out")" >>"$results"
}

for rep in $(seq "$reps"); do
  echo "repetition $rep of $reps on core $core"
  for mode in rays awake sleep; do
    run_engine engine "$mode" "$rep"
    run_engine bullet "$mode" "$rep"
    for engine in Bullet GodotPhysics; do run_godot "$engine" "$mode" "$rep"; done
    if [ "$mode" != rays ]; then
      run_matched engine "$mode"
      run_matched bullet "$mode"
    fi
  done
  for engine in Bullet GodotPhysics; do run_godot "$engine" empty "$rep"; done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Every system must hit the same rays (by construction every ray hits something within 45 m);
# how many distances agree with the engine's to a millimetre is reported alongside.
agree() {  # hits file -> "same-hits within-1mm"
  paste -d' ' "$work/hits-engine-1.txt" "$1" | awk '
    { n++; if ($1 == $3) same++; d = $2 - $4; if (d < 0) d = -d; if ($1 == 1 && $3 == 1 && d <= 0.001) close1++ }
    END { printf "%d %d %d\n", same, close1, n }'
}
read -r same_b close_b total < <(agree "$work/hits-bullet-1.txt")
read -r same_gb close_gb _ < <(agree "$work/hits-godot-Bullet-1.txt")
read -r same_gp close_gp _ < <(agree "$work/hits-godot-GodotPhysics-1.txt")
for s in "$same_b" "$same_gb" "$same_gp"; do
  if [ "$s" != "$total" ]; then
    echo "error: the systems hit different rays (bare Bullet $same_b, Godot Bullet $same_gb, GodotPhysics $same_gp of $total)" >&2
    exit 1
  fi
done

median() {  # system mode [column] -> median over the repetitions
  awk -v s="$1" -v m="$2" -v c="${3:-3}" '$1 == s && $2 == m { print $c }' "$results" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
calc() { awk "BEGIN { printf \"$1\", $2 }"; }

ray=$(median engine rays); ray_b=$(median bullet rays)
# Godot's ray: the call, less the same call on a ray that meets nothing (the script's and the
# binding's cost); the ratios use the net figure.
ray_gb_raw=$(median godot-Bullet rays); ray_gp_raw=$(median godot-GodotPhysics rays)
ray_gb=$(calc %.4f "$ray_gb_raw - $(median godot-Bullet rays 4)")
ray_gp=$(calc %.4f "$ray_gp_raw - $(median godot-GodotPhysics rays 4)")
awake=$(median engine awake); awake_b=$(median bullet awake)
sleep_=$(median engine sleep); sleep_b=$(median bullet sleep)
# Godot's step: the frame's time around the physics server step, less an empty scene's frame.
gstep() { calc %.1f "$(median "godot-$1" "$2") - $(median "godot-$1" empty)"; }
awake_gb=$(gstep Bullet awake); awake_gp=$(gstep GodotPhysics awake)
sleep_gb=$(gstep Bullet sleep); sleep_gp=$(gstep GodotPhysics sleep)
awake_m=$(median engine-matched awake); awake_mb=$(median bullet-matched awake)
sleep_m=$(median engine-matched sleep); sleep_mb=$(median bullet-matched sleep)

printf 'peer physics, median of %s on core %s, load %s -> %s: ray %.2f us = %.1fx Godot Bullet (%.2f, net %.2f), %.1fx GodotPhysics (%.2f, net %.2f), %.1fx bare Bullet (%.2f); step awake %.1f us = %.3fx bare Bullet (%.1f), Godot Bullet %s, GodotPhysics %s; step may sleep %.1f us = %.3fx bare Bullet (%.1f), Godot Bullet %s, GodotPhysics %s; Godot Bullet / ours: awake %.2fx, may sleep %.2fx; at GodotPhysics settings (%s iterations, sleep after %s s below %s m/s and %s rad/s): step awake %.1f us = %.3fx GodotPhysics, %.3fx bare Bullet (%.1f), may sleep %.1f us = %.3fx GodotPhysics, %.3fx bare Bullet (%.1f); same hits %s/%s (within 1 mm of ours: bare Bullet %s, Godot Bullet %s, GodotPhysics %s); heap allocations per ray %s, per step awake %s, may sleep %s (bare Bullet %s)\n' \
  "$reps" "$core" "$load_before" "$load_after" \
  "$ray" "$(calc %.4f "$ray_gb / $ray")" "$ray_gb_raw" "$ray_gb" "$(calc %.4f "$ray_gp / $ray")" "$ray_gp_raw" "$ray_gp" \
  "$(calc %.4f "$ray_b / $ray")" "$ray_b" \
  "$awake" "$(calc %.4f "$awake / $awake_b")" "$awake_b" "$awake_gb" "$awake_gp" \
  "$sleep_" "$(calc %.4f "$sleep_ / $sleep_b")" "$sleep_b" "$sleep_gb" "$sleep_gp" \
  "$(calc %.4f "$awake_gb / $awake")" "$(calc %.4f "$sleep_gb / $sleep_")" \
  "$iterations" "$sleep_time" "$sleep_linear" "$sleep_angular" \
  "$awake_m" "$(calc %.4f "$awake_m / $awake_gp")" "$(calc %.4f "$awake_m / $awake_mb")" "$awake_mb" \
  "$sleep_m" "$(calc %.4f "$sleep_m / $sleep_gp")" "$(calc %.4f "$sleep_m / $sleep_mb")" "$sleep_mb" \
  "$same_b" "$total" "$close_b" "$close_gb" "$close_gp" \
  "$(median engine rays 4)" "$(median engine awake 4)" "$(median engine sleep 4)" "$(median bullet sleep 4)"

#!/usr/bin/env bash
# The difficulty table: every story mission played by the autoplayer (breachline --autoplay) in
# each style and on several seeds, side by side on the machine's cores, summed up in
# docs/balance.md with the machine and the date, and checked against the balance targets.
#
#   scripts/balance.sh                      # all missions x 10 seeds x idle, spray, player
#   scripts/balance.sh --missions "0 5" --seeds 3 --out /tmp/b.md
#   scripts/balance.sh --check FILE         # the targets against result lines kept from a run
#
# Options: --build DIR (default build), --seeds N (seeds 1..N, default 10), --missions "M ..."
# (default all), --styles "S ..." (default "idle spray player"), --fps N (default 30),
# --out FILE (default docs/balance.md), --results FILE (where the raw result lines go, default
# DIR/balance-results.txt), --jobs N (default nproc).
# Exit status: 0 when every target holds, 1 when one fails (the table is written either way),
# 2 for bad options or a missing executable.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build seeds=10 missions="" styles="idle spray player" fps=30 out=docs/balance.md results="" jobs=$(nproc)
check=""
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --seeds) seeds=$2; shift 2 ;;
    --missions) missions=$2; shift 2 ;;
    --styles) styles=$2; shift 2 ;;
    --fps) fps=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --results) results=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --check) check=$2; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "balance: unknown option $1" >&2; exit 2 ;;
  esac
done

# The targets, from result lines on standard input: one line per failed target (per mission),
# then a summary line.
check_targets() {
  awk '
    function val(k,   i, kv) { for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == k) return kv[2] } return "" }
    function fail(text) { print "FAIL " text; failed++ }
    $1 == "result" {
      m = val("mission") + 0; s = val("style"); o = val("outcome"); t = val("time") + 0
      if (m > maxm) maxm = m
      seen[m] = 1
      runs[m, s]++
      if (o == "won") { wins[m, s]++; wt[m, s, wins[m, s]] = t
                        if (s == "player") { kc[m] += val("kills_companion")
                                             ka[m] += val("kills_player") + val("kills_companion") + val("kills_own_side") + val("kills_other") } }
      if (s == "idle" && o != "lost") idleNotLost[m]++
      if (s == "idle" && o == "lost" && t < 5) { idleEarly[m]++; if (!(m in idleFirst) || t < idleFirst[m]) idleFirst[m] = t }
      own[m] += val("kills_own_side")
      if (val("open_near_max") + 0 > 10) { openRuns[m]++; if (val("open_near_max") + 0 > openMax[m]) openMax[m] = val("open_near_max") + 0 }
      if (s == "player") { n = split(val("cover_each"), c, ","); for (i = 1; i <= n; i++) { soldiers[m]++; if (c[i] == "0.0") nocover[m]++ } }
    }
    function median(m, s, n,   i, j, a, x) {
      for (i = 1; i <= n; i++) a[i] = wt[m, s, i]
      for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
      for (m = 0; m <= maxm; m++) {
        if (!seen[m]) continue
        if (idleNotLost[m]) fail("mission " m ": idle does not lose " idleNotLost[m] " of " runs[m, "idle"] " runs")
        if (idleEarly[m]) fail("mission " m ": idle loses sooner than 5 s after the briefing in " idleEarly[m] " of " runs[m, "idle"] " runs (earliest " idleFirst[m] " s)")
        if (own[m]) fail("mission " m ": " own[m] " soldiers killed by their own side")
        if (openRuns[m]) fail("mission " m ": a soldier stood in the open within 8 m for over 10 s in " openRuns[m] " runs (longest " openMax[m] " s)")
        if (nocover[m]) fail("mission " m ": " nocover[m] " of " soldiers[m] " soldiers never in cover (player)")
        if (runs[m, "player"]) {
          r = wins[m, "player"] / runs[m, "player"]
          if (m == 0 && r < 0.9) fail("mission 0: player wins " wins[m, "player"] + 0 " of " runs[m, "player"] " (target: 9 of 10)")
          if (m == 19 && (r < 0.3 || r > 0.6)) fail("mission 19: player wins " wins[m, "player"] + 0 " of " runs[m, "player"] " (target: 3 to 6 of 10)")
          for (l = m + 1; l <= maxm; l++)
            if (runs[l, "player"] && wins[l, "player"] / runs[l, "player"] - r > 0.2 + 1e-9)
              fail("mission " m ": player wins " wins[m, "player"] + 0 ", more than 2 in 10 fewer than in the later mission " l " (" wins[l, "player"] + 0 ")")
          if (wins[m, "player"]) {
            md = median(m, "player", wins[m, "player"])
            if (md < 30 || md > 180) fail("mission " m ": player wins in a median " md " s (target: 30 to 180 s)")
            if (ka[m] > 0 && (kc[m] / ka[m] < 0.1 || kc[m] / ka[m] > 1 / 3))
              fail("mission " m ": the companion makes " int(100 * kc[m] / ka[m] + 0.5) "% of the kills in won runs (target: 10% to 33%)")
          }
        }
        if (runs[m, "spray"]) {
          if (m == 0 && wins[m, "spray"] / runs[m, "spray"] > 0.5) fail("mission 0: spray wins " wins[m, "spray"] " of " runs[m, "spray"] " (target: at most half)")
          if (m >= 5 && wins[m, "spray"] > 0) fail("mission " m ": spray wins " wins[m, "spray"] " of " runs[m, "spray"] " (target: none from mission 5 on)")
        }
      }
      if (!failed) print "all targets hold"; else print failed " targets fail"
      exit failed > 0
    }'
}

if [ -n "$check" ]; then
  [ -r "$check" ] || { echo "balance: cannot read $check" >&2; exit 2; }
  out_text=$(check_targets < "$check") && status=0 || status=1
  echo "$out_text"
  exit $status
fi

bin=$build/breachline
[ -x "$bin" ] || { echo "balance: no executable at $bin (build it first: scripts/build.sh $build)" >&2; exit 2; }
if [ -z "$missions" ]; then
  count=$("$bin" --help | sed -n 's/.*--mission N .* 0\.\.\([0-9]*\).*/\1/p')
  [ -n "$count" ] || { echo "balance: cannot read the mission count from $bin --help" >&2; exit 2; }
  missions=$(seq 0 "$count" | tr '\n' ' ')
fi
results=${results:-$build/balance-results.txt}

# The tree the table is made from (before the table itself is rewritten).
commit=$(git describe --always --dirty 2>/dev/null || echo unknown)
start=$(date +%s)
for m in $missions; do for s in $styles; do for seed in $(seq 1 "$seeds"); do echo "$m $s $seed"; done; done; done |
  xargs -P "$jobs" -n 3 sh -c '"$0" --autoplay "$2" --mission "$1" --seed "$3" --fps '"$fps"' --quiet | grep "^result "' "$bin" |
  sort -t' ' -k2,2V -k3,3 -k4,4V > "$results"
elapsed=$(( $(date +%s) - start ))
runs=$(wc -l < "$results")

targets=$(check_targets < "$results") && status=0 || status=1

# The table: one block per style, a row per mission.
table=$(awk -v styles="$styles" '
  function val(k,   i, kv) { for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == k) return kv[2] } return "" }
  function med(arr, n,   i, j, a, x) {
    if (n == 0) return "-"
    for (i = 1; i <= n; i++) a[i] = arr[i]
    for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  $1 == "result" {
    m = val("mission") + 0; s = val("style"); o = val("outcome"); k = m SUBSEP s
    if (!(k in runs)) { order[++rows] = k }
    runs[k]++
    if (m > maxm) maxm = m
    if (o == "won") { w = ++wins[k]; wt[k, w] = val("time"); hp[k, w] = val("hp")
                      kc[k] += val("kills_companion"); ka[k] += val("kills_player") + val("kills_companion") + val("kills_own_side") + val("kills_other") }
    else if (o == "lost") { l = ++losses[k]; lt[k, l] = val("time") }
    else timeouts[k]++
    own[k] += val("kills_own_side"); other[k] += val("kills_other")
    sol = val("soldiers"); soldiers[k] += sol; cover[k] += val("cover")
    n = split(val("cover_each"), c, ","); for (i = 1; i <= n; i++) if (c[i] == "0.0") nocover[k]++
    if (val("open_near_max") + 0 > openmax[k]) openmax[k] = val("open_near_max") + 0
  }
  END {
    ns = split(styles, st, " ")
    for (si = 1; si <= ns; si++) {
      s = st[si]
      printf "\n### %s\n\n", s
      print "| mission | won | median time won / lost (s) | median hp at a win | companion kills | own-side kills | cover per soldier (s) | soldier runs never in cover | longest in the open within 8 m (s) |"
      print "|---|---|---|---|---|---|---|---|---|"
      for (m = 0; m <= maxm; m++) {
        k = m SUBSEP s
        if (!(k in runs)) continue
        for (i = 1; i <= wins[k]; i++) { a[i] = wt[k, i]; b[i] = hp[k, i] }
        for (i = 1; i <= losses[k]; i++) d[i] = lt[k, i]
        mw = med(a, wins[k] + 0); mh = med(b, wins[k] + 0); ml = med(d, losses[k] + 0)
        share = ka[k] > 0 ? sprintf("%d of %d (%d%%)", kc[k], ka[k], int(100 * kc[k] / ka[k] + 0.5)) : "-"
        won = sprintf("%d of %d", wins[k], runs[k]) (timeouts[k] ? sprintf(", %d timed out", timeouts[k]) : "")
        printf "| %d | %s | %s / %s | %s | %s | %d | %.1f | %d of %d | %.1f |\n", m, won, mw, ml, mh, share, own[k],
               soldiers[k] ? cover[k] / soldiers[k] : 0, nocover[k], soldiers[k], openmax[k]
        delete a; delete b; delete d
      }
    }
  }' "$results")

{
  echo "# Balance: the story missions as a player plays them"
  echo
  echo "Made by \`scripts/balance.sh\` on $(date -u +%Y-%m-%d) (UTC), commit $commit,"
  echo "on $(nproc) cores of $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1) ($runs runs in ${elapsed} s, $jobs at a time)."
  echo "Each mission is played by \`breachline --autoplay STYLE --mission M --seed S --fps $fps\` on seeds 1 to $seeds."
  echo "How the autoplayer sees and acts: docs/architecture.md, \"The autoplayer\"."
  echo
  echo "Tuned so far: no soldier's grenade lands among his own side and no burst is fired with a squad"
  echo "mate within the gun's spread; idle loses every mission, none sooner than 5 s after the briefing"
  echo "(the storey patrol walks behind the soldiers' walls; grenades, whose blast takes its full damage"
  echo "off the player, are rare and weaker); the difficulty columns rise monotonically. A squad fires in"
  echo "turns (the mission table's \`firingAtOnce\`, 2 in mission 0 rising to 5 from mission 3): the rest"
  echo "hold their cover until a soldier firing falls, stops being aware or goes 2 s without a shot. The patrol"
  echo "of mission 6 and the ambushers of mission 9 miss as the soldiers do. Not yet met: the first"
  echo "missions are won in seconds and by \`spray\` too, the companion makes few kills, from mission 17"
  echo "on \`player\` kills 12 to 17 soldiers and is worn down before the last; missions 4 and 9 time"
  echo "out with the player pinned near the start. The targets that fail: below the tables."
  echo "Made again (\`scripts/balance.sh\`) whenever the mission table changes."
  echo
  echo "- **won**: runs won of those played; a run still going 300 s after the briefing counts as timed out."
  echo "- **time**: seconds from the briefing's end to the victory or defeat banner (medians over the runs won, and lost)."
  echo "- **companion kills**: in the runs won, the companion's kills of all kills."
  echo "- **own-side kills**: soldiers killed by their own side's bullets, over all runs."
  echo "- **cover per soldier**: seconds each soldier spent in cover, on average; **never in cover**: soldiers (over all runs)"
  echo "  that never took cover."
  echo "- **longest in the open within 8 m**: the longest stretch any soldier stood out of cover within 8 m of the player."
  echo "$table"
  echo
  echo "## Targets"
  echo
  echo "- \`idle\` loses every mission, and never sooner than 5 s after the briefing ends."
  echo "- \`player\` wins mission 0 in at least 9 of 10 seeds and mission 19 in 3 to 6 of 10; no mission's win rate is"
  echo "  more than 2 in 10 below a later mission's; median time to win between 30 s and 3 minutes."
  echo "- \`spray\` wins mission 0 at most half the time and no mission from 5 on."
  echo "- No soldier dies to his own side's fire in the whole table; each soldier spends time in cover, and none stands"
  echo "  in the open within 8 m of the player for more than 10 s."
  echo "- The companion makes between a tenth and a third of the kills in won missions."
  echo
  echo "\`scripts/balance.sh --check $results\` says which fail; on this run:"
  echo
  echo '```'
  echo "$targets"
  echo '```'
} > "$out"
echo "$targets"
echo "balance: $runs runs in ${elapsed} s; the table is in $out, the result lines in $results"
exit $status

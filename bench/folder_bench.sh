#!/usr/bin/env bash
# Folder runs against diff -r (and diff -rq), side by side in one run: warm and
# cold page cache, pinned to two cores, 50,000 and 200,000 pairs, and the same
# run in the window. Writes the "Folder runs" section of docs/PERFORMANCE.md.
#
#   bench/folder_bench.sh [BUILD_DIR] [PAIRS...]     (default: build 50000 200000)
#
# Trees come from bench/gen_tree.py (1-8 KB files in 200 folders, 2% differ in
# one byte, 1% one-sided) under $BENCH_DIR (default /tmp/veltrane-bench). The
# cold runs drop the page cache before every run (echo 3 >
# /proc/sys/vm/drop_caches), so they need root; without it they are left out.
# The floor is a program that only walks both trees and reads and compares
# every pair (no records, no order): built from $FLOOR_SOURCE (default
# /work/shared/yardsticks/tree_floor.c) into $BENCH_DIR, run with -u (a
# descriptor table a thread) warm and -U (io_uring) cold, in the same
# hyperfine calls as the tools. $BENCH_CORES (say 10-14) pins the warm runs
# and the window's of a shared machine to cores others leave alone (the cold runs, bound by
# the disk, use every core); PIN_CORES the two-core runs.
# Needs hyperfine, taskset, /usr/bin/time, python3, cc (and liburing-dev for
# the floor).

set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
[[ $build == /* ]] || build="$PWD/$build"
shift || true
sizes=("$@")
[[ ${#sizes[@]} -eq 0 ]] && sizes=(50000 200000)
work="${BENCH_DIR:-/tmp/veltrane-bench}"
cli="$build/bin/veltrane-cli"
window="$build/bin/window_bench"
doc=docs/PERFORMANCE.md
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)"; exit 2; }
mkdir -p "$work"
# Two cores for the pinned runs; on a shared machine, two that no one else
# keeps busy (PIN_CORES=4,5).
pin="${PIN_CORES:-0,1}"
pin_note=""
[[ $pin != 0,1 ]] && pin_note=" (cores $pin rather than 0,1, which other programs kept busy during the run)"
cold=0
[[ -w /proc/sys/vm/drop_caches ]] && cold=1
on="" pin_all=()
if [[ -n "${BENCH_CORES:-}" ]]; then
  on="taskset -c $BENCH_CORES "
  pin_all=(taskset -c "$BENCH_CORES")
fi
floor="$work/tree_floor"
floor_source="${FLOOR_SOURCE:-/work/shared/yardsticks/tree_floor.c}"
if [[ -f "$floor_source" ]] && cc -O2 -pthread -o "$floor" "$floor_source" -luring 2>/dev/null; then
  have_floor=1
else
  have_floor=0
  echo "no floor program (needs $floor_source and liburing-dev): its columns are left empty"
fi
drop='sync; echo 3 > /proc/sys/vm/drop_caches'

median() {  # hyperfine's median of a JSON export, in seconds
  python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"])' "$1" "${2:-0}"
}
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
verdict() { python3 -c "print('met' if $1 else '**not met**')"; }
peak_rss_mb() {  # peak RSS of one run, in MB; both tools exit 1 when pairs differ
  (/usr/bin/time -f "%M" "$@" 2>&1 >/dev/null || true) | tail -1 | awk '{printf "%d", $1 / 1024}'
}
window_time() {  # the middle of 3 window runs, in seconds
  for i in 1 2 3; do "${pin_all[@]}" "$window" a/ b/ "$work/outw.txt" 2>/dev/null | sed -n 's/^run: \([0-9.]*\) s.*/\1/p'; done |
    sort -n | sed -n 2p
}

warm_rows="" cold_rows="" pinned_rows="" stop_rows="" goal_rows=""
declare -A cli_t per_pair win_t
for n in "${sizes[@]}"; do
  tree="$work/tree-$n"
  [[ -d "$tree/a" ]] || python3 bench/gen_tree.py "$tree" "$n" 200
  cd "$tree"
  run_cli="$cli --sub --quiet --output $work/out-$n.txt a/ b/"
  # Warm: the tools and the floor in one hyperfine call, so they share the
  # machine's state.
  floor_warm=() floor_cold=() floor_pinned=()
  if [[ $have_floor == 1 ]]; then
    floor_warm=("$on$floor -u a b")
    floor_cold=(-n floor "$floor -U a b")
    floor_pinned=("taskset -c $pin $floor -u a b")
  fi
  hyperfine -N --warmup 2 --runs 7 -i --export-json "$work/warm-$n.json" "$on$run_cli" "${on}diff -r a b" \
    "${on}diff -rq a b" "${floor_warm[@]}" >/dev/null
  c=$(median "$work/warm-$n.json" 0) r=$(median "$work/warm-$n.json" 1) rq=$(median "$work/warm-$n.json" 2)
  f="–" fr="–"
  if [[ $have_floor == 1 ]]; then
    f=$(median "$work/warm-$n.json" 3)
    fr=$(ratio "$c" "$f")
  fi
  cli_t[$n]=$c
  per_pair[$n]=$(python3 -c "print('%.2f' % ($c / $n * 1e6))")
  cli_rss=$(peak_rss_mb $run_cli)
  diff_rss=$(peak_rss_mb diff -r a b)
  w="" wr="-"
  if [[ -x "$window" ]]; then
    w=$(window_time)
    wr=$(ratio "$w" "$c")
    win_t[$n]=$w
    for at in 50 200 400; do
      ms=$("${pin_all[@]}" "$window" a/ b/ "$work/outw.txt" --stop-after "$at" 2>/dev/null |
        sed -n 's/^stop took effect after \([0-9.]*\) ms/\1/p')
      stop_rows+="| $n | $at ms | ${ms:-run ended first} ms |"$'\n'
    done
  fi
  warm_rows+="| $n | $c s | $cli_rss MB | $r s | $diff_rss MB | $rq s | $(ratio "$rq" "$c")x | $f s | ${fr}x | ${per_pair[$n]} us | ${w:-–} s | ${wr}x |"$'\n'
  if [[ $n == 50000 ]]; then
    speed=$(ratio "$rq" "$c")
    goal_rows+="| 50,000 pairs warm: >= 5x \`diff -rq\` | ${speed}x | $(verdict "$speed >= 5") |"$'\n'
    if [[ $have_floor == 1 ]]; then
      goal_rows+="| 50,000 pairs warm: within 3x of the floor (\`tree_floor -u\`) | ${fr}x | $(verdict "$fr <= 3") |"$'\n'
    fi
    if [[ $cold == 1 ]]; then
      hyperfine --runs 3 -i --prepare "$drop" --export-json "$work/cold-$n.json" \
        -n veltrane-cli "$run_cli" -n "diff -rq" "diff -rq a b" "${floor_cold[@]}" >/dev/null
      cc=$(median "$work/cold-$n.json" 0) cr=$(median "$work/cold-$n.json" 1) cf="–" cfr="–"
      if [[ $have_floor == 1 ]]; then
        cf=$(median "$work/cold-$n.json" 2)
        cfr=$(ratio "$cc" "$cf")
      fi
      cold_rows+="| $n | $cc s | $cr s | $cf s | $(ratio "$cr" "$cc")x | ${cfr}x |"$'\n'
      goal_rows+="| 50,000 pairs cold: >= 4x \`diff -rq\` | $(ratio "$cr" "$cc")x | $(verdict "$cr / $cc >= 4") |"$'\n'
      if [[ $have_floor == 1 ]]; then
        goal_rows+="| 50,000 pairs cold: within 1.3x of the floor (\`tree_floor -U\`) | ${cfr}x | $(verdict "$cfr <= 1.3") |"$'\n'
      fi
    fi
    hyperfine -N --warmup 2 --runs 7 -i --export-json "$work/pinned-$n.json" \
      "taskset -c $pin $run_cli" "taskset -c $pin diff -rq a b" "${floor_pinned[@]}" >/dev/null
    pc=$(median "$work/pinned-$n.json" 0) pr=$(median "$work/pinned-$n.json" 1) pf="–"
    [[ $have_floor == 1 ]] && pf=$(median "$work/pinned-$n.json" 2)
    pinned_rows+="| $n | $pc s | $pr s | $pf s | $(ratio "$pr" "$pc")x |"$'\n'
    goal_rows+="| 50,000 pairs warm, \`taskset -c $pin\`: >= 2x \`diff -rq\` | $(ratio "$pr" "$pc")x | $(verdict "$pr / $pc >= 2") |"$'\n'
  fi
  if [[ $n == 200000 ]]; then
    if [[ -n "${per_pair[50000]:-}" ]]; then
      lin=$(ratio "${per_pair[200000]}" "${per_pair[50000]}")
      goal_rows+="| 200,000 pairs linear: time a pair within 20% of the 50,000 run | ${lin}x | $(verdict "$lin <= 1.2") |"$'\n'
    fi
    goal_rows+="| 200,000 pairs: peak RSS <= 100 MB | $cli_rss MB | $(verdict "$cli_rss <= 100") |"$'\n'
  fi
  if [[ -n "$w" ]]; then
    goal_rows+="| window <= 1.3x the command line, $n pairs | ${wr}x | $(verdict "$wr <= 1.3") |"$'\n'
  fi
  cd - >/dev/null
done
if [[ -n "$stop_rows" ]]; then
  worst=$(printf '%s' "$stop_rows" | sed -n 's/^| [0-9]* | [0-9]* ms | \([0-9.]*\) ms |$/\1/p' | sort -n | tail -1)
  [[ -n "$worst" ]] && goal_rows+="| Stop within 100 ms | ${worst} ms at most | $(verdict "$worst <= 100") |"$'\n'
fi

load=$(cut -d' ' -f1-3 /proc/loadavg)
section=$(cat <<EOT
<!-- folder:begin -->
## Folder runs

Measured by \`bench/folder_bench.sh\` on $(date -u +%Y-%m-%d) at $(date -u +%H:%M) UTC: $(nproc) cores, $(uname -sr),
load average $load at the end; trees from \`bench/gen_tree.py\` (1-8 KB files in 200 folders, 2% of the
pairs differing in one byte, 1% one-sided; binary mode, the output file written). Medians of 7 runs after
two warm-ups (hyperfine, warm page cache), the tools of a table run in the same hyperfine call; cold: 3
runs each, the page cache dropped before every run; the window's time is the middle of 3 offscreen runs
of \`window_bench\` (Compare clicked, Sub Folder set).${on:+ The warm runs and the window on cores $BENCH_CORES (\`taskset\`), which other programs left alone; the cold runs, bound by the disk, on all cores.}
The floor (\`tree_floor\`, a yardstick outside the project) walks both trees and reads and compares
every pair as fast as the machine allows, writing nothing: warm with a descriptor table a thread
(\`-u\`), cold with io_uring (\`-U\`).

| goal | measured | |
|---|---|---|
${goal_rows}
Warm page cache:

| pairs | veltrane-cli | RSS | diff -r | RSS | diff -rq | speed-up vs diff -rq | floor | against the floor | time a pair | window | window / cli |
|---|---|---|---|---|---|---|---|---|---|---|---|
${warm_rows}
Cold page cache:

| pairs | veltrane-cli | diff -rq | floor | speed-up vs diff -rq | against the floor |
|---|---|---|---|---|---|
${cold_rows}
Pinned to two cores (\`taskset -c $pin\` for every program), warm$pin_note:

| pairs | veltrane-cli | diff -rq | floor | speed-up vs diff -rq |
|---|---|---|---|---|
${pinned_rows}
Stop in the window, pressed that long after Compare:

| pairs | pressed after | run ended after the press |
|---|---|---|
${stop_rows}
How a run goes: the walk lists a folder once (its files and its subfolders) and announces all its
pairs to the engine (\`QueuePair\`, which notes each side's folder: one \`stat\` a folder), and then
lists the folder it enters next and announces its pairs too, while the workers compare these; worker threads, one fewer than the usable
cores, each with a descriptor table of its own, claim 16 pairs at a time, open each file by name in
the folder they hold (\`openat\`, \`fstat\`, \`read\`, \`close\`: eight calls a pair), compare the pair
whole, up to 256 pairs ahead, and keep verdict and record; the walk's \`MatchPair\` takes them in
order, compares unclaimed pairs itself while its own is still at a worker, and the records go out in
batches of 256 KiB. A worker wakes the walk only when it waits for that very pair, and reuses its
buffers from pair to pair. On a cold cache a worker whose batch waited for the disk reads its next
batch's 32 files ahead (open, \`POSIX_FADV_WILLNEED\`, close) through an io_uring ring of its own, all at once, and then reads and compares them. In the window the walk's event pass after a pair is left out while the last
one found nothing to do and less than 1 ms has gone by. The report box's document takes a line as a
\`QTextDocument\` block in about 2.8 us, as long as the rest of a small pair's work: in a quick run
(2,048 lines waiting within one 50 ms sync) a thread of its own builds it, 512 lines at a time, while
the box shows the newest lines, and the window's thread puts it in place once at the end
(\`setDocument\`, about 7 ms at 50,000 lines and 27 ms at 200,000; see the goal table above).
<!-- folder:end -->
EOT
)
python3 bench/put_section.py "$doc" folder "$section"
echo "wrote the folder section of $doc"

#!/usr/bin/env bash
# Folder runs against diff -r and diff -rq, and the same run in the window.
# Writes the "Folder runs" section of docs/PERFORMANCE.md.
#
#   bench/folder_bench.sh [BUILD_DIR] [PAIRS...]     (default: build 10000 50000 200000)
#
# Trees come from bench/gen_tree.py (1-8 KB files in 200 folders, 2% differ
# in one byte, 1% one-sided) under $BENCH_DIR (default /tmp/veltrane-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
sizes=("${@:-10000 50000 200000}")
[[ $# -eq 0 ]] && sizes=(10000 50000 200000)
work="${BENCH_DIR:-/tmp/veltrane-bench}"
cli="$PWD/$build/bin/veltrane-cli"
window="$PWD/$build/bin/window_bench"
doc=docs/PERFORMANCE.md
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)"; exit 2; }
mkdir -p "$work"

median() {  # hyperfine's median of a JSON export, in seconds
  python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"
}

rows=""
stop_rows=""
for n in "${sizes[@]}"; do
  tree="$work/tree-$n"
  [[ -d "$tree/a" ]] || python3 bench/gen_tree.py "$tree" "$n" 200
  cd "$tree"
  hyperfine -N --warmup 2 --runs 7 -i --export-json "$work/cli-$n.json" \
    "$cli --sub --output $work/out-$n.txt a/ b/" >/dev/null
  hyperfine -N --warmup 2 --runs 7 -i --export-json "$work/diffr-$n.json" "diff -r a b" >/dev/null
  hyperfine -N --warmup 2 --runs 7 -i --export-json "$work/diffrq-$n.json" "diff -rq a b" >/dev/null
  cli_t=$(median "$work/cli-$n.json"); r=$(median "$work/diffr-$n.json"); rq=$(median "$work/diffrq-$n.json")
  # Both exit 1 when pairs differ; only the figure matters here.
  cli_rss=$( (/usr/bin/time -f "%M" "$cli" --sub --output "$work/out-$n.txt" a/ b/ 2>&1 >/dev/null || true) | tail -1)
  diff_rss=$( (/usr/bin/time -f "%M" diff -r a b 2>&1 >/dev/null || true) | tail -1)
  win_t=""
  if [[ -x "$window" ]]; then
    best=""
    for i in 1 2 3; do
      t=$("$window" a/ b/ "$work/outw-$n.txt" 2>/dev/null | sed -n 's/^run: \([0-9.]*\) s.*/\1/p')
      best=$(printf '%s\n%s\n' "$best" "$t" | sed '/^$/d' | sort -n | sed -n 2p)
      [[ -z "$best" ]] && best="$t"
    done
    win_t="$best"
    for at in 50 200 400; do
      ms=$("$window" a/ b/ "$work/outw-$n.txt" --stop-after "$at" 2>/dev/null | sed -n 's/^stop took effect after \([0-9.]*\) ms/\1/p')
      stop_rows+="| $n | $at ms | ${ms:-run ended first} ms |"$'\n'
    done
  fi
  cd - >/dev/null
  speed=$(python3 -c "print('%.2f' % ($r / $cli_t))")
  wratio=$( [[ -n "$win_t" ]] && python3 -c "print('%.2f' % ($win_t / $cli_t))" || echo "-")
  rows+="| $n | $cli_t s | $((cli_rss / 1024)) MB | $r s | $((diff_rss / 1024)) MB | $rq s | ${speed}x | ${win_t:-–} s | ${wratio}x |"$'\n'
done

section=$(cat <<EOT
<!-- folder:begin -->
## Folder runs

Measured by \`bench/folder_bench.sh\` on $(date -u +%Y-%m-%d): $(nproc) cores, $(uname -sr); trees from
\`bench/gen_tree.py\` (1-8 KB files in 200 folders, 2% of the pairs differing in one byte, 1% one-sided;
binary mode, the output file written). Medians of 7 runs after two warm-ups (hyperfine, warm page cache);
the window's time is the middle of 3 offscreen runs of \`window_bench\` (Compare clicked, Sub Folder set).
Goals: at least 1.5x faster than \`diff -r\`, linear in the number of pairs; the window at most 1.3x the
command line; Stop within 100 ms.

| pairs | veltrane-cli | RSS | diff -r | RSS | diff -rq | speed-up vs diff -r | window | window / cli |
|---|---|---|---|---|---|---|---|---|
${rows}
Stop in the window, pressed that long after Compare:

| pairs | pressed after | run ended after the press |
|---|---|---|
${stop_rows}
Where the time goes: per pair the run costs about ten system calls (two opens, stats, reads and closes,
one append to the output file). The walk announces the next 32 pairs of a folder to the engine
(\`PrefetchPair\`); two helper threads open and read those small files meanwhile, and a writer thread
appends the records in call order, so the thread that walks and compares does one stat per file to check
that what was read ahead is unchanged. The window adds one pass of the event loop per pair.
<!-- folder:end -->
EOT
)
python3 - "$doc" "$section" <<'PY'
import re, sys
path, section = sys.argv[1], sys.argv[2]
try:
    text = open(path).read()
except FileNotFoundError:
    text = "# Performance\n"
if "<!-- folder:begin -->" in text:
    text = re.sub(r"<!-- folder:begin -->.*?<!-- folder:end -->", lambda m: section, text, flags=re.S)
else:
    text = text.rstrip("\n") + "\n\n" + section + "\n"
open(path, "w").write(text)
PY
echo "wrote the folder section of $doc"

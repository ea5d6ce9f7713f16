#!/usr/bin/env bash
# The record index and the viewer against wc -l on the same files, written
# into docs/PERFORMANCE.md (section between <!-- viewer:begin --> and
# <!-- viewer:end -->).
#
#   bench/viewer_bench.sh [BUILD_DIR] [--runs N]
#
# Files: the record of the 200 MB text pair with 30% of its lines changed
# (bench/gen_engine_inputs and engine_driver, about 254 MB), and an output
# file of 200,000 records (bench/gen_records.py). The viewer runs on Qt's
# offscreen platform and ends itself after its first paint of a record
# (--exit-after=first-paint) or once the file is read and the record
# scanned (--exit-after=loaded). Needs hyperfine, /usr/bin/time, python3.
# Then bench/report_bench.sh: changed words, folder tree, HTML report.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
[[ "${1:-}" == --runs ]] && build=build
runs=10
while [[ $# -gt 0 ]]; do
  [[ "$1" == --runs ]] && runs="$2"
  shift
done
for tool in hyperfine python3 wc; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "$0: /usr/bin/time is missing (apt-get install -y time)" >&2; exit 2; }
cmake --build "$build" -j "${VELTRANE_JOBS:-$(nproc)}" --target veltrane_view records_driver engine_driver gen_engine_inputs >/dev/null
bin="$(cd "$build" && pwd)/bin"
work="${TMPDIR:-/tmp}/veltrane-viewer-bench"
doc="$PWD/docs/PERFORMANCE.md"
mkdir -p "$work"
cd "$work"
if [[ ! -f rec30.txt ]]; then
  "$bin/gen_engine_inputs" text . 200 300
  "$bin/engine_driver" text_a text_b_300 rec30.txt "" 0 || true
fi
[[ -f records200k.txt ]] || python3 "$OLDPWD/bench/gen_records.py" records200k.txt 200000
[[ -f blanks200k.txt ]] || python3 "$OLDPWD/bench/gen_records.py" blanks200k.txt 200000 --blanks
printf '=== Same (text): a b\n' > tiny.txt
cat rec30.txt records200k.txt > /dev/null  # warm page cache
export QT_QPA_PLATFORM=offscreen

median() {  # hyperfine's median of one command, in seconds
  hyperfine -N --warmup 2 --runs "$runs" --export-json "$work/h.json" "$1" >/dev/null 2>&1
  python3 -c "import json; print('%.4f' % json.load(open('$work/h.json'))['results'][0]['median'])"
}
rss() {  # peak resident set of one run, in MB
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | python3 -c "import sys; print('%.1f' % (int(sys.stdin.read()) / 1024))"
}

rows=""
for file in rec30.txt records200k.txt; do
  size=$(stat -c %s "$file")
  wc_t=$(median "wc -l $file")
  index_t=$(median "$bin/records_driver $file")
  lines_t=$(median "$bin/records_driver $file --lines")
  paint_t=$(median "$bin/veltrane-view --exit-after=first-paint $file")
  loaded_t=$(median "$bin/veltrane-view --exit-after=loaded $file")
  base=$(rss "$bin/veltrane-view" --exit-after=loaded tiny.txt)
  peak=$(rss "$bin/veltrane-view" --exit-after=loaded "$file")
  records=$("$bin/records_driver" "$file" | sed -n 's/records \([0-9]*\),.*/\1/p')
  ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
  rows+="| $file | $((size / 1000000)) MB, $records records | $wc_t s | $index_t s ($(ratio "$index_t" "$wc_t")x) | $lines_t s | $paint_t s ($(ratio "$paint_t" "$wc_t")x) | $loaded_t s | $peak MB | $(python3 -c "print('%.1f' % ($peak - $base))") MB |"$'\n'
done
detail=$("$bin/records_driver" rec30.txt --lines | tr '\n' ';')
# --pair of the last record, and of a pair that is not there, where most
# headers need their whole text compared.
last_pair="'/data/old dir/d 0199/f 0199999.txt' '/data/new dir/d 0199/f 0199999.txt'"
plain_t=$(median "$bin/veltrane-view --exit-after=loaded blanks200k.txt")
found_t=$(median "$bin/veltrane-view --exit-after=loaded --pair $last_pair blanks200k.txt")
absent_t=$(median "$bin/veltrane-view --exit-after=loaded --pair '/x y' '/z w' blanks200k.txt")
# The name filter on 2,000,000 records: the records alone (records_driver
# --filter: a first pass, which divides the headers, and one again), and the
# viewer's name box once the file is loaded, with the longest the window
# kept its events waiting meanwhile.
[[ -f records2m.txt ]] || python3 "$OLDPWD/bench/gen_records.py" records2m.txt 2000000
cat records2m.txt > /dev/null
filter_runs() {  # the median of a figure over the runs: filter_runs PATTERN COMMAND...
  local pattern="$1"
  shift
  for _ in $(seq "$runs"); do "$@" 2>&1 | sed -n "s/$pattern/\1/p"; done |
    python3 -c "import sys, statistics; print('%.0f' % statistics.median(float(v) for v in sys.stdin.read().split()))"
}
filter_first=$(filter_runs 'filter first: \([0-9.]*\) ms.*' "$bin/records_driver" records2m.txt --filter d0042/)
filter_again=$(filter_runs 'filter again: \([0-9.]*\) ms.*' "$bin/records_driver" records2m.txt --filter d0042/)
window_filter=$(filter_runs 'filtered after \([0-9.]*\) ms.*' "$bin/veltrane-view" --measure-filter=d0042/ records2m.txt)
window_wait=$(filter_runs '.*longest wait for events \([0-9.]*\) ms' "$bin/veltrane-view" --measure-filter=d0042/ records2m.txt)
load=$(cut -d' ' -f1-3 /proc/loadavg)

section=$(cat <<EOT
<!-- viewer:begin -->
## Viewer

Measured by \`bench/viewer_bench.sh\` on $(date -u +%Y-%m-%d): $(nproc) cores, $(uname -sr), load average $load
(a shared machine); hyperfine medians of $runs runs after two warm-ups, warm page cache; peak RSS from
\`/usr/bin/time\`. Files: the record of the 200 MB text pair with 30% of its lines changed
(\`bench/gen_engine_inputs\`, written by the engine), and 200,000 records of a folder run
(\`bench/gen_records.py\`: 95% same, 3% text differences, 1% binary, 1% one-sided).
\`records_driver\` indexes the file (and with \`--lines\` finds every line of its largest record); the
viewer runs offscreen, from the start of the process to its first paint of a record, or until the file is
indexed and the record scanned ("loaded"). "Above the empty viewer" is the peak RSS less that of the
viewer on a one-record file (Qt's own libraries and fonts).

| file | size | \`wc -l\` | index | index + lines of the largest record | viewer: first paint | viewer: loaded | viewer RSS | above the empty viewer |
|---|---|---|---|---|---|---|---|---|
${rows}
The 254 MB record: ${detail}

200,000 records whose names hold blanks (\`gen_records.py --blanks\`), viewer until loaded: ${plain_t} s;
with \`--pair\` of the last record ${found_t} s; with \`--pair\` of a pair that is not in the file ${absent_t} s.

The name filter on 2,000,000 records (\`gen_records.py\`, 161 MB; "d0042/", 10,000 paths): ${filter_first} ms the first
time, which divides the headers the index left undivided, ${filter_again} ms again (\`records_driver --filter\`); in the
viewer once the file is loaded ${window_filter} ms, in steps of 131,072 records between events, the longest wait
for events ${window_wait} ms. Goals: within 200 ms, the window answering within 50 ms.

Goals: the 254 MB record's first screen within 0.5 s and within 1.5x of \`wc -l\`, memory at most 5% of the
file (12.7 MB); 200,000 records listed within 1 s, memory at most 64 bytes a record plus 50 MB (62.8 MB).
The index takes 16 bytes a record; the lines of the record shown take one checkpoint (56 bytes) per 128
lines and 8 bytes a hunk. The first screen needs only the first 256 KiB of the record: the rest of the
file is indexed, and the record's lines found, in 16 MiB slices between events after the first paint.
<!-- viewer:end -->
EOT
)
python3 "$OLDPWD/bench/put_section.py" "$doc" viewer "$section"
echo "wrote the viewer section of $doc"

# The changed words, the folder tree and the HTML report: a section of their own.
"$OLDPWD/bench/report_bench.sh" "$build"

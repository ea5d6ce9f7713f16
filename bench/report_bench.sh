#!/usr/bin/env bash
# The viewer's changed words, folder tree and HTML report (bench/report_driver),
# written into docs/PERFORMANCE.md (section between <!-- report:begin --> and
# <!-- report:end -->). bench/viewer_bench.sh runs it after its own section.
#
#   bench/report_bench.sh [BUILD_DIR]
#
# Files (made once, in the viewer bench's folder): 2,000,000 records of a
# folder run for the tree, 50,000 for the report (bench/gen_records.py: 95%
# same), and 50,000 text differences of one hunk each. Needs python3.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
command -v python3 >/dev/null || { echo "$0: python3 is missing" >&2; exit 2; }
cmake --build "$build" -j "${VELTRANE_JOBS:-$(nproc)}" --target report_driver >/dev/null
bin="$(cd "$build" && pwd)/bin"
work="${TMPDIR:-/tmp}/veltrane-viewer-bench"
doc="$PWD/docs/PERFORMANCE.md"
mkdir -p "$work"
gen="$PWD/bench/gen_records.py"
cd "$work"
[[ -f records2m.txt ]] || python3 "$gen" records2m.txt 2000000
[[ -f records50k.txt ]] || python3 "$gen" records50k.txt 50000
if [[ ! -f different50k.txt ]]; then
  python3 - <<'PY'
with open("different50k.txt", "w", newline="\n") as out:
    for i in range(50000):
        a, b = f"/data/old/d{i % 200:04d}/f{i:07d}.txt", f"/data/new/d{i % 200:04d}/f{i:07d}.txt"
        out.write(f"=== Different (text): {a} {b}\n--- {a}\n+++ {b}\n@@ -10,7 +10,7 @@\n"
                  " context one\n context two\n context three\n"
                  f"-the value of item {i} is {i * 7} units\n+the value of item {i} is {i * 7 + 1} units\n"
                  " context four\n context five\n context six\n")
PY
fi
cat records2m.txt records50k.txt different50k.txt >/dev/null  # warm page cache

words=$("$bin/report_driver" words 60 100000)
tree=$("$bin/report_driver" tree records2m.txt)
html_some=$("$bin/report_driver" html records50k.txt "$work/records50k.html")
html_all=$("$bin/report_driver" html different50k.txt "$work/different50k.html")
load=$(cut -d' ' -f1-3 /proc/loadavg)

row() {  # one "words:" line of the driver as a table row
  sed -n "s/^words: [0-9]* lines of [0-9]*: \(.*\): \([0-9.]*\) ms (\(.*\))$/| \1 | \2 ms | \3 |/p"
}
ms() { sed -n "s/.*$1 \([0-9.]*\) ms.*/\1/p"; }
html_row() {  # name, driver line
  local t size
  t=$(sed -n 's/^html: \([0-9.]*\) ms.*/\1/p' <<<"$2")
  size=$(sed -n 's/.*, \([0-9]*\) bytes/\1/p' <<<"$2")
  echo "| $1 | $t ms | $(python3 -c "print('%.1f' % ($size / 1e6))") MB |"
}

section=$(cat <<EOT
<!-- report:begin -->
## Viewer: changed words, folder tree, HTML report

Measured by \`bench/report_bench.sh\` (run by \`bench/viewer_bench.sh\`) on $(date -u +%Y-%m-%d): $(nproc) cores,
$(uname -sr), load average $load (a shared machine); \`bench/report_driver\`, the best of five rounds for the
changed words, the median of five for the tree and the report; warm page cache.

Changed words of a screenful: 60 pairs of lines of 100,000 characters (words of a CSV row or a minified
script), \`records::FindChangedWords\` on each pair. The goal is one frame, 16 ms, whatever the lines hold.

| the new line against the old | 60 pairs | stretches, lines marked whole |
|---|---|---|
$(row <<<"$words")

A middle of other words as long as the bound takes (16 KiB a line) is the most a line can cost; a
middle beyond it, or far-apart changes in so long a line, is marked whole at once.

Folder tree of 2,000,000 records of 200 folders (\`gen_records.py\`, the folder changing at every
record): $(ms "folder tree" <<<"$tree") ms (\`records::FolderTree::Build\`; the index itself
$(ms index <<<"$tree") ms), of which about half is \`RecordIndex::ForEachPaths\` reading the paths.

HTML report (\`records::WriteHtmlReportFile\`: index, tree and page, into a file):

| output file | time | page |
|---|---|---|
$(html_row "50,000 pairs of a folder run (95% same: 2,500 records shown)" "$html_some")
$(html_row "50,000 text differences of one hunk each" "$html_all")
<!-- report:end -->
EOT
)
python3 "$OLDPWD/bench/put_section.py" "$doc" report "$section"
echo "wrote the report section of $doc"

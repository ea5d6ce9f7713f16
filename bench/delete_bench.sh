#!/usr/bin/env bash
# Delete All of Delete Same Files on a 50,000-pair tree (bench/gen_tree.py:
# 48,473 same pairs): to the trash, through the same checks for good, and
# with plain unlinks. Each round makes the trees anew; the trash is a data
# home inside the work folder, on the trees' file system. Prints every
# round's figures.
#   bench/delete_bench.sh BUILD_DIR [WORK_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: delete_bench.sh BUILD_DIR [WORK_DIR] [ROUNDS]}
work=${2:-$build/delete-bench}
rounds=${3:-3}
for round in $(seq "$rounds"); do
  rm -rf "$work"
  mkdir -p "$work"
  python3 bench/gen_tree.py "$work/t" 50000 200
  cp -a "$work/t/a" "$work/plain"
  cp -a "$work/t/a" "$work/checked"
  sync
  echo "round $round"
  XDG_DATA_HOME=$work/data "$build/bin/delete_bench" "$work/t/a/" "$work/t/b/" "$work/out.txt" "$work/plain/" \
    "$work/checked/"
done
rm -rf "$work"

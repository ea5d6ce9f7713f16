#!/bin/sh
# Engine benchmarks against the standard tools, written into docs/PERFORMANCE.md
# (section between <!-- engine:begin --> and <!-- engine:end -->).
#
#   bench/engine_bench.sh [--full] [--build DIR] [--work DIR] [--runs N]
#
# Default sizes are small so that it runs anywhere (64 MiB binary, 8 MB text);
# --full uses the sizes of the targets (1 GiB binary, 200 MB text, and a
# 1 GB text pair differing in most lines for the memory bound).
# Needs: hyperfine, /usr/bin/time, cmp, diff, python3; builds engine_driver and
# gen_engine_inputs in the build folder (default build-engine-bench).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="$root/build-engine-bench"
work="${TMPDIR:-/tmp}/veltrane-engine-bench"
full=0
runs=""
while [ $# -gt 0 ]; do
    case "$1" in
        --full) full=1 ;;
        --build) build="$2"; shift ;;
        --work) work="$2"; shift ;;
        --runs) runs="$2"; shift ;;
        *) echo "usage: $0 [--full] [--build DIR] [--work DIR] [--runs N]" >&2; exit 64 ;;
    esac
    shift
done

for tool in hyperfine cmp diff python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$0: $tool is missing (apt-get install -y $tool)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "$0: /usr/bin/time is missing (apt-get install -y time)" >&2; exit 2; }

if [ "$full" = 1 ]; then bin_mib=1024; text_mb=200; huge_mb=1000; runs=${runs:-5}
else bin_mib=64; text_mb=8; huge_mb=0; runs=${runs:-10}; fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANE_BUILD_GUI=OFF >/dev/null
fi
cmake --build "$build" --target engine_driver gen_engine_inputs >/dev/null
driver="$build/bin/engine_driver"
gen="$build/bin/gen_engine_inputs"

mkdir -p "$work"
stamp="$work/sizes"
if [ "$(cat "$stamp" 2>/dev/null)" != "$bin_mib $text_mb $huge_mb" ]; then
    echo "generating inputs in $work ..." >&2
    "$gen" binary "$work" "$bin_mib"
    "$gen" text "$work" "$text_mb" 1
    "$gen" text "$work" "$text_mb" 300
    if [ "$huge_mb" -gt 0 ]; then
        mkdir -p "$work/huge"
        "$gen" text "$work/huge" "$huge_mb" 700
    fi
    echo "$bin_mib $text_mb $huge_mb" > "$stamp"
fi
cd "$work"
cat bin_a bin_same bin_last text_a text_b_1 text_b_300 > /dev/null  # warm page cache

results="$work/results.txt"
: > "$results"

# bench NAME COMMAND...: median time (hyperfine) and peak RSS (/usr/bin/time).
bench() {
    name="$1"; shift
    cmd="$*"
    hyperfine --style none --warmup 1 --runs "$runs" -i --prepare 'rm -f out.txt' \
        --export-json "$work/$name.json" "$cmd" >/dev/null 2>&1
    rm -f out.txt
    rss=$(/usr/bin/time -f '%M' sh -c "$cmd" 2>&1 >/dev/null | tail -n 1)
    median=$(python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["median"])' \
        "$work/$name.json")
    echo "$name $median $rss" >> "$results"
    echo "$name: $median s, $rss KB" >&2
}

bench bin_same_cmp   "cmp -s bin_a bin_same"
bench bin_same_eng   "$driver bin_a bin_same out.txt '' 1"
bench bin_last_cmp   "cmp -s bin_a bin_last"
bench bin_last_eng   "$driver bin_a bin_last out.txt '' 1"
bench t1_diff        "diff -u text_a text_b_1 > out.txt"
bench t1_eng         "$driver text_a text_b_1 out.txt '' 0"
bench t1_diff_iw     "diff -u -i -w text_a text_b_1 > out.txt"
bench t1_eng_usc     "$driver text_a text_b_1 out.txt 'usc//' 0"
bench t1_eng_u       "$driver text_a text_b_1 out.txt 'u' 0"
bench t1_eng_s       "$driver text_a text_b_1 out.txt 's' 0"
bench t1_eng_c       "$driver text_a text_b_1 out.txt 'c//' 0"
bench t300_diff      "diff -u text_a text_b_300 > out.txt"
bench t300_diffH     "diff -H -u text_a text_b_300 > out.txt"
bench t300_eng       "$driver text_a text_b_300 out.txt '' 0"
if [ "$huge_mb" -gt 0 ]; then
    rm -f out.txt
    huge=$( { /usr/bin/time -f '%e %M' "$driver" huge/text_a huge/text_b_700 out.txt '' 0 >/dev/null; } 2>&1 | tail -n 1)
    echo "huge_eng $huge" >> "$results"
    echo "huge_lines $(wc -l < huge/text_a) $(wc -l < huge/text_b_700)" >> "$results"
    rm -f out.txt
fi
rm -f out.txt
# Record sizes of the same class as diff's.
"$driver" text_a text_b_1 out1.txt '' 0 || true
diff -u text_a text_b_1 > diff1.txt || true
"$driver" text_a text_b_300 out300.txt '' 0 || true
diff -u text_a text_b_300 > diff300.txt || true
echo "sizes $(wc -c < out1.txt) $(wc -c < diff1.txt) $(wc -c < out300.txt) $(wc -c < diff300.txt)" >> "$results"
echo "lines $(wc -l < text_a) $(wc -l < text_b_1) $(wc -l < text_b_300)" >> "$results"
rm -f out1.txt diff1.txt out300.txt diff300.txt

python3 "$here/engine_report.py" "$results" "$root/docs/PERFORMANCE.md" \
    "$bin_mib" "$text_mb" "$huge_mb" "$runs" "$full" "$(nproc)" "$(uname -sr)" \
    "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')" \
    "$(hyperfine --version)" "$(diff --version | head -n 1)" "$(cmp --version | head -n 1)"
echo "docs/PERFORMANCE.md updated" >&2

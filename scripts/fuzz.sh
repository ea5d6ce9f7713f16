#!/usr/bin/env bash
# Builds every libFuzzer target with clang in build-fuzz/ and runs each for a
# while (FUZZ_SECONDS, default 60). Targets are found by name: fuzz_*, or
# *_fuzz / *_fuzzer. Seeds come from <component>/fuzz/corpus/<target>/ (or
# the component's corpus/ itself when it has one target); what a run finds
# stays in build-fuzz/corpus/<target>/, and a crashing input is written to
# build-fuzz/artifacts/<target>/. Exit status 1 when any target failed.
#
#   scripts/fuzz.sh                   all targets, about a minute each
#   FUZZ_SECONDS=10 scripts/fuzz.sh   a quick pass
#   scripts/fuzz.sh fuzz_report_line  chosen targets only
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir="${VELTRANE_FUZZ_BUILD_DIR:-build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"

cc=$(command -v clang-14 || command -v clang || true)
cxx=$(command -v clang++-14 || command -v clang++ || true)
if [[ -z "$cc" || -z "$cxx" ]]; then
  echo "fuzz.sh: clang is needed (scripts/install-deps.sh --test installs it)" >&2
  exit 2
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_BUILD_FUZZERS=ON -DVELTRANE_BUILD_TESTS=OFF \
  -DVELTRANE_BUILD_GUI=OFF >/dev/null

mapfile -t all_targets < <(cmake --build "$build_dir" --target help |
  sed -n 's/^\([A-Za-z0-9_]*\): phony$/\1/p' | grep -E '^fuzz_|_fuzz(er)?$' | sort -u)
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=("${all_targets[@]}")
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz.sh: no fuzz targets found" >&2
  exit 2
fi
if ! cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}" >"$build_dir/build.log" 2>&1; then
  tail -n 40 "$build_dir/build.log" >&2
  echo "fuzz.sh: build failed (see $build_dir/build.log)" >&2
  exit 2
fi

# The seed folder of a target: its own corpus/<target>/, else the corpus/
# beside the CMakeLists.txt that defines it.
seed_dir() {
  local target=$1 dir
  for dir in "$root"/*/fuzz/corpus/"$target"; do
    [[ -d "$dir" ]] && { echo "$dir"; return; }
  done
  dir=$(grep -l -E "add_executable\(\s*$target\b" "$root"/*/fuzz/CMakeLists.txt 2>/dev/null | head -n 1 || true)
  [[ -n "$dir" && -d "$(dirname "$dir")/corpus" ]] && echo "$(dirname "$dir")/corpus"
}

failed=()
for target in "${targets[@]}"; do
  binary="$build_dir/bin/$target"
  [[ -x "$binary" ]] || binary=$(find "$build_dir" -type f -name "$target" -perm -u+x | head -n 1)
  corpus="$build_dir/corpus/$target"
  artifacts="$build_dir/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  seeds=$(seed_dir "$target" || true)
  echo "== $target: ${seconds}s${seeds:+, seeds from ${seeds#"$root"/}}"
  start=$(date +%s)
  if "$binary" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$corpus" ${seeds:+"$seeds"} >"$build_dir/$target.log" 2>&1; then
    echo "   ok in $(( $(date +%s) - start ))s: $(grep -E '^stat::number_of_executed_units' "$build_dir/$target.log" | awk '{print $2}') runs"
  else
    echo "   FAILED: see $build_dir/$target.log and $artifacts/" >&2
    tail -n 30 "$build_dir/$target.log" >&2
    failed+=("$target")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: ${#targets[@]} target(s) ran clean"

#!/usr/bin/env bash
# Prints one line per test suite and, last, one for the whole
# ("N passed, N failed, N skipped"), from the JUnit files
# that ctest wrote (ctest-results.xml in each build folder named, and
# ctest-rerun.xml where a suite ran some tests once more: a test then counts
# by its second run). Exits 1 when a suite has no results or a test failed.
# Usage: scripts/test-summary.sh LABEL=BUILD_DIR...
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
total_passed=0 total_skipped=0 total_failed=0
for suite in "$@"; do
  label=${suite%%=*} dir=${suite#*=}
  results=$dir/ctest-results.xml
  if [[ ! -f $results ]]; then
    echo "$label: no results ($results is missing)"
    status=1
    continue
  fi
  files=("$results")
  [[ -f $dir/ctest-rerun.xml && $dir/ctest-rerun.xml -nt $results ]] && files+=("$dir/ctest-rerun.xml")
  read -r passed skipped failed again < <(awk '
      FNR == 1 && first == "" { first = FILENAME }
      match($0, /<testcase name="[^"]*"/) {
        name = substr($0, RSTART + 16, RLENGTH - 17)
        state = "skipped"
        if ($0 ~ /status="run"/) state = "passed"
        if ($0 ~ /status="fail"/) state = "failed"
        if (FILENAME != first && name in kind) again++
        kind[name] = state
      }
      END {
        for (n in kind) count[kind[n]]++
        print count["passed"] + 0, count["skipped"] + 0, count["failed"] + 0, again + 0
      }' "${files[@]}")
  line="$label: $((passed + skipped + failed)) tests, $passed passed, $skipped skipped, $failed failed"
  [[ $again -gt 0 ]] && line+=" ($again run once more)"
  echo "$line"
  [[ $failed -gt 0 || $passed -eq 0 ]] && status=1
  total_passed=$((total_passed + passed)) total_skipped=$((total_skipped + skipped))
  total_failed=$((total_failed + failed))
done
echo "$total_passed passed, $total_failed failed, $total_skipped skipped"
exit $status

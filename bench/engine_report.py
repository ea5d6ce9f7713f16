#!/usr/bin/env python3
"""Writes the "Engine" section of docs/PERFORMANCE.md from engine_bench.sh results.

Only the text between <!-- engine:begin --> and <!-- engine:end --> is replaced;
the rest of the file is kept as it stands.
"""
import datetime
import sys

from put_section import put_section

BEGIN, END = "<!-- engine:begin -->", "<!-- engine:end -->"

PROFILE = """\
### Where the time goes

From `perf record` of the engine on the full-size inputs (engine_driver; shares
of CPU samples, all threads; wall-clock phases from a temporary phase clock):

- **Binary, 1 GiB.** Four threads read their slices with `pread` in 64 KiB
  blocks into buffers of their own and compare them with `memcmp`. The time
  is the kernel copying out of the page cache; with 64 KiB blocks the copy
  lands in the core's cache, where `memcmp` finds it (128 KiB blocks took
  twice the kernel time, 256 KiB three times). `cmp -s` copies 4 KiB reads
  on one thread. An earlier version mapped the files, which was a little
  quicker (about 0.12 s) but let a file cut short by another program kill the
  process with SIGBUS.
- **Text, 0.1% changed.** In wall-clock order: reading, splitting and hashing
  both files (six threads a file, 2 MiB reads into reused buffers, no copy of
  the files kept) about 35%; counting keys (scatter into 256 buckets, then
  per-bucket tables that fit in a core's cache) about 30%; the anchor chain
  (unique lines, patience sorting) about 15%; the diffs between anchors, the
  byte-for-byte check of every kept pair and writing the record share the
  rest. GNU diff spends half of its time in the kernel zeroing and copying
  pages for the two files it holds in memory; the engine holds line tables
  only (17 bytes a line) and reads the files again, in order, for the checks
  and the record.
- **Text, 30% changed.** The same phases; changed lines are mostly unique, so
  they are set aside before the search and the anchors cut the rest into
  small independent parts, diffed on helper threads. The record (a quarter
  GB) is written in 16 MiB pieces. GNU diff's time goes into its O(ND)
  search on the whole input.
- **Ignore options.** Normalised hashing (case folding and blank skipping
  eight bytes at a time where a word has no blank) and the comment-marker
  search add to the first phase; checking kept pairs takes the equal-bytes
  shortcut for most lines.
"""


def main():
    (results_path, doc_path, bin_mib, text_mb, huge_mb, runs, full, cores, kernel, cpu,
     hyperfine, diff_version, cmp_version) = sys.argv[1:14]
    values = {}
    for line in open(results_path):
        parts = line.split()
        if parts:
            values[parts[0]] = parts[1:]

    def t(name):
        return float(values[name][0])

    def rss(name):
        return int(values[name][1]) / 1024.0

    rows = []

    def row(work, peer_name, peer, ours, goal_ratio, memory_rule):
        ratio = t(peer) / t(ours)
        memory_ok = memory_rule(rss(ours), rss(peer))
        met = ratio >= goal_ratio and memory_ok
        rows.append("| %s | `%s` | %.3f s | %.0f MB | %.3f s | %.0f MB | %.2fx | >= %.1fx, %s | %s |" % (
            work, peer_name, t(peer), rss(peer), t(ours), rss(ours), ratio, goal_ratio,
            "RSS <= 64 MB" if goal_ratio == 3.0 and "binary" in work else "RSS <= peer's",
            "met" if met else "**not met**"))

    binary_rule = lambda mine, peer: mine <= 64
    peer_rule = lambda mine, peer: mine <= peer
    row("%s MiB identical, binary" % bin_mib, "cmp -s", "bin_same_cmp", "bin_same_eng", 3.0, binary_rule)
    row("%s MiB, last byte differs, binary" % bin_mib, "cmp -s", "bin_last_cmp", "bin_last_eng", 3.0, binary_rule)
    row("%s MB text, 0.1%% lines changed" % text_mb, "diff -u", "t1_diff", "t1_eng", 3.0, peer_rule)
    row("%s MB text, 30%% lines changed" % text_mb, "diff -u", "t300_diff", "t300_eng", 2.4, peer_rule)
    row("%s MB text, 30%% lines changed" % text_mb, "diff -H -u", "t300_diffH", "t300_eng", 1.0, peer_rule)

    option_rows = []
    for name, label in (("t1_eng_usc", "usc//"), ("t1_eng_u", "u"), ("t1_eng_s", "s"), ("t1_eng_c", "c//")):
        ratio = t(name) / t("t1_eng")
        option_rows.append("| engine `%s` | %.3f s | %.0f MB | %.2fx | %s |" % (
            label, t(name), rss(name), ratio, "met" if ratio <= 1.3 else "**not met**"))
    option_rows.append("| GNU `diff -u -i -w` (for reference) | %.3f s | %.0f MB | %.2fx of `diff -u` | |" % (
        t("t1_diff_iw"), rss("t1_diff_iw"), t("t1_diff_iw") / t("t1_diff")))

    sizes = values.get("sizes", ["0", "0", "0", "0"])
    lines = values.get("lines", ["?", "?", "?"])
    out = []
    out.append(BEGIN)
    out.append("## Engine")
    out.append("")
    out.append("Measured by `bench/engine_bench.sh%s` on %s: %s cores (%s), %s; %s, %s, %s." % (
        " --full" if full == "1" else "", datetime.date.today().isoformat(), cores, cpu, kernel,
        hyperfine, diff_version, cmp_version))
    out.append("Medians of %s runs after one warm-up (hyperfine, warm page cache); peak RSS from `/usr/bin/time`." % runs)
    out.append("The engine runs as `bench/engine_driver` (one `MatchPair` call, output record written); "
               "the peers write their output to a file too. Inputs from `bench/gen_engine_inputs` "
               "(deterministic): source-like text of %s / %s / %s lines (file 1 / 0.1%% / 30%%)." % tuple(lines))
    if full != "1":
        out.append("")
        out.append("These are the small default sizes; the targets are stated for `--full`.")
    out.append("")
    out.append("| work | peer | peer time | peer RSS | engine time | engine RSS | speed-up | goal | |")
    out.append("|---|---|---|---|---|---|---|---|---|")
    out.extend(rows)
    out.append("")
    out.append("Record sizes: 0.1%%: engine %s bytes, diff -u %s bytes; 30%%: engine %s bytes, diff -u %s bytes." % tuple(sizes))
    out.append("")
    out.append("Ignore options on the 0.1% text pair, against the engine's plain text mode (goal: at most 1.3x):")
    out.append("")
    out.append("| run | time | RSS | against plain | |")
    out.append("|---|---|---|---|---|")
    out.extend(option_rows)
    if "huge_eng" in values:
        seconds, kb = values["huge_eng"]
        hl = values.get("huge_lines", ["?", "?"])
        out.append("")
        out.append("Memory bound, two %s MB text files with 70%% of the lines changed (%s / %s lines): "
                   "%s s, peak RSS %.0f MB (engine only; GNU diff, not run here, holds both files whole in memory)." % (
                       huge_mb, hl[0], hl[1], seconds, int(kb) / 1024.0))
    out.append("")
    out.append("The engine's memory: the two line tables (17 bytes a line: start, line end, hash), the key "
               "counting (16 bytes a line of both files while it runs, at most 256 MiB), the anchor chain "
               "(up to 24 bytes a unique line), the search arrays of the part being diffed, a few bytes of "
               "state a line, and buffers of a few MiB a thread; the files themselves are never held whole. "
               "For two files of L lines in all that is below about 50 x L bytes plus 100 MiB of buffers "
               "(see docs/ENGINE.md).")
    out.append("")
    out.append(PROFILE)
    out.append("Reproduce: `bench/engine_bench.sh --full` (about 5 minutes; inputs go to "
               "`$TMPDIR/veltrane-engine-bench`, about 6 GB).")
    out.append(END)
    section = "\n".join(out) + "\n"

    put_section(doc_path, "engine", section)


if __name__ == "__main__":
    main()

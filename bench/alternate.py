#!/usr/bin/env python3
"""Runs commands in turn, one run of each after the other, and prints each one's median wall time and its
ratio to the first's: on a shared machine a load that comes and goes falls on all of them alike, which
it does not when each command's runs come in one block (as with hyperfine).

alternate.py RUNS 'wc -l FILE' 'build/bin/records_driver FILE' ...
"""
import statistics
import subprocess
import sys
import time


def main():
    runs = int(sys.argv[1])
    commands = [command.split() for command in sys.argv[2:]]
    times = [[] for _ in commands]
    for command in commands:  # warm-ups
        for _ in range(3):
            subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    for _ in range(runs):
        for i, command in enumerate(commands):
            start = time.perf_counter()
            subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
            times[i].append(time.perf_counter() - start)
    first = statistics.median(times[0])
    for command, taken in zip(commands, times):
        median = statistics.median(taken)
        print(f"{' '.join(command):50s} median {median * 1000:7.1f} ms  min {min(taken) * 1000:7.1f} ms"
              f"  ratio {median / first:5.2f}")


if __name__ == "__main__":
    main()

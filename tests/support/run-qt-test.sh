#!/bin/sh
# Runs a QtTest program of a Windows build under the emulator (Wine):
#   run-qt-test.sh RESULT_FILE EMULATOR... PROGRAM
# Wine hands Windows programs no QT_* variables and loses QtTest's standard
# output, so the platform is named on the command line and the results go to
# RESULT_FILE, printed here afterwards; the exit status is the program's. A
# program that Wine did not start prints nothing, as without this wrapper.
result=$1
shift
rm -f "$result"
"$@" -platform offscreen -o "$result,txt"
status=$?
if [ -f "$result" ]; then
  cat "$result"
fi
exit "$status"

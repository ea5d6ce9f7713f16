/* The Veltrane comparison engine: one file pair per call.
 *
 * A plain C interface so that any program can load it: 32-bit integers and
 * NUL-ended 8-bit texts, nothing else crosses it and no exception ever leaves
 * it. The texts are UTF-8 on Windows as on Linux, never the ANSI code page:
 * paths are turned into UTF-16 inside, at each call to the system.
 */
#ifndef VELTRANE_ENGINE_H
#define VELTRANE_ENGINE_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(VELTRANE_ENGINE_BUILD)
#define VELTRANE_API __declspec(dllexport)
#else
#define VELTRANE_API __declspec(dllimport)
#endif
#else
#define VELTRANE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of MatchPair. */
#define VELTRANE_SAME 0           /* the two files are the same */
#define VELTRANE_FILE1_OPEN_ERR 1 /* file 1 missing, not a regular file, or unreadable */
#define VELTRANE_FILE2_OPEN_ERR 2 /* file 2 likewise; file 1 is checked first */
#define VELTRANE_DIFFERENT 3      /* the files differ */
#define VELTRANE_STOPPED 4        /* a stop (StopPairs) ended the compare before its verdict */

/* Compare file1 with file2 and append an account of the pair to output
 * (created when missing).
 *
 * options: empty, or letters read one by one: 'u' ignore case (ASCII letters),
 *   's' ignore blanks and tabs inside lines, 'c' the rest of the text with
 *   trailing blanks removed is the comment marker. Other characters are
 *   passed over. These apply to text mode only.
 *   'N' (both modes; before any 'c'): a file that does not exist stands for
 *   an empty one. The result stays VELTRANE_FILE1_OPEN_ERR or
 *   VELTRANE_FILE2_OPEN_ERR, and the record holds the other file whole,
 *   added or removed: in text mode a unified diff from or to nothing, which
 *   GNU patch -E applies by creating or removing the file. When both files
 *   are missing, or a file is there but cannot be opened, it changes nothing.
 * mode: 0 compare as text (a line diff; CR LF and LF line ends are alike),
 *   1 compare as binary (byte for byte).
 * same_lines: changes separated by fewer than this many equal lines are
 *   reported as one block; below 1 counts as 1.
 *
 * Returns one of the results above. A failure to write the output file never
 * changes the result. Should the engine itself fail (memory exhausted), the
 * result is VELTRANE_DIFFERENT, never VELTRANE_SAME, and the failure counts
 * in OutputFaultCount. The record format is described in docs/ENGINE.md. */
VELTRANE_API int32_t MatchPair(const char* file1, const char* file2, const char* output, const char* options,
                               int32_t mode, int32_t same_lines);

/* The verdict MatchPair would give for the same arguments, and nothing
 * else: no record is written anywhere and OutputFaultCount does not change.
 * The files are read now, never taken from a pair compared ahead (QueuePair).
 * For a caller that must know how a pair stands at this moment, such as a
 * delete of a file that an earlier run found the same as another. */
VELTRANE_API int32_t PairVerdict(const char* file1, const char* file2, const char* options, int32_t mode,
                                 int32_t same_lines);

/* Write the engine's version text, NUL-ended, into buffer, which holds at
 * least 256 bytes. Returns the length written. */
VELTRANE_API int32_t DllVer(char* buffer);

/* A hint for folder runs: MatchPair will soon be called with exactly these
 * arguments, in the order of the hints. Worker threads may compare such a
 * pair ahead, whole (small pairs only; large ones are left to MatchPair),
 * and keep its result and record; MatchPair then returns that result and
 * appends that record, so results and output are those of the plain calls.
 * Such records are appended in batches, several whole records with one
 * write, still in call order; OutputFaultCount writes what is gathered.
 * Freshness: a pair is opened and read only after its hint, so its verdict
 * rests on reads made after the caller listed the files. Hints that are not
 * followed by their calls are dropped when a later call passes them over.
 * Changes no result. Returns 0. */
VELTRANE_API int32_t QueuePair(const char* file1, const char* file2, const char* output, const char* options,
                               int32_t mode, int32_t same_lines);

/* MatchPair for a pair announced with QueuePair that a worker compares, or
 * has compared, ahead (such pairs are small): waits for the worker, appends
 * its record and returns its result, exactly as MatchPair would. For any
 * other pair it returns -1 and does nothing but use the hint up; MatchPair
 * then compares the pair. So a caller that must never wait long on its own
 * thread (a window) can take the pairs compared ahead there and hand only
 * the others to a thread of its own. */
VELTRANE_API int32_t MatchQueuedPair(const char* file1, const char* file2, const char* output, const char* options,
                                     int32_t mode, int32_t same_lines);

/* An older hint that file1 and file2 will soon be compared. Kept for
 * programs built against it; it changes nothing (QueuePair took its place).
 * Returns 0. */
VELTRANE_API int32_t PrefetchPair(const char* file1, const char* file2);

/* Drops every hint given with QueuePair and not yet followed by its
 * MatchPair call (a run that stopped early), so that nothing compared ahead
 * for it is ever used later. Returns 0. */
VELTRANE_API int32_t ForgetQueuedPairs(void);

/* Asks the MatchPair calls under way, on any thread, to end early, and
 * those made later too, until ResumePairs. A call that still reads a file
 * in pieces (one over 1 MiB) sees the stop at its next read block and
 * returns VELTRANE_STOPPED: no verdict, and no record appended. Only when
 * part of its record had already gone out (a "Different" record over
 * 16 MiB, whose verdict was settled) does it end that record with the line
 * "(record cut short: stopped)" and return VELTRANE_DIFFERENT. Pairs whose
 * files are held in memory (up to 1 MiB each) and pairs compared ahead
 * (QueuePair) are done in a moment and end with their verdict as usual.
 * PairVerdict never heeds the stop. One atomic store: safe from any thread
 * and from a signal handler. Returns 0. */
VELTRANE_API int32_t StopPairs(void);

/* Ends the stop asked by StopPairs: later calls compare to the end again.
 * Returns 0. */
VELTRANE_API int32_t ResumePairs(void);

/* How many times, since the library was loaded, an account could not be
 * written in full to its output file (a full disk, a missing folder, a
 * read-only file). Callers compare it before and after a run to tell the
 * user once; MatchPair's result cannot carry it, as a same pair must stay 0.
 * First writes every record gathered for a batch (QueuePair). */
VELTRANE_API int32_t OutputFaultCount(void);

/* Writes every record gathered for a batch (QueuePair) to its output now,
 * so that the file holds the record of every MatchPair call returned so far
 * (for a reader that starts in the middle of a run). A record that cannot
 * be written in full counts in OutputFaultCount. Safe from any thread.
 * Returns 0. */
VELTRANE_API int32_t WriteGatheredRecords(void);

/* Binds output to an open descriptor for the length of a run: until
 * ReleaseOutput(output), the record of every call whose output text equals
 * output is appended to fd, and the engine never opens, creates or follows
 * that path itself. So a run's records go only into the file the run made,
 * whatever is put at the path meanwhile. fd < 0 binds output to nothing:
 * its records are not written and each counts in OutputFaultCount (for an
 * output the caller could not create, so that the engine creates none
 * either). Binding output again replaces the binding. The caller keeps fd
 * open until ReleaseOutput has returned. Returns 0, or -1 for a null or
 * empty output. */
VELTRANE_API int32_t BindOutput(const char* output, int32_t fd);

/* Ends BindOutput: writes every record gathered for a batch (QueuePair), then
 * forgets the binding. Returns 0, or -1 when output was not bound. */
VELTRANE_API int32_t ReleaseOutput(const char* output);

#ifdef __cplusplus
}
#endif

#endif /* VELTRANE_ENGINE_H */

/* Calls the installed engine through its public header: DllVer, then MatchPair
 * on a pair that differs, a pair that is the same and a pair with file 2
 * missing. Usage: consumer FOLDER (an empty scratch folder). Exit 0 when every
 * result is as expected. */
#include <stdio.h>
#include <string.h>
#include <veltrane/engine.h>

/* Reports engine trouble through its exit status: main stops with 2 when the usage is wrong or
   WriteFile fails, and with 1 after a failed check. The version test must pass before the
   comparisons run. Those share one output file, whose size is tested last. */
static int WriteFile(const char* path, const char* text) {
  FILE* file = fopen(path, "wb");
  if (!file) return 0;
  const size_t length = strlen(text);
  const int written = fwrite(text, 1, length, file) == length;
  /* Closing comes first so that it happens after a short write too; data that cannot be flushed
     then counts as failure. */
  return fclose(file) == 0 && written;
}

static int Expect(const char* what, int32_t got, int32_t expected) {
  if (got == expected) return 1;
  fprintf(stderr, "consumer: %s: MatchPair gave %d, expected %d\n", what, (int)got, (int)expected);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: consumer FOLDER\n");
    return 2;
  }
  char a[4096], b[4096], c[4096], missing[4096], output[4096];
  snprintf(a, sizeof a, "%s/a.txt", argv[1]);
  snprintf(b, sizeof b, "%s/b.txt", argv[1]);
  snprintf(c, sizeof c, "%s/c.txt", argv[1]);
  snprintf(missing, sizeof missing, "%s/missing.txt", argv[1]);
  snprintf(output, sizeof output, "%s/details.txt", argv[1]);
  if (!WriteFile(a, "one\ntwo\nthree\n") || !WriteFile(b, "one\nTWO\nthree\n") ||
      !WriteFile(c, "one\r\ntwo\r\nthree\r\n")) {
    fprintf(stderr, "consumer: cannot write the test files in %s\n", argv[1]);
    return 2;
  }

  char version[256];
  /* Filled with non-zero bytes, so a terminator found at length was written by DllVer. */
  memset(version, 'x', sizeof version);
  const int32_t length = DllVer(version);
  /* The range is checked before length serves as an index; strlen then rules out an earlier zero
     byte. */
  if (length <= 0 || length >= (int32_t)sizeof version || version[length] != '\0' ||
      strlen(version) != (size_t)length) {
    fprintf(stderr, "consumer: DllVer gave length %d\n", (int)length);
    return 1;
  }
  printf("engine: %s\n", version);

  /* Unlike &&, &= still runs each later comparison after a failure, so one run reports them all. */
  int ok = 1;
  ok &= Expect("a.txt and b.txt as text", MatchPair(a, b, output, "", 0, 7), VELTRANE_DIFFERENT);
  ok &= Expect("a.txt and b.txt ignoring case", MatchPair(a, b, output, "u", 0, 7), VELTRANE_SAME);
  ok &= Expect("a.txt and c.txt as text", MatchPair(a, c, output, "", 0, 7), VELTRANE_SAME);
  ok &= Expect("a.txt and c.txt as binary", MatchPair(a, c, output, "", 1, 7), VELTRANE_DIFFERENT);
  ok &= Expect("a.txt and a missing file", MatchPair(a, missing, output, "", 0, 7), VELTRANE_FILE2_OPEN_ERR);

  FILE* details = fopen(output, "rb");
  /* Stays -1 when the file cannot be opened, which then fails like an empty one. */
  long size = -1;
  if (details && fseek(details, 0, SEEK_END) == 0) size = ftell(details);
  if (details) fclose(details);
  if (size <= 0) {
    fprintf(stderr, "consumer: the engine wrote no details into %s\n", output);
    ok = 0;
  }
  return ok ? 0 : 1;
}

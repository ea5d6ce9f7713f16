/*
 * Compares two files whole in memory and appends a short record to the output; an unreadable file
 * returns 1 or 2 before anything is written.
 */
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "veltrane/engine.h"
static bool Read(const char* p, std::string& s) {
  struct stat st;
  if (stat(p, &st) || !S_ISREG(st.st_mode)) return false;
  std::ifstream f(p, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  s = ss.str();
  return true;
}
// Drops a CR only right before an LF: "a\r\r\n" becomes "a\r\n", and a lone CR stays.
static std::string Norm(std::string s) {
  std::string o;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    o += s[i];
  }
  return o;
}
extern "C" int32_t MatchPair(const char* a, const char* b, const char* out, const char*, int32_t mode, int32_t) {
  std::string x, y;
  if (!Read(a, x)) return 1;
  if (!Read(b, y)) return 2;
  if (mode == 0) {
    x = Norm(x);
    y = Norm(y);
  }
  int r = x == y ? 0 : 3;
  std::ofstream o(out, std::ios::app);
  o << "=== " << r << " " << a << " " << b << "\n+c\n";
  return r;
}
extern "C" int32_t DllVer(char* b) {
  // Needs 20 bytes in b; the 19 returned leaves out the terminating null.
  std::strcpy(b, "Veltrane engine 0.0");
  return 19;
}
extern "C" int32_t OutputFaultCount(void) { return 0; }

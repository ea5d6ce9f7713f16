// What every test process sets up before its first test; compiled into each
// test program (not taken from the support library, whose unused objects the
// linker would leave out).
#include <cstdlib>

#include "PosixCalls.h"
#include "TempTree.h"

namespace veltrane::testsupport {

namespace {
#if defined(_WIN32)
// Every test process gets a local application data folder of its own, made
// before any test runs and removed at its exit: the programs keep their
// scratch files and what the window remembers there, which must be neither
// the user's nor another test process's (Wine sets %LOCALAPPDATA% itself,
// whatever the environment it is started in holds). The window programs the
// tests start get the offscreen platform, as the tests themselves do (Wine
// hands no QT_* variable from outside to a Windows program); its fonts come
// from one folder, which the build names. What the caller set stands.
struct PrivateDataHome {
  PrivateDataHome() {
    ::_putenv_s("LOCALAPPDATA", tree.Root().c_str());
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::_putenv_s("QT_QPA_PLATFORM", "offscreen");
#if defined(VELTRANE_TEST_FONT_DIR)
    if (std::getenv("QT_QPA_FONTDIR") == nullptr) ::_putenv_s("QT_QPA_FONTDIR", VELTRANE_TEST_FONT_DIR);
#endif
  }
  TempTree tree;
};
#else
// Every test process gets a data home of its own, made before any test
// runs and removed at its exit, so that the files its deletes put in the
// trash land there and never in the trash of the user who runs the tests.
// Tests of the trash itself point XDG_DATA_HOME elsewhere as they need.
struct PrivateDataHome {
  PrivateDataHome() { ::setenv("XDG_DATA_HOME", (tree.Root() + "data").c_str(), 1); }
  TempTree tree;
};
#endif
const PrivateDataHome privateDataHome;
}  // namespace

}  // namespace veltrane::testsupport

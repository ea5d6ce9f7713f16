/*
 * Reads the viewer's command line, opens the window on the file named and runs the event loop
 * until the user or a measurement ends it. ViewerMain answers help, version, a command line error
 * and a missing display in that order, all before it makes the QApplication. The measuring
 * switches hang on two events: a paint of the record pane, and the window's loaded signal. Their
 * times go to stderr and share one clock started at the top of ViewerMain, so they include Qt's
 * own start.
 */
#include "viewer/ViewerMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/common/QtMessageBox.h"
#include "viewer/LinesView.h"
#include "viewer/RecordListModel.h"
#include "viewer/ViewerWindow.h"

namespace veltrane::viewer {

namespace {

constexpr const char* kUsage =
    "Usage: veltrane-view [--pair PATH1 PATH2] [--base DIR] [--options TEXT] [--] FILE\n"
    "Shows the records of a Veltrane output file (or any unified diff).\n"
    "      --pair PATH1 PATH2  open at the record of this pair\n"
    "      --base DIR          read the records' relative paths from DIR, the folder\n"
    "                          the run was started from (by default: the output\n"
    "                          file's folder, else the current folder)\n"
    "      --options TEXT      the run's option text (u: ignore case, s: ignore\n"
    "                          blanks), for what counts as a changed word\n"
    "      --help              show this help\n"
    "      --version           show the version\n"
    "      --                  end of the options: FILE follows, whatever its name\n";

// Notes the first paint of the record pane once a record is shown, whatever
// page shows it (lines, a message, a table).
class FirstRecordPaint : public QObject {
 public:
  FirstRecordPaint(const ViewerWindow& window, QElapsedTimer& clock) : window_(window), clock_(clock) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A negative ShownRecord means no record is shown yet, so earlier paints of an empty window
    // pass uncounted. done_ is needed because more paints can arrive before the quit below runs.
    if (!done_ && event->type() == QEvent::Paint && window_.ShownRecord() >= 0) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && (widget == window_.RecordPane() || window_.RecordPane()->isAncestorOf(widget))) {
        done_ = true;
        std::fprintf(stderr, "first paint after %lld ms\n", static_cast<long long>(clock_.elapsed()));
        // An event filter runs before the widget gets its event. The quit is posted, so this paint
        // is still delivered first.
        QTimer::singleShot(0, qApp, &QApplication::quit);
      }
    }
    return false;
  }

 private:
  const ViewerWindow& window_;
  QElapsedTimer& clock_;
  bool done_ = false;
};

// On Unix, QApplication ends the whole process when it finds no display, so this is asked first to
// give a plain message. A variable that is set but empty counts as not set; QT_QPA_PLATFORM covers
// platforms such as offscreen.
bool DisplayAvailable() {
#if defined(__unix__) && !defined(__APPLE__)
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
#else
  return true;
#endif
}

// Filters the list by text, a timer beating meanwhile: prints how long the
// filter took and the longest the event loop was kept from the timer, then
// ends the program.
void MeasureFilter(ViewerWindow& window, const QString& text) {
  // On the heap because the timer's lambda uses them long after this function has returned; its
  // last run deletes them.
  auto* clock = new QElapsedTimer;
  auto* beat = new QTimer(&window);
  auto* longest = new qint64(0);
  auto* last = new qint64(0);
  clock->start();
  // A timer of interval 0 fires on each turn of the event loop, so the gap between two beats is
  // the time the loop was kept busy.
  beat->setInterval(0);
  QObject::connect(beat, &QTimer::timeout, &window, [&window, clock, beat, longest, last] {
    const qint64 now = clock->nsecsElapsed();
    *longest = std::max(*longest, now - *last);
    *last = now;
    if (window.Filtering()) return;
    std::fprintf(stderr, "filtered after %.1f ms, %d rows, longest wait for events %.1f ms\n", now / 1e6,
                 window.Model()->rowCount(), *longest / 1e6);
    // Stopped before the deletes: another beat before the posted quit would use freed memory.
    beat->stop();
    delete clock;
    delete longest;
    delete last;
    QTimer::singleShot(0, qApp, &QApplication::quit);
  });
  window.SetNameFilter(text);
  *last = clock->nsecsElapsed();
  *longest = *last;  // the filter's first step, before the loop runs again
  beat->start();
}

}  // namespace

// Stops at the first error and returns what was read so far. Since ViewerMain looks at help before
// error, "--help --bogus" still shows the help.
ViewerArguments ParseViewerArguments(const std::vector<std::string>& args) {
  ViewerArguments parsed;
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--pair") {
      // Both paths must follow: with the arguments "--pair a", i + 2 is 2 and the size is 2, an
      // error. The two are taken as they stand, even when they begin with a dash.
      if (i + 2 >= args.size()) {
        parsed.error = "--pair needs two paths";
        return parsed;
      }
      parsed.pair = true;
      parsed.path1 = args[++i];
      parsed.path2 = args[++i];
    } else if (options && arg == "--base") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        parsed.error = "--base needs a folder";
        return parsed;
      }
      parsed.base = args[++i];
    } else if (options && arg == "--options") {
      if (i + 1 >= args.size()) {
        parsed.error = "--options needs the run's option text";
        return parsed;
      }
      parsed.options = args[++i];
    } else if (options && arg == "--help") {
      parsed.help = true;
    } else if (options && arg == "--version") {
      parsed.version = true;
    } else if (options && arg == "--exit-after=first-paint") {
      parsed.exitAfter = ViewerArguments::ExitAfter::FirstPaint;
    } else if (options && arg == "--exit-after=loaded") {
      parsed.exitAfter = ViewerArguments::ExitAfter::Loaded;
    } else if (options && arg.starts_with("--measure-filter=")) {
      parsed.exitAfter = ViewerArguments::ExitAfter::Loaded;
      // 17 is the length of "--measure-filter=", as 7 is that of "--grab=" below.
      parsed.measureFilter = arg.substr(17);
    } else if (options && arg.starts_with("--grab=")) {
      parsed.exitAfter = ViewerArguments::ExitAfter::Loaded;
      parsed.grab = arg.substr(7);
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      parsed.error = "unknown option " + arg;
      return parsed;
    } else if (parsed.file.empty()) {
      parsed.file = arg;
    } else {
      parsed.error = "only one file can be shown";
      return parsed;
    }
  }
  // Help and version need no file.
  if (parsed.file.empty() && !parsed.help && !parsed.version) parsed.error = "no file named";
  return parsed;
}

int ViewerMain(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  std::vector<std::string> args(argv + 1, argv + argc);
  const ViewerArguments parsed = ParseViewerArguments(args);
  if (parsed.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (parsed.version) {
    std::printf("veltrane-view %s\n", VELTRANE_PROJECT_VERSION);
    return 0;
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "veltrane-view: %s\n%s", parsed.error.c_str(), kUsage);
    return 2;
  }
  if (!DisplayAvailable()) {
    std::fputs("veltrane-view: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)\n", stderr);
    return 2;
  }
  // Qt is told of the program's name alone, so it takes no options of its own from the command
  // line. It keeps a reference to this variable, which must live as long as application.
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("Veltrane Viewer"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.veltrane.Viewer"));
  // The window program's icon, installed with it.
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.veltrane.Veltrane")));

  ui::QtMessageBox messages;
  ViewerWindow window(messages);
  messages.setParent(&window);
  // Base, run options and pair are set before Open, because Open's first slice may already show a
  // record, and that uses them.
  if (!parsed.base.empty()) window.SetBase(parsed.base);
  window.SetRunOptions(parsed.options);
  if (parsed.pair) window.GoToPair(parsed.path1, parsed.path2);
  if (!window.Open(parsed.file)) return 2;

  FirstRecordPaint firstPaint(window, clock);
  if (parsed.exitAfter == ViewerArguments::ExitAfter::FirstPaint) {
    application.installEventFilter(&firstPaint);
    // A file without a record to show has no first paint of one.
    QObject::connect(&window, &ViewerWindow::loaded, &application, [&window] {
      if (window.ShownRecord() < 0) QTimer::singleShot(0, qApp, &QApplication::quit);
    });
  } else if (parsed.exitAfter == ViewerArguments::ExitAfter::Loaded) {
    // Connecting after Open is early enough: the one slice Open runs itself works on the index,
    // and loaded comes from a later one.
    QObject::connect(&window, &ViewerWindow::loaded, &application, [&clock, &window, &parsed] {
      std::fprintf(stderr, "loaded after %lld ms\n", static_cast<long long>(clock.elapsed()));
      if (!parsed.measureFilter.empty()) {
        MeasureFilter(window, QString::fromUtf8(parsed.measureFilter.c_str()));
        return;
      }
      if (!parsed.grab.empty()) window.grab().save(QString::fromUtf8(parsed.grab.c_str()), "PNG");
      QTimer::singleShot(0, qApp, &QApplication::quit);
    });
  }
  window.show();
  return application.exec();
}

}  // namespace veltrane::viewer

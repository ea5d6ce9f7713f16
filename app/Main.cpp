#include "app/Main.h"

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/DialogWiring.h"
#include "forms/WindowMemory.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "settings/Startup.h"
#include "ui/common/Fonts.h"
#include "ui/common/QtMessageBox.h"
#include "ui/common/QtText.h"
#include "ui/dialogs/Form5.h"
#include "ui/main/Form1.h"

namespace veltrane::app {

std::unique_ptr<ui::Form1> StartUp(forms::Module1& module, platform::MessageBox& messages) {
  module.AppFolder = platform::ExecutableFolder();
  const settings::StartupSettings startup = settings::LoadStartupSettings(messages);
  module.Settings = startup.settings;

  auto form1 = std::make_unique<ui::Form1>(module, messages);
  ConnectDialogs(*form1, module, messages);
  // The dialog hides the main window's button strip while it is open and
  // shows it again when it closes; the window itself appears only after.
  if (startup.configUnreadable) ShowConfigDialog(module, messages, *form1);
  form1->Remember(forms::WindowMemoryPath());
  form1->show();
  return form1;
}

void OpenWithArguments(ui::Form1& main, const forms::WindowArguments& arguments) {
  main.FillPlaces(arguments.places);
  if (arguments.compare) QTimer::singleShot(0, &main, [&main] { main.Compare(); });
}

void ConnectDialogs(ui::Form1& main, forms::Module1& module, platform::MessageBox& messages) {
  // Direct connections: the emit returns once the modal dialog has closed.
  QObject::connect(
      &main, &ui::Form1::configRequested, &main,
      [&main, &module, &messages] { ShowConfigDialog(module, messages, main); }, Qt::DirectConnection);
  ConnectFollowUpDialogs(main, module);
}

bool DisplayAvailable(int argc, char** argv) {
#if defined(__unix__) && !defined(__APPLE__)
  const auto isSet = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM")) return true;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0) return true;
  return false;
#else
  (void)argc;
  (void)argv;
  return true;
#endif
}

int Main(int argc, char** argv) {
  // Lines end in LF on every system, as the command line's do.
  platform::UseBinaryStandardStreams();
  // Help needs no display.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(forms::kWindowUsage, stdout);
      return 0;
    }
  if (!DisplayAvailable(argc, argv)) {
    std::fputs("veltrane: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)\n", stderr);
    return 2;
  }
  QApplication application(argc, argv);
  // The name titles the boxes given no title of their own. No display name
  // is set: Qt would append it to every window's caption.
  QApplication::setApplicationName(QStringLiteral("Veltrane"));
  // Lets the desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.veltrane.Veltrane"));
  ui::InstallFontSubstitutes();
  // What is left once Qt has taken its own options out.
  std::vector<std::string> words;
  const QStringList given = QCoreApplication::arguments();
  for (qsizetype i = 1; i < given.size(); ++i) words.push_back(ui::PathToBytes(given[i]));
  const forms::WindowArguments arguments = forms::ParseWindowArguments(words);
  if (!arguments.problem.empty()) {
    std::fprintf(stderr, "veltrane: %s\n%s", arguments.problem.c_str(), forms::kWindowUsage);
    return 2;
  }

  forms::Module1 module;
  ui::QtMessageBox messages;
  const std::unique_ptr<ui::Form1> form1 = StartUp(module, messages);
  messages.setParent(form1.get());
  OpenWithArguments(*form1, arguments);
  return application.exec();
}

}  // namespace veltrane::app

// Starts Ossel on the desktop: a portrait window standing in for the phone's screen,
// the real frame clock, and the document class, which starts the worker thread and
// everything after it.
#include <QApplication>
#include <QStringList>

#include <unistd.h>

#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

#include "mvc/view/Ossel.h"
#include "configurations/OsselConfig.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/components/IntroAnimationComponent.h"
#include "mvc/view/components/RurarudComponent.h"
#include "mvc/view/scenes/StartScene.h"
#include "platform/StorageDirectory.h"
#include "platform/display/AppLifecycle.h"
#include "platform/display/FrameClock.h"
#include "platform/display/RealFrameClock.h"
#include "platform/display/Stage.h"
#include "platform/display/StageWindow.h"
#include "workers/WorkerManager.h"

namespace {

// The phone screen the window stands in for, in device pixels, and the window's
// first size on the desktop (half of it; the window may be resized).
constexpr double SCREEN_WIDTH = 1080;
constexpr double SCREEN_HEIGHT = 1920;
constexpr int WINDOW_WIDTH = 540;
constexpr int WINDOW_HEIGHT = 960;

// For the start-up benchmark: with this variable naming an open file descriptor,
// the first frame the window paints that shows the start scene's wheel with the
// slices' names writes one line to it and the application
// quits; with the second variable set, it quits only once a first run's intro has
// played to its end, as a first start that ends normally does.
constexpr const char* STARTUP_REPORT_VARIABLE = "OSSEL_STARTUP_REPORT_FD";
constexpr const char* STARTUP_AFTER_INTRO_VARIABLE = "OSSEL_STARTUP_AFTER_INTRO";

// The start scene is shown above the animated preloader, which goes a few seconds later
// behind it: the user sees the names from the first frame that draws them.
bool showsTheWheelWithItsNames(const ossel::OsselApplication& app) {
  const auto& scene = app.startScene();
  return app.hasStarted() && scene && scene->visible() && scene->wheel() &&
         scene->wheel()->domainList().size() == ossel::OsselConfig::SEEDED_DOMAINS.size();
}

void reportFirstStartSceneFrame(ossel::StageWindow& window, const ossel::Ossel& document) {
  const char* descriptor = std::getenv(STARTUP_REPORT_VARIABLE);
  if (descriptor == nullptr) return;
  const int fd = std::atoi(descriptor);
  const bool afterIntro = std::getenv(STARTUP_AFTER_INTRO_VARIABLE) != nullptr;
  window.setPaintedHandler([fd, afterIntro, &document, reported = false]() mutable {
    const auto* app = document.mainApp().get();
    if (reported || app == nullptr || !showsTheWheelWithItsNames(*app)) return;
    const auto& intro = app->startScene()->introAnimation();
    if (afterIntro && intro && intro->hasAnimation()) return;
    reported = true;
    constexpr char LINE[] = "start scene painted\n";
    [[maybe_unused]] const auto written = ::write(fd, LINE, sizeof LINE - 1);
    QApplication::quit();
  });
}

std::vector<std::string> argumentsOf(const QStringList& arguments) {
  std::vector<std::string> list;
  for (const QString& argument : arguments) list.push_back(argument.toStdString());
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  // Widgets, for the desktop's file chooser that stands in for the gallery.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ossel"));
  QApplication::setApplicationVersion(QStringLiteral(OSSEL_VERSION));
  ossel::StorageDirectory::configure(argc, argv);

  auto clock = std::make_shared<ossel::RealFrameClock>();
  ossel::FrameClock::setCurrent(clock);
  const auto size = ossel::Stage::sizeForScreen(SCREEN_WIDTH, SCREEN_HEIGHT);
  auto stage = std::make_shared<ossel::Stage>(size.width, size.height, clock);

  ossel::StageWindow window(stage, WINDOW_WIDTH, WINDOW_HEIGHT);
  window.setTitle(QStringLiteral("Ossel"));
  window.show();

  auto& lifecycle = ossel::AppLifecycle::instance();
  lifecycle.attachToApplication();

  ossel::Ossel::Options options;
  options.screenWidth = SCREEN_WIDTH;
  options.screenHeight = SCREEN_HEIGHT;
  auto document = std::make_shared<ossel::Ossel>(options);
  stage->addChild(document);
  reportFirstStartSceneFrame(window, *document);
  lifecycle.dispatchInvoke(argumentsOf(QApplication::arguments()));

  const int code = QApplication::exec();
  // The worker ends here, while the Qt application still exists.
  if (document->worker()) document->worker()->stop();
  return code;
}

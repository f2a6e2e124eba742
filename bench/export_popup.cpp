// The export dialog of the row "Email" on the running application with a 10,000-unit
// Infobase: the time from the confirm tap to the mail handed to the composer (the
// worker reads every row, writes the three export files and answers with the XML; the
// dialog checks it and hands it to the mail service), up to the moment the composer
// is asked for. Real frame clock and worker thread; the composer is the scripted
// outbox, holding each mail open. Beside the wall-clock figures, the process's CPU
// time (all threads) per confirm, which a busy machine does not inflate.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchStats.h"
#include "manager/MailComposerManager.h"
#include "manager/PopupManagerOsselPortrait.h"
#include "manager/SettingsManager.h"
#include "mvc/controller/SettingsSingleController.h"
#include "mvc/view/Ossel.h"
#include "mvc/view/OsselApplication.h"
#include "mvc/view/popups/ExportInfobasePopup.h"
#include "platform/FileSystem.h"
#include "platform/MailComposer.h"
#include "platform/RunLoop.h"
#include "platform/ScriptedMailComposer.h"
#include "platform/StorageDirectory.h"
#include "platform/WorkerThread.h"
#include "platform/display/AppLifecycle.h"
#include "platform/display/FrameClock.h"
#include "platform/display/RealFrameClock.h"
#include "platform/display/Stage.h"
#include "workers/WorkerManager.h"

namespace ossel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int UNITS = 10'000;
constexpr int TRAYS = 400;
constexpr int EMAIL_ROW = 19;

void need(bool condition) {
  if (!condition) std::abort();
}

// Trays in the nine user slices and items spread over them, written straight into the
// database: 10,000 rows beside the factory rows.
void fillInfobase(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  need(sqlite3_open(database.c_str(), &db) == SQLITE_OK);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into mainApp(nDomainId,nTypeId,sName,sContent,nParentId,sTarget,sThumbPath,bEnable,"
                     "nRegionId,nPrice,sPixieList,sChildTypes,sUid) values(?1,?2,?3,?4,?5,'','',1,?6,?7,'',?8,?9)",
                     -1, &insert, nullptr);
  std::vector<std::pair<sqlite3_int64, int>> trays;  // id and slice
  const auto add = [&](int domain, int type, const std::string& name, const std::string& content,
                       sqlite3_int64 parent, sqlite3_int64 region, double price, const char* childTypes, int uid) {
    sqlite3_bind_int(insert, 1, domain);
    sqlite3_bind_int(insert, 2, type);
    sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, content.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 5, parent);
    sqlite3_bind_int64(insert, 6, region);
    sqlite3_bind_double(insert, 7, price);
    sqlite3_bind_text(insert, 8, childTypes, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 9, ("b" + std::to_string(uid)).c_str(), -1, SQLITE_TRANSIENT);
    need(sqlite3_step(insert) == SQLITE_DONE);
    sqlite3_reset(insert);
    return sqlite3_last_insert_rowid(db);
  };
  for (int i = 0; i < TRAYS; ++i) {
    const int domain = 1 + (i % 9 >= 4 ? i % 9 + 1 : i % 9);  // every slice but Settings
    trays.emplace_back(add(domain, 0, "Tray " + std::to_string(i), "", 0, 0, 0, "[2,1]", i), domain);
  }
  for (int i = TRAYS; i < UNITS; ++i) {
    const auto [tray, domain] = trays[static_cast<std::size_t>(i) % trays.size()];
    const bool jot = i % 4 == 0;
    add(domain, jot ? 1 : 2, (jot ? "Jot " : "Snippet ") + std::to_string(i),
        jot ? "A note of a few words, with <marks> & quotes \" to escape, on item " + std::to_string(i) : "",
        tray, tray, jot ? 0 : 2.5, "", i);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void BM_ExportPopupConfirmToMail(benchmark::State& state) {
  WorkerThread::setStateReportDelay(std::chrono::milliseconds(0));
  const auto folder = std::filesystem::temp_directory_path() / ("ossel-bench-export-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  StorageDirectory::setRoot(folder);
  SettingsManager::resetInstance();
  auto clock = std::make_shared<RealFrameClock>();
  FrameClock::setCurrent(clock);
  auto stage = std::make_shared<Stage>(1080, 1920, clock);
  AppLifecycle::instance().setExitHandler([](int) { std::abort(); });
  AppLifecycle::instance().dispatchActivate();
  auto document = std::make_shared<Ossel>();
  stage->addChild(document);
  need(RunLoop::current().runUntil([&] { return document->mainApp() && document->mainApp()->hasStarted(); },
                                   std::chrono::seconds(20)));
  fillInfobase(folder / "ossel" / "Ossel.db");

  auto outbox = std::make_unique<ScriptedMailComposer>(folder / "outbox");
  ScriptedMailComposer& mail = *outbox;
  mail.holdAnswers(true);
  MailComposer::setInstance(std::move(outbox));
  MailComposerManager::resetInstance();
  auto& dialog = dynamic_cast<ExportInfobasePopup&>(
      *document->mainApp()->popupManager()->getPopup(PopupManagerOsselPortrait::POPUPNAME_EXPORT_INFOBASE));

  std::vector<double> milliseconds;
  std::vector<double> cpuMilliseconds;
  for (auto _ : state) {
    SettingsSingleController::getInstance().executeWithParams(EMAIL_ROW, "Email", 0, true);
    need(RunLoop::current().runUntil([&] { return !dialog.isAnimating(); }, std::chrono::seconds(10)));
    const std::size_t before = mail.openCount();
    const double cpuBefore = BenchStats::processCpuMilliseconds();
    const auto tapped = Clock::now();
    dialog.onButtonConfirm();  // what the tap on the confirm button runs
    need(RunLoop::current().runUntil([&] { return mail.openCount() > before; }, std::chrono::seconds(20)));
    cpuMilliseconds.push_back(BenchStats::processCpuMilliseconds() - cpuBefore);
    const double elapsed = std::chrono::duration<double>(mail.lastComposeTime() - tapped).count();
    state.SetIterationTime(elapsed);
    milliseconds.push_back(elapsed * 1000);
    mail.finish(MailComposer::Result::Sent);
    need(RunLoop::current().runUntil([&] { return !dialog.visible(); }, std::chrono::seconds(10)));
  }
  state.counters["medianMs"] = BenchStats(milliseconds).median();
  state.counters["cpuMsPerConfirm"] = BenchStats(cpuMilliseconds).median();
  state.counters["xmlKB"] = static_cast<double>(dialog.heldExport().size()) / 1024.0;

  document->worker()->stop();
  stage->removeChildren(0, -1, true);
  MailComposerManager::resetInstance();
  MailComposer::setInstance(nullptr);
  AppLifecycle::instance().reset();
  RunLoop::current().runPending();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportPopupConfirmToMail)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
}  // namespace ossel

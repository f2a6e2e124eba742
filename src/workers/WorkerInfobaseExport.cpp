#include "workers/WorkerInfobaseExport.h"

#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "manager/SettingsManager.h"
#include "platform/AtomicFile.h"
#include "platform/BackgroundWork.h"
#include "platform/FileSystem.h"
#include "platform/RunLoop.h"
#include "platform/SqlSnapshot.h"
#include "utils/DebugLog.h"
#include "utils/InfobaseFiles.h"
#include "utils/Utils.h"

namespace ossel {

namespace {

// What an export's background work gives back.
struct Written {
  std::optional<std::string> nativePath;
  std::optional<std::string> text;
};

// The file's text in one read.
std::optional<std::string> wholeText(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  std::ifstream input(file, std::ios::binary);
  if (error || !input) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  input.read(text.data(), static_cast<std::streamsize>(size));
  if (static_cast<std::uintmax_t>(input.gcount()) != size) return std::nullopt;
  return text;
}

}  // namespace

// One export, off the worker: what it writes, and from which database.
struct WorkerInfobaseExport::Job {
  std::string database;
  std::filesystem::path folder;
  std::string baseName;
  bool withBackup = false;
  bool needData = false;
  std::string exportId;
  std::string serial;

  // Takes the snapshot, lets the queue go on (`pinned`, from the background thread),
  // then writes the files from it.
  Written run(const std::function<void()>& pinned) const {
    // Two reads that begin before the queue goes on see the same rows: one for the
    // document, one for the companion, written beside each other.
    std::string error;
    auto document = SqlSnapshot::open(database, error);
    auto companionRows = document ? SqlSnapshot::open(database, error) : nullptr;
    const bool begun = companionRows && document->begin(error) && companionRows->begin(error);
    pinned();
    if (!begun) return failed("the rows could not be read: " + error);
    FileSystem::createFolders(folder);
    const auto xmlPath = folder / (baseName + XML_TYPE);
    AtomicFile companion(folder / (baseName + JSON_TYPE));
    AtomicFile xml(xmlPath);
    std::optional<AtomicFile> backup;
    if (withBackup) backup.emplace(folder / (std::string(BACKUP_NAME) + XML_TYPE));
    const bool written = InfobaseExportWriter::write(
        *document, *companionRows, exportId, serial,
        [&](std::string_view piece) { return xml.write(piece) && (!backup || backup->write(piece)); },
        [&](std::string_view piece) { return companion.write(piece); }, error);
    document.reset();
    companionRows.reset();
    if (!written) return failed(error);
    if (!companion.commit()) DebugLog::log("export file not written: " + companion.target().string());
    if (!xml.commit()) return failed("the file could not be written: " + xmlPath.string());
    if (backup && !backup->commit()) DebugLog::log("export file not written: " + backup->target().string());
    if (!needData) return {xmlPath.string(), std::string(NO_DATA)};
    auto text = wholeText(xmlPath);
    if (!text) return failed("the file could not be read back: " + xmlPath.string());
    return {xmlPath.string(), std::move(text)};
  }

  static Written failed(const std::string& why) {
    DebugLog::log("export not written: " + why);
    return {};
  }
};

std::string WorkerInfobaseExport::infobaseSerial() {
  auto& settings = SettingsManager::getInstance();
  const Value stored = settings.getProperty(SettingsManager::KEY_XML_SERIAL, "");
  if (stored.is_string() && !stored.get<std::string>().empty()) return stored.get<std::string>();
  const std::string serial = InfobaseExportWriter::SERIAL_PREFIX + Utils::createUniqueId();
  settings.saveProperty(SettingsManager::KEY_XML_SERIAL, serial);
  return serial;
}

// Only a plain file name is used: a name with a folder part would write the export
// outside the Infobase folder.
std::string WorkerInfobaseExport::masterName(const WorkerDataManager& store) {
  if (InfobaseFiles::isPlainFileName(store.xmlDefaultName())) return store.xmlDefaultName();
  const Value stored = SettingsManager::getInstance().getProperty(SettingsManager::KEY_DEFAULT_XML, "");
  if (stored.is_string() && InfobaseFiles::isPlainFileName(stored.get<std::string>())) return stored.get<std::string>();
  return Utils::getXMLDefaultName(true);
}

void WorkerInfobaseExport::exportFiles(WorkerDataManager& store, Callback callback, bool asDefault, bool needData) {
  auto job = std::make_shared<Job>();
  job->database = store.dbPath();
  job->folder = store.xmlSourcePath();
  job->baseName = asDefault ? masterName(store) : CURRENT_NAME;
  job->withBackup = !asDefault;
  job->needData = needData;
  job->serial = infobaseSerial();
  job->exportId = InfobaseExportWriter::exportId(job->serial, std::time(nullptr));
  // Its turn in the queue: the requests before it are in the snapshot, those after
  // it are not, and none of them waits for the writing.
  store.runExclusive([job, callback = std::move(callback)](const std::shared_ptr<SqlConnection>&,
                                                           WorkerDataManager::Release release) {
    const RunLoop::Handle worker = RunLoop::current().handle();
    BackgroundWork::run<Written>([job, worker, release] { return job->run([worker, release] { worker.post(release); }); },
                                 [callback](Written written) { callback(written.nativePath, written.text); });
  });
}

}  // namespace ossel

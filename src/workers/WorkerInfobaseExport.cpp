#include "workers/WorkerInfobaseExport.h"

#include <ctime>
#include <memory>
#include <utility>

#include "manager/SettingsManager.h"
#include "platform/FileSystem.h"
#include "utils/DebugLog.h"
#include "utils/InfobaseFiles.h"
#include "utils/Utils.h"

namespace ossel {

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

void WorkerInfobaseExport::saveData(const std::filesystem::path& folder, const std::string& filename,
                                    const std::string& type, std::string data, Callback callback, bool dataNeeded) {
  FileSystem::createFolders(folder);
  const auto file = folder / (filename + type);
  auto text = std::make_shared<std::string>(std::move(data));
  FileSystem::writeFileAsync(file, Bytes(text->begin(), text->end()),
                             [file, text, callback = std::move(callback), dataNeeded](bool written) {
                               if (!callback) return;
                               if (!written) {
                                 DebugLog::log("export file not written: " + file.string());
                                 callback(std::nullopt, std::nullopt);
                                 return;
                               }
                               callback(file.string(), dataNeeded ? *text : std::string(NO_DATA));
                             });
}

void WorkerInfobaseExport::exportFiles(WorkerDataManager& store, Callback callback, bool asDefault, bool needData) {
  const std::filesystem::path folder = store.xmlSourcePath();
  const std::string baseName = asDefault ? masterName(store) : CURRENT_NAME;
  store.getAllData([folder, baseName, asDefault, needData,
                    callback = std::move(callback)](std::optional<WorkerDataManager::UnitList> rows) {
    if (!rows) {
      callback(std::nullopt, std::nullopt);
      return;
    }
    const std::string serial = infobaseSerial();
    auto exported = InfobaseExportWriter::build(*rows, InfobaseExportWriter::exportId(serial, std::time(nullptr)),
                                                serial);
    std::string backup = asDefault ? std::string() : exported.xml;
    saveData(folder, baseName, JSON_TYPE, std::move(exported.companion), {}, false);
    saveData(folder, baseName, XML_TYPE, std::move(exported.xml), callback, needData);
    if (!asDefault) saveData(folder, BACKUP_NAME, XML_TYPE, std::move(backup), {}, false);
  });
}

}  // namespace ossel

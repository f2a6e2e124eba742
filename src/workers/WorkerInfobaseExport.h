#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "workers/InfobaseExportWriter.h"
#include "workers/WorkerDataManager.h"

namespace ossel {

// The export command's work. Its turn in the store's queue fixes what it exports:
// there a read of its own takes a snapshot of the rows and the queue goes on at
// once, while the export is written from the snapshot on a background thread,
// straight into the files of the Infobase folder. Each file is replaced atomically (a
// crash mid-export leaves the previous file, never a truncated one) and is readable
// by the user alone. The companion is in place before the XML that it belongs to.
class WorkerInfobaseExport {
 public:
  static constexpr const char* CURRENT_NAME = "Ossel_Current";
  static constexpr const char* BACKUP_NAME = "Ossel_Backup";
  static constexpr const char* XML_TYPE = ".xml";
  static constexpr const char* JSON_TYPE = ".json";
  static constexpr const char* NO_DATA = "NULL";

  // nativePath of the reply-carrying XML file and the text (the XML when needData,
  // else "NULL"); both null when the rows could not be read or the file not written.
  using Callback = std::function<void(const std::optional<std::string>& nativePath,
                                      const std::optional<std::string>& text)>;

  // asDefault: the master pair under the store's default export name; otherwise
  // "Ossel_Current.xml", "Ossel_Current.json" and the copy "Ossel_Backup.xml".
  static void exportFiles(WorkerDataManager& store, Callback callback, bool asDefault, bool needData);

  // The Infobase serial (setting "xmlserial"), made and saved by the first export.
  static std::string infobaseSerial();

 private:
  struct Job;
  static std::string masterName(const WorkerDataManager& store);
};

}  // namespace ossel

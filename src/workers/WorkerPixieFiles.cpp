#include "workers/WorkerPixieFiles.h"

#include <algorithm>
#include <utility>

#include "configurations/OsselConfig.h"
#include "platform/FileSystem.h"
#include "platform/PngEncoder.h"
#include "platform/RunLoop.h"
#include "platform/StorageDirectory.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"

namespace ossel {

namespace {

constexpr const char* DELETING = "Deleting ";
constexpr const char* DELETED = "Deleted ";
constexpr const char* DELETING_IMAGE = "Deleting image...";
constexpr const char* DELETED_IMAGE = "Deleted image...";
constexpr int PHOTO_GROUP = 3;

std::string smallSuffix() { return std::string("_") + OsselConfig::THUMB_SMALL_SUFFIX; }

}  // namespace

WorkerDataManager::UnitChange WorkerPixieFiles::unitChangeOf(const vODataObject& record) {
  WorkerDataManager::UnitChange change;
  change.id = record.id;
  change.name = record.name;
  change.content = record.content;
  change.typeId = record.typeId;
  change.isEnabled = record.isEnabled;
  change.regionId = record.region;
  change.price = record.price;
  change.childTypes = record.childTypes ? record.childTypes->dump() : Value::array().dump();
  change.pixieList = record.pixieObject ? record.pixieObject->toValue().dump() : Value(nullptr).dump();
  return change;
}

namespace {

std::vector<std::string>* listOf(PixieObject& lists, int index) {
  switch (index) {
    case OsselConfig::INDEX_PHOTO_SMALL: return &lists.smallThumbnailURL;
    case OsselConfig::INDEX_PHOTO_MEDIUM: return &lists.largeThumbnailURL;
    case OsselConfig::INDEX_PHOTO_FULL: return &lists.maxPictureURL;
    default: return nullptr;
  }
}

std::optional<std::filesystem::path> resolveIn(const std::filesystem::path& folder, const std::string& urlOrName) {
  const std::string name = WorkerPixieFiles::plainFileName(urlOrName);
  if (name.empty() || folder.empty()) return std::nullopt;
  return folder / name;
}

// Deletes list[index...] one after another; missing files and names outside the
// images folder are skipped.
void deleteNext(const std::filesystem::path& folder, std::shared_ptr<std::vector<std::string>> list,
                std::size_t index, WorkerPixieFiles::Done callback, WorkerPixieFiles::Progress progress) {
  std::optional<std::filesystem::path> file;
  for (; index < list->size(); ++index) {
    file = resolveIn(folder, (*list)[index]);
    if (file && FileSystem::exists(*file)) break;
  }
  if (index >= list->size()) {
    RunLoop::current().post(std::move(callback));
    return;
  }
  FileSystem::removeAsync(*file, [folder, list, index, callback = std::move(callback), progress](bool deleted) mutable {
    // A file that could not be deleted is skipped without a word.
    if (deleted && index + 1 < list->size() && progress) progress(DELETED_IMAGE);
    deleteNext(folder, list, index + 1, std::move(callback), std::move(progress));
  });
}

// The folder a path or file URL names, when it lies inside the storage folder once
// "..", "." and links are resolved; nothing otherwise.
std::optional<std::filesystem::path> folderInsideStorage(const std::string& destinationPath) {
  if (destinationPath.empty()) return std::nullopt;
  const auto named = destinationPath.rfind("file:", 0) == 0 ? FileSystem::urlToPath(destinationPath)
                                                            : std::optional<std::filesystem::path>(destinationPath);
  if (!named) return std::nullopt;
  std::error_code error;
  const auto root = std::filesystem::weakly_canonical(StorageDirectory::root(), error);
  if (error) return std::nullopt;
  const auto folder = std::filesystem::weakly_canonical(std::filesystem::absolute(*named, error), error);
  if (error) return std::nullopt;
  const auto [inRoot, inFolder] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
  if (inRoot != root.end()) return std::nullopt;
  return folder;
}

void removeFirstDummy(std::vector<std::string>& list) {
  const auto dummy = std::find(list.begin(), list.end(), OsselConfig::THUMB_DUMMY);
  if (dummy != list.end()) list.erase(dummy);
}

}  // namespace

WorkerPixieFiles::WorkerPixieFiles(std::filesystem::path imagesFolder) : _imagesFolder(std::move(imagesFolder)) {}

std::string WorkerPixieFiles::plainFileName(const std::string& urlOrName) {
  // A file URL is decoded first ("a%20b.png" names "a b.png").
  std::string name = Utils::getFilenameByURL(urlOrName);
  if (urlOrName.rfind("file:", 0) == 0) {
    const auto path = FileSystem::urlToPath(urlOrName);
    name = path ? Utils::getFilenameByURL(path->string()) : "";
  }
  if (name == "." || name == "..") return "";
  return name;
}

std::optional<std::filesystem::path> WorkerPixieFiles::resolve(const std::string& urlOrName) const {
  return resolveIn(_imagesFolder, urlOrName);
}

std::string WorkerPixieFiles::largeThumbnailNameFor(const std::string& smallName) {
  const auto suffix = smallName.find(smallSuffix());
  const std::string name = suffix == std::string::npos ? "" : smallName.substr(0, suffix);
  return thumbnailFileName(name, OsselConfig::THUMB_LARGE_SUFFIX);
}

std::string WorkerPixieFiles::thumbnailFileName(const std::string& name, const std::string& suffix) {
  return name + "_" + suffix + THUMB_EXTENSION;
}

std::string WorkerPixieFiles::uniqueThumbnailName(const std::string& pictureFileName) const {
  const std::string file = plainFileName(pictureFileName);
  const auto dot = file.rfind('.');
  return uniqueName(dot == std::string::npos ? file : file.substr(0, dot));
}

std::string WorkerPixieFiles::uniqueName(const std::string& rawName,
                                         const std::function<bool(const std::string&)>& reserved) const {
  const std::string base = rawName;
  const auto taken = [this, &reserved](const std::string& name) {
    return (reserved && reserved(name)) ||
           FileSystem::exists(_imagesFolder / thumbnailFileName(name, OsselConfig::THUMB_SMALL_SUFFIX)) ||
           FileSystem::exists(_imagesFolder / thumbnailFileName(name, OsselConfig::THUMB_LARGE_SUFFIX));
  };
  std::string name = base;
  for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

std::vector<std::string> WorkerPixieFiles::thumbnailsOf(const std::vector<vODataObject>& units) {
  std::vector<std::string> urls;
  for (const auto& unit : units) {
    if (unit.typeId != PHOTO_GROUP || !unit.pixieObject) continue;
    const auto& lists = *unit.pixieObject;
    urls.insert(urls.end(), lists.smallThumbnailURL.begin(), lists.smallThumbnailURL.end());
    urls.insert(urls.end(), lists.largeThumbnailURL.begin(), lists.largeThumbnailURL.end());
  }
  return urls;
}

void WorkerPixieFiles::deletePixies(WorkerDataManager& store, const vODataObject& record,
                                    const std::string& smallThumbnailUrl, const std::string& pictureUrl,
                                    RecordCallback callback) const {
  // The picture itself (pictureUrl) belongs to the device's gallery or camera: only
  // its two thumbnails go.
  static_cast<void>(pictureUrl);
  std::vector<std::filesystem::path> thumbnails;
  const std::string smallName = plainFileName(smallThumbnailUrl);
  if (!smallName.empty()) {
    for (const auto& name : {smallName, largeThumbnailNameFor(smallName)}) {
      if (const auto file = resolve(name)) thumbnails.push_back(*file);
    }
  }
  const std::int32_t id = record.id;
  store.updateUnit(unitChangeOf(record), [&store, id, thumbnails, callback = std::move(callback)](bool updated) {
    if (!updated) {
      callback(std::nullopt);
      return;
    }
    store.getIndividualUnit(id, [thumbnails, callback](std::optional<vODataObject> stored) {
      // Only a delete the store has taken removes the files the lists referred to.
      if (stored) {
        for (const auto& file : thumbnails) FileSystem::removeAsync(file, [](bool) {});
      }
      callback(std::move(stored));
    });
  });
}

void WorkerPixieFiles::deleteAllImageFiles(Done callback, Progress progress) const {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : FileSystem::listFolder(_imagesFolder)) {
    std::error_code error;
    if (!std::filesystem::is_directory(entry, error)) files.push_back(entry);
  }
  if (files.empty()) {
    RunLoop::current().post(std::move(callback));
    return;
  }
  auto remaining = std::make_shared<std::size_t>(files.size());
  auto finished = std::make_shared<Done>(std::move(callback));
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    if (progress) progress(DELETING + name);
    FileSystem::removeAsync(file, [name, progress, remaining, finished](bool deleted) {
      if (deleted && progress) progress(DELETED + name);
      if (--*remaining == 0) (*finished)();
    });
  }
}

void WorkerPixieFiles::deleteImagesByList(std::vector<std::string> list, Done callback, Progress progress) const {
  if (progress) progress(DELETING_IMAGE);
  deleteNext(_imagesFolder, std::make_shared<std::vector<std::string>>(std::move(list)), 0, std::move(callback),
             std::move(progress));
}

void WorkerPixieFiles::encode(BitmapData bmd, PngCallback completeCallback) {
  PngEncoder::encodeAsync(std::move(bmd), std::move(completeCallback));
}

void WorkerPixieFiles::saveImageToPNG(const std::string& destinationPath, const std::string& filename,
                                      Bytes pngBytes, SavedCallback completeCallback) const {
  const auto folder = folderInsideStorage(destinationPath);
  const auto file = folder ? resolveIn(*folder, filename) : std::nullopt;
  if (!file) {
    RunLoop::current().post([completeCallback = std::move(completeCallback)] { completeCallback(nullptr); });
    return;
  }
  FileSystem::writeFileAsync(*file, std::move(pngBytes),
                             [file = *file, completeCallback = std::move(completeCallback)](bool) {
                               if (!FileSystem::exists(file)) {
                                 completeCallback(nullptr);
                                 return;
                               }
                               completeCallback(Value{{"nativePath", file.string()},
                                                      {"url", FileSystem::pathToUrl(file)},
                                                      {"filename", file.filename().string()}});
                             });
}

void WorkerPixieFiles::appendPicture(vODataObject& vo, const std::string& smallUrl, const std::string& largeUrl,
                                     const std::string& pictureUrl) {
  if (!vo.pixieObject) vo.pixieObject = std::make_shared<PixieObject>();
  PixieObject& lists = *vo.pixieObject;
  removeFirstDummy(lists.smallThumbnailURL);
  removeFirstDummy(lists.largeThumbnailURL);
  removeFirstDummy(lists.maxPictureURL);
  lists.smallThumbnailURL.push_back(smallUrl);
  lists.largeThumbnailURL.push_back(largeUrl);
  lists.maxPictureURL.push_back(pictureUrl);
}

vODataObject& WorkerPixieFiles::translateToVO(vODataObject& vo, const Value& pobj, int index) {
  if (!vo.pixieObject) vo.pixieObject = std::make_shared<PixieObject>();
  PixieObject& lists = *vo.pixieObject;
  removeFirstDummy(lists.smallThumbnailURL);
  removeFirstDummy(lists.largeThumbnailURL);
  removeFirstDummy(lists.maxPictureURL);
  auto* list = listOf(lists, index);
  const auto url = pobj.is_object() ? pobj.find("url") : pobj.end();
  if (list && url != pobj.end() && url->is_string()) list->push_back(url->get<std::string>());
  return vo;
}

}  // namespace ossel

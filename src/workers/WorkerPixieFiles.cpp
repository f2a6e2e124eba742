/*
 * Keeps thumbnail files and the picture lists of stored photo groups in step: it names, writes,
 * deletes and tidies the files in the images folder. Names and URLs are reduced to a plain file
 * name before they are joined to a folder. Deletes go through withoutNamed, which reads the stored
 * rows first when there is a store and drops each name a row still refers to, so a row has to be
 * updated before its old files can go. Markers in the folder, named after an add and its process,
 * let tidying tell interrupted adds from running ones. Results come back through callbacks, and
 * early exits post them to the run loop.
 */
#include "workers/WorkerPixieFiles.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "configurations/OsselConfig.h"
#include "platform/BackgroundWork.h"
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
// Rows with another typeId are passed over when pictures or thumbnails are collected, even if they
// carry picture lists.
constexpr int PHOTO_GROUP = 3;

std::string smallSuffix() { return std::string("_") + OsselConfig::THUMB_SMALL_SUFFIX; }

}  // namespace

// Flattens a record into the change the store takes, with both nested parts as JSON text. A record
// without child types is written as an empty array, and one without picture lists as the text
// null.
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

// Picks the list an index stands for. Another index gives nullptr, which translateToVO takes as
// nothing to append to.
std::vector<std::string>* listOf(PixieObject& lists, int index) {
  switch (index) {
    case OsselConfig::INDEX_PHOTO_SMALL: return &lists.smallThumbnailURL;
    case OsselConfig::INDEX_PHOTO_MEDIUM: return &lists.largeThumbnailURL;
    case OsselConfig::INDEX_PHOTO_FULL: return &lists.maxPictureURL;
    default: return nullptr;
  }
}

// An empty name is refused because joining it would give the folder itself, and an empty folder
// because the result would be a path relative to the working directory.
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
  // Moves on to the next entry that has a file, so a list with nothing to delete ends in the
  // callback below without any removal.
  for (; index < list->size(); ++index) {
    file = resolveIn(folder, (*list)[index]);
    if (file && FileSystem::exists(*file)) break;
  }
  // Posted rather than called, so the callback does not run inside deleteImagesByList or inside a
  // removal's completion.
  if (index >= list->size()) {
    RunLoop::current().post(std::move(callback));
    return;
  }
  // The next removal starts from this one's completion, so one file is deleted at a time. The list
  // is shared between the steps and only the index moves on.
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
  // Both paths are resolved in the same way before they are compared. The weak form accepts a
  // folder whose last parts do not exist yet.
  const auto root = std::filesystem::weakly_canonical(StorageDirectory::root(), error);
  if (error) return std::nullopt;
  const auto folder = std::filesystem::weakly_canonical(std::filesystem::absolute(*named, error), error);
  if (error) return std::nullopt;
  // Compares whole path components, not characters: with the root /a/b, the folder /a/b/c passes,
  // while /a/bc differs at its second name and is refused. The root itself passes too.
  const auto [inRoot, inFolder] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
  if (inRoot != root.end()) return std::nullopt;
  return folder;
}

// A file or a link, never a folder: what a thumbnail's name may stand for.
bool isPlainFile(const std::filesystem::path& path) {
  std::error_code error;
  // Looks at the link and not at its target, so a link to a folder counts as a link, and so does
  // one whose target is gone.
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status));
}

// What a marker's file name tells: the base name of the add's two thumbnails and the process that
// is making them.
struct AddMarker {
  std::string name;
  long pid = 0;
};

// ".<name>.<pid>.adding", as addMarkerName makes them.
std::optional<AddMarker> addMarkerOf(const std::string& file) {
  const std::string suffix = WorkerPixieFiles::ADD_MARKER_SUFFIX;
  // The 4 is the least that must precede the suffix: the leading dot, one character of name, the
  // second dot and one digit.
  if (file.size() < suffix.size() + 4 || file.front() != '.' || !file.ends_with(suffix)) return std::nullopt;
  const std::string stem = file.substr(1, file.size() - suffix.size() - 1);
  // The last dot splits the stem, since the name may hold dots itself: ".cat.1.412.adding" has the
  // stem "cat.1.412" and gives the name "cat.1" and the pid 412.
  const auto dot = stem.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string pid = stem.substr(dot + 1);
  // Nine digits at most keep the number below 2147483647, so std::stol cannot overflow even where
  // long has 32 bits. Signs and spaces, which std::stol would accept, are refused here.
  if (pid.empty() || pid.size() > 9 || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return AddMarker{stem.substr(0, dot), std::stol(pid)};
}

std::vector<std::string> thumbnailFilesOf(const std::string& name) {
  return {WorkerPixieFiles::thumbnailFileName(name, OsselConfig::THUMB_SMALL_SUFFIX),
          WorkerPixieFiles::thumbnailFileName(name, OsselConfig::THUMB_LARGE_SUFFIX)};
}

// The file work of tidyImagesFolder, off the worker's thread.
void tidy(const std::filesystem::path& folder, const WorkerPixieFiles::Names& named) {
  // A file that a row names stays and has its mode restricted. Of the rest, only markers of
  // processes no longer running are acted on, so an unnamed file without such a marker is left
  // alone.
  std::size_t removed = 0;
  for (const auto& entry : FileSystem::listFolder(folder)) {
    const std::string file = entry.filename().string();
    if (named.count(file) > 0) {
      FileSystem::restrictMode(entry, FileSystem::PRIVATE_FILE_MODE);
      continue;
    }
    const auto marker = addMarkerOf(file);
    if (!marker || FileSystem::isProcessRunning(marker->pid)) continue;
    for (const auto& thumbnail : thumbnailFilesOf(marker->name)) {
      // One thumbnail may be named by a row while the other is not, so each is checked by itself.
      if (named.count(thumbnail) == 0 && isPlainFile(folder / thumbnail) && FileSystem::remove(folder / thumbnail)) {
        ++removed;
      }
    }
    // The marker goes after its thumbnails: if tidying stops in between, the next run still finds
    // the marker and can finish the work.
    FileSystem::remove(entry);
  }
  if (removed > 0) DebugLog::log(std::to_string(removed) + " thumbnails of interrupted picture adds removed");
}

// Takes out one placeholder at most, and leaves a list without one as it is.
void removeFirstDummy(std::vector<std::string>& list) {
  const auto dummy = std::find(list.begin(), list.end(), OsselConfig::THUMB_DUMMY);
  if (dummy != list.end()) list.erase(dummy);
}

}  // namespace

// The store is borrowed and has to outlive this object and the reads it starts. It may be null:
// tidyImagesFolder then does nothing, and deletes go ahead without the check against stored rows.
WorkerPixieFiles::WorkerPixieFiles(std::filesystem::path imagesFolder, WorkerDataManager* store)
    : _imagesFolder(std::move(imagesFolder)), _store(store) {}

void WorkerPixieFiles::readPhotoGroups(WorkerDataManager& store, GroupsCallback callback) {
  store.actionCommandString(SELECT_PHOTO_GROUPS, std::move(callback), true);
}

// Gives file names and not URLs, so the result can be compared directly with the entries of the
// images folder.
WorkerPixieFiles::Names WorkerPixieFiles::thumbnailNamesOf(const WorkerDataManager::UnitList& groups) {
  Names names;
  for (const auto& url : thumbnailsOf(groups)) {
    const std::string name = plainFileName(url);
    if (!name.empty()) names.insert(name);
  }
  return names;
}

// Compares decoded paths after a purely textual clean-up, so /a/./b.png matches /a/b.png, but
// links are not followed. A URL that gives no path matches nothing.
bool WorkerPixieFiles::namesPicture(const WorkerDataManager::UnitList& groups, const std::string& url) {
  const auto wanted = FileSystem::urlToPath(url);
  if (!wanted) return false;
  const auto normal = wanted->lexically_normal();
  for (const auto& group : groups) {
    if (group.typeId != PHOTO_GROUP || !group.pixieObject) continue;
    for (const auto& picture : group.pixieObject->maxPictureURL) {
      const auto path = FileSystem::urlToPath(picture);
      if (path && path->lexically_normal() == normal) return true;
    }
  }
  return false;
}

// addMarkerOf takes this form apart again, so the two have to change together. The pid lets tidy
// tell whether the add's process is still running.
std::string WorkerPixieFiles::addMarkerName(const std::string& name) {
  return "." + name + "." + std::to_string(::getpid()) + ADD_MARKER_SUFFIX;
}

// Reads the markers of every process, including those left by an ended one until tidying removes
// them.
WorkerPixieFiles::Names WorkerPixieFiles::addsUnderWay() const {
  Names names;
  for (const auto& entry : FileSystem::listFolder(_imagesFolder)) {
    if (const auto marker = addMarkerOf(entry.filename().string())) names.insert(marker->name);
  }
  return names;
}

bool WorkerPixieFiles::isInsideStorage() const {
  return !_imagesFolder.empty() && folderInsideStorage(_imagesFolder.string()).has_value();
}

// Hands on the names that no stored row refers to. Without a store they are handed on unchanged,
// through the run loop.
void WorkerPixieFiles::withoutNamed(Names names, std::function<void(Names)> next) const {
  if (_store == nullptr) {
    RunLoop::current().post([names = std::move(names), next = std::move(next)]() mutable { next(std::move(names)); });
    return;
  }
  readPhotoGroups(*_store, [names = std::move(names), next = std::move(next)](
                               std::optional<WorkerDataManager::UnitList> groups) mutable {
    // Rows that cannot be read might name any of them: none goes.
    if (!groups) return next({});
    for (const auto& named : thumbnailNamesOf(*groups)) names.erase(named);
    next(std::move(names));
  });
}

// An empty done is allowed, and a given one is called on each path, also when nothing was tidied.
// The callbacks capture a copy of the folder and not this object.
void WorkerPixieFiles::tidyImagesFolder(Done done) const {
  const Done finished = [done = std::move(done)] {
    if (done) done();
  };
  if (_store == nullptr || !isInsideStorage()) {
    RunLoop::current().post(finished);
    return;
  }
  readPhotoGroups(*_store, [folder = _imagesFolder, finished](std::optional<WorkerDataManager::UnitList> groups) {
    // Without the rows it is unknown which thumbnails are in use, so nothing is touched.
    if (!groups) return finished();
    // The result carries no meaning beyond the end of the work. The names are gathered here and
    // handed over as a copy, so the background part does not use the store.
    BackgroundWork::run<bool>(
        [folder, named = thumbnailNamesOf(*groups)] {
          tidy(folder, named);
          return true;
        },
        [finished](bool) { finished(); });
  });
}

std::string WorkerPixieFiles::plainFileName(const std::string& urlOrName) {
  // A file URL is decoded first ("a%20b.png" names "a b.png").
  std::string name = Utils::getFilenameByURL(urlOrName);
  if (urlOrName.rfind("file:", 0) == 0) {
    const auto path = FileSystem::urlToPath(urlOrName);
    // A file URL that cannot be decoded gives an empty name, which resolveIn refuses.
    name = path ? Utils::getFilenameByURL(path->string()) : "";
  }
  // Joined to a folder, these would name the folder itself or its parent instead of a file in it.
  if (name == "." || name == "..") return "";
  return name;
}

std::optional<std::filesystem::path> WorkerPixieFiles::resolve(const std::string& urlOrName) const {
  return resolveIn(_imagesFolder, urlOrName);
}

// Keeps what stands before the small suffix and builds the large thumbnail's name from it, which
// is how deletePixies finds the second file when it is given just the first.
std::string WorkerPixieFiles::largeThumbnailNameFor(const std::string& smallName) {
  const auto suffix = smallName.find(smallSuffix());
  const std::string name = suffix == std::string::npos ? "" : smallName.substr(0, suffix);
  return thumbnailFileName(name, OsselConfig::THUMB_LARGE_SUFFIX);
}

std::string WorkerPixieFiles::thumbnailFileName(const std::string& name, const std::string& suffix) {
  return name + "_" + suffix + THUMB_EXTENSION;
}

// Drops the last extension alone: "cat.v2.jpg" starts the search with "cat.v2", and a name without
// a dot is used whole.
std::string WorkerPixieFiles::uniqueThumbnailName(const std::string& pictureFileName) const {
  const std::string file = plainFileName(pictureFileName);
  const auto dot = file.rfind('.');
  return uniqueName(dot == std::string::npos ? file : file.substr(0, dot));
}

// A name is free when neither of its two thumbnails exists and the optional reserved test does not
// claim it. If "cat" and "cat-2" are taken, the result is "cat-3". Nothing is created here, so a
// caller that writes later has to hold the name itself until then.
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

// Leaves out maxPictureURL, so the pictures themselves do not count as thumbnails. Duplicates are
// kept.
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

// The record is expected with the picture already taken out of its lists: it is stored first, and
// a thumbnail that the stored rows still name is not deleted. The callback gets the row as read
// back, or nothing when the update or the read failed.
void WorkerPixieFiles::deletePixies(WorkerDataManager& store, const vODataObject& record,
                                    const std::string& smallThumbnailUrl, const std::string& pictureUrl,
                                    RecordCallback callback) const {
  // The picture itself (pictureUrl) belongs to the device's gallery or camera: only
  // its two thumbnails go.
  static_cast<void>(pictureUrl);
  Names thumbnails;
  const std::string smallName = plainFileName(smallThumbnailUrl);
  if (!smallName.empty()) thumbnails = {smallName, largeThumbnailNameFor(smallName)};
  const std::int32_t id = record.id;
  // A copy bound to the store passed in, which may differ from this object's own. The callbacks
  // hold the copy, so they do not depend on this object, but the store is held by reference and
  // has to live until they have run.
  const WorkerPixieFiles files(_imagesFolder, &store);
  store.updateUnit(unitChangeOf(record), [files, &store, id, thumbnails, callback = std::move(callback)](bool updated) {
    if (!updated) {
      callback(std::nullopt);
      return;
    }
    store.getIndividualUnit(id, [files, thumbnails, callback](std::optional<vODataObject> stored) {
      // Only a delete the store has taken removes the files the lists referred to,
      // and only those no other row names.
      if (stored) files.deleteThumbnailFiles(thumbnails, [] {});
      callback(std::move(stored));
    });
  });
}

void WorkerPixieFiles::deleteThumbnailFiles(Names names, Done callback, Progress progress) const {
  if (!isInsideStorage()) {
    DebugLog::log("the images folder lies outside the storage folder: no thumbnail is deleted there");
    RunLoop::current().post(std::move(callback));
    return;
  }
  withoutNamed(std::move(names), [folder = _imagesFolder, callback = std::move(callback),
                                  progress = std::move(progress)](Names left) mutable {
    std::vector<std::filesystem::path> files;
    for (const auto& name : left) {
      const auto file = resolveIn(folder, name);
      if (file && isPlainFile(*file)) files.push_back(*file);
    }
    // Needed because the count below is lowered by finished removals: with no files it would never
    // reach zero and the callback would never run.
    if (files.empty()) {
      RunLoop::current().post(std::move(callback));
      return;
    }
    // The removals are all started at once and share this count. With three files it goes 3, 2, 1,
    // 0, and whichever ends last calls the callback. A failed removal counts as well, so it cannot
    // hold up the end.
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
  });
}

// Unlike deleteThumbnailFiles, this removes the files one after another in the order of the list.
// The first progress message is sent even if nothing is deleted afterwards.
void WorkerPixieFiles::deleteImagesByList(std::vector<std::string> list, Done callback, Progress progress) const {
  if (progress) progress(DELETING_IMAGE);
  if (!isInsideStorage()) {
    DebugLog::log("the images folder lies outside the storage folder: no thumbnail is deleted there");
    RunLoop::current().post(std::move(callback));
    return;
  }
  Names names;
  for (const auto& url : list) names.insert(plainFileName(url));
  withoutNamed(std::move(names), [folder = _imagesFolder, list = std::move(list), callback = std::move(callback),
                                  progress = std::move(progress)](Names left) mutable {
    // The set has lost the order, so the original list is filtered by it. A URL that occurs twice
    // stays twice; once its file is gone, deleteNext skips the second.
    auto kept = std::make_shared<std::vector<std::string>>();
    for (auto& url : list) {
      if (left.count(plainFileName(url)) > 0) kept->push_back(std::move(url));
    }
    deleteNext(folder, kept, 0, std::move(callback), std::move(progress));
  });
}

void WorkerPixieFiles::encode(BitmapData bmd, PngCallback completeCallback) {
  PngEncoder::encodeAsync(std::move(bmd), std::move(completeCallback));
}

// Writes into a folder inside the storage folder, under the plain file name alone. If the folder
// lies elsewhere or the name is empty, nothing is written and the callback gets null from the run
// loop.
void WorkerPixieFiles::saveImageToPNG(const std::string& destinationPath, const std::string& filename,
                                      Bytes pngBytes, SavedCallback completeCallback) const {
  const auto folder = folderInsideStorage(destinationPath);
  const auto file = folder ? resolveIn(*folder, filename) : std::nullopt;
  if (!file) {
    RunLoop::current().post([completeCallback = std::move(completeCallback)] { completeCallback(nullptr); });
    return;
  }
  FileSystem::writeFileAsync(
      *file, std::move(pngBytes),
      [file = *file, completeCallback = std::move(completeCallback)](bool) {
        if (!FileSystem::exists(file)) {
          completeCallback(nullptr);
          return;
        }
        // The "url" entry is the one translateToVO reads, so this answer can be passed to it as it
        // is.
        completeCallback(Value{{"nativePath", file.string()},
                               {"url", FileSystem::pathToUrl(file)},
                               {"filename", file.filename().string()}});
      },
      FileSystem::PRIVATE_FILE_MODE);
}

// Adds one entry to each of the three lists in a single step, so lists of equal length stay
// aligned and the same index means the same picture in all of them. Placeholders go first, or they
// would shift that index.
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

// Appends to the one list that index picks, so a whole picture takes three calls. The placeholders
// leave all three lists even when nothing is appended, as with an unknown index or a null pobj.
vODataObject& WorkerPixieFiles::translateToVO(vODataObject& vo, const Value& pobj, int index) {
  if (!vo.pixieObject) vo.pixieObject = std::make_shared<PixieObject>();
  PixieObject& lists = *vo.pixieObject;
  removeFirstDummy(lists.smallThumbnailURL);
  removeFirstDummy(lists.largeThumbnailURL);
  removeFirstDummy(lists.maxPictureURL);
  auto* list = listOf(lists, index);
  // A pobj that is not an object gets the end iterator, so the check below turns it away without a
  // lookup.
  const auto url = pobj.is_object() ? pobj.find("url") : pobj.end();
  if (list && url != pobj.end() && url->is_string()) list->push_back(url->get<std::string>());
  return vo;
}

}  // namespace ossel

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mvc/model/vODataObject.h"
#include "platform/BitmapData.h"
#include "platform/Value.h"
#include "workers/WorkerDataManager.h"

namespace ossel {

// The worker's file side of pictures: the thumbnails it writes into the images
// folder, their deletion, PNG encoding and the picture lists of photo groups. Only
// the app's own thumbnails in the images folder are ever written or deleted here,
// and only while that folder lies inside the storage folder (never through a link
// out of it); a picture's own file (its maxPictureURL) is the device's and is never
// touched. With the store given, a thumbnail that some stored row still names is
// never deleted.
//
// An add under way keeps a marker ".<name>.<pid>.adding" in the images folder from
// before its thumbnails are written until its row is stored (or its thumbnails are
// gone again), so the thumbnails of an add that a kill interrupted are known at the
// next start.
class WorkerPixieFiles {
 public:
  using Done = std::function<void()>;
  using Progress = std::function<void(const std::string& text)>;
  using RecordCallback = std::function<void(std::optional<vODataObject>)>;
  using PngCallback = std::function<void(std::optional<Bytes>)>;
  // {nativePath, url, filename} of the written file, or null.
  using SavedCallback = std::function<void(const Value& file)>;
  using Names = std::set<std::string>;
  using GroupsCallback = std::function<void(std::optional<WorkerDataManager::UnitList>)>;

  static constexpr const char* THUMB_EXTENSION = ".png";
  static constexpr const char* ADD_MARKER_SUFFIX = ".adding";
  // Every photo group of the store, in every slice, and the slices, which always
  // exist: a read that worked is never empty.
  static constexpr const char* SELECT_PHOTO_GROUPS = "select * from mainApp where nTypeId in (3, 4) order by nId;";

  explicit WorkerPixieFiles(std::filesystem::path imagesFolder, WorkerDataManager* store = nullptr);

  [[nodiscard]] const std::filesystem::path& imagesFolder() const { return _imagesFolder; }

  // Saves the photo group (the picture already taken out of its lists), then deletes
  // that picture's two thumbnails in the background and answers the row as stored.
  // When the row cannot be saved or read back the thumbnails stay, as the lists
  // the main thread keeps still refer to them.
  void deletePixies(WorkerDataManager& store, const vODataObject& record, const std::string& smallThumbnailUrl,
                    const std::string& pictureUrl, RecordCallback callback) const;

  // Deletes the thumbnails of these names from the images folder; the folder and
  // every other file in it stay. With progress: "Deleting <name>" as each deletion
  // starts, "Deleted <name>" as it ends.
  void deleteThumbnailFiles(Names names, Done callback, Progress progress = {}) const;
  // Deletes the listed thumbnails one after another, skipping missing ones. With
  // progress: "Deleting image..." once, "Deleted image..." after each deletion that
  // leaves another waiting.
  void deleteImagesByList(std::vector<std::string> list, Done callback, Progress progress = {}) const;

  // At start, once the store is open: the thumbnails of adds that a kill interrupted
  // before their row was stored go, with their markers, and the thumbnails the rows
  // name are made private to the user. Nothing the rows name and nothing the app did
  // not make is deleted.
  void tidyImagesFolder(Done done = {}) const;

  // The stored photo groups (among the slices); nothing when they cannot be read.
  static void readPhotoGroups(WorkerDataManager& store, GroupsCallback callback);
  // The file names of every thumbnail the groups name.
  [[nodiscard]] static Names thumbnailNamesOf(const WorkerDataManager::UnitList& groups);
  // Whether one of the groups holds the picture at the URL.
  [[nodiscard]] static bool namesPicture(const WorkerDataManager::UnitList& groups, const std::string& url);
  // The marker of an add of this process whose thumbnails are named after `name`.
  [[nodiscard]] static std::string addMarkerName(const std::string& name);
  // The names of the adds whose markers are in the images folder, of any process.
  [[nodiscard]] Names addsUnderWay() const;
  // Whether the images folder lies inside the storage folder, links resolved.
  [[nodiscard]] bool isInsideStorage() const;

  // PNG without compression, encoded in the background.
  static void encode(BitmapData bmd, PngCallback completeCallback);
  // Writes PNG bytes to filename (a plain name) in the folder destinationPath (a path
  // or file URL), which must lie inside the storage folder; null otherwise.
  void saveImageToPNG(const std::string& destinationPath, const std::string& filename, Bytes pngBytes,
                      SavedCallback completeCallback) const;
  // Adds pobj["url"] to list index (0 small, 1 large, 2 full size) after taking out
  // the first "dummy" of each list; returns the same record.
  static vODataObject& translateToVO(vODataObject& vo, const Value& pobj, int index);
  // One picture added: the first "dummy" of each list goes, then the three URLs are
  // appended; missing lists are made.
  static void appendPicture(vODataObject& vo, const std::string& smallUrl, const std::string& largeUrl,
                            const std::string& pictureUrl);
  // The columns a photo group's row is stored with.
  [[nodiscard]] static WorkerDataManager::UnitChange unitChangeOf(const vODataObject& record);

  // The name part of a URL or path, or "" when it names no file ("", ".", "..").
  [[nodiscard]] static std::string plainFileName(const std::string& urlOrName);
  // The file of that name inside the images folder, or nothing when it names none.
  [[nodiscard]] std::optional<std::filesystem::path> resolve(const std::string& urlOrName) const;
  // "<name>_largeThumb.png" for "<name>_smallThumb.png" ("_largeThumb.png" when the
  // small name holds no "_smallThumb").
  [[nodiscard]] static std::string largeThumbnailNameFor(const std::string& smallName);
  // The <name> of a new picture's thumbnails: the picture's file name before its
  // extension, with a distinguishing "-2", "-3"... when another picture's thumbnail
  // already has it, so that two pictures never share a thumbnail file.
  [[nodiscard]] std::string uniqueThumbnailName(const std::string& pictureFileName) const;
  // The same for a name without extension; names `reserved` answers true for count
  // as taken too.
  [[nodiscard]] std::string uniqueName(const std::string& rawName,
                                       const std::function<bool(const std::string&)>& reserved = {}) const;
  [[nodiscard]] static std::string thumbnailFileName(const std::string& name, const std::string& suffix);

  // The thumbnail URLs of photo groups: every small, then every large one.
  [[nodiscard]] static std::vector<std::string> thumbnailsOf(const std::vector<vODataObject>& units);

 private:
  // Goes on with the names that no stored row names (all of them without a store).
  void withoutNamed(Names names, std::function<void(Names)> next) const;

  std::filesystem::path _imagesFolder;
  WorkerDataManager* _store;
};

}  // namespace ossel

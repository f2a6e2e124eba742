#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "mvc/model/CameraObject.h"
#include "mvc/model/vODataObject.h"
#include "platform/BitmapData.h"
#include "platform/Value.h"
#include "workers/PendingReply.h"
#include "workers/WorkerDataManager.h"
#include "workers/WorkerPixieFiles.h"

namespace ossel {

// encodeAndSave1: adds one picture to a photo group. The picture is decoded (at a
// reduced size where its reader allows), framed into two square thumbnails that
// are written as uncompressed PNG files into the images folder, and the group's
// row is stored with the three URLs appended to its picture lists; the answer is
// the row as stored, or null.
//
// Adds to the photo group of one tray run one after another, and each reads the
// stored lists again just before it appends, so quick adds never lose a picture.
// A failed add leaves no thumbnail behind. Each picture's thumbnails are its own:
// their name is taken by no file of the images folder, no add under way and no
// stored row. A picture that cannot be decoded within the decoder's memory budget
// or within TIME_LIMIT is refused.
class WorkerPixieAdd {
 public:
  // The picture types taken, matched without regard to case on the last extension.
  static constexpr std::array<const char*, 7> PICTURE_EXTENSIONS{"png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff"};
  // The global UI scale of any real screen lies well inside (0, MAX_SCALE].
  static constexpr double MAX_SCALE = 16;
  // An add whose picture has not been decoded by then is refused.
  static constexpr std::chrono::seconds TIME_LIMIT{20};

  struct Thumbnails {
    BitmapData small;
    BitmapData large;
  };

  // The store and images folder are looked up at each add: the worker makes them at
  // start-up.
  using StoreLookup = std::function<WorkerDataManager*()>;
  explicit WorkerPixieAdd(StoreLookup store);
  ~WorkerPixieAdd();
  WorkerPixieAdd(const WorkerPixieAdd&) = delete;
  WorkerPixieAdd& operator=(const WorkerPixieAdd&) = delete;

  // Arguments: the serialised picture request, whether the group is stored, the scale.
  void encodeAndSave1(const Value& arguments, const PendingReply& reply);

  // The file name before its last extension, or nothing when the extension is not
  // one of PICTURE_EXTENSIONS.
  [[nodiscard]] static std::optional<std::string> rawNameOf(const std::string& filename);
  // Both framed thumbnails of a decoded picture at the scale.
  [[nodiscard]] static std::optional<Thumbnails> makeThumbnails(const BitmapData& picture, double scale);
  // Makes both thumbnails of a picture anew, as adding it made them, and writes them
  // to the two files (inside the images folder); done(true) once both are written,
  // done(false) when the picture cannot be read or a file not written.
  static void remakeThumbnails(const std::filesystem::path& picture, const std::filesystem::path& smallFile,
                               const std::filesystem::path& largeFile, double scale, std::function<void(bool)> done);
  // The two thumbnails of a picture file; nothing when it cannot be decoded.
  [[nodiscard]] static std::optional<Thumbnails> thumbnailsOfFile(const std::filesystem::path& picture, double scale);
  // The edge of a thumbnail and of the picture inside its white frame.
  [[nodiscard]] static int outerSide(int referenceSide, double scale);
  [[nodiscard]] static int innerSide(int referenceSide, int outer);

 private:
  struct Job;
  using Done = std::function<void()>;

  void enqueue(std::int32_t key, std::function<void(Done)> task);
  void runFront(std::int32_t key);
  void start(std::shared_ptr<Job> job, Done done);
  void reserveName(const std::shared_ptr<Job>& job, const WorkerDataManager::UnitList& groups);
  void decode(std::shared_ptr<Job> job, Done done);
  void onThumbnails(std::shared_ptr<Job> job, std::optional<Thumbnails> thumbnails, Done done);
  void writeThumbnail(std::shared_ptr<Job> job, BitmapData bitmap, int listIndex, Done done);
  void store(std::shared_ptr<Job> job, Done done);
  void write(std::shared_ptr<Job> job, vODataObject group, bool stored, Done done);
  void finish(const std::shared_ptr<Job>& job, std::optional<vODataObject> stored, const Done& done);
  [[nodiscard]] bool alive(const std::weak_ptr<bool>& flag) const { return !flag.expired(); }

  StoreLookup _store;
  std::unordered_map<std::int32_t, std::deque<std::function<void(Done)>>> _lines;
  std::set<std::string> _reservedNames;  // thumbnail names of adds under way
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel

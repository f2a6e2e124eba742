/*
 * Adds a picture to a tray's photo group: makes a small and a large framed thumbnail, writes both
 * as PNG files and appends them to the group's row. encodeAndSave1 checks the request and queues a
 * Job under the tray's id; the job then goes from callback to callback through start, decode,
 * writeThumbnail, store and write. Success and failure both end in finish, which tidies up,
 * answers and calls Done, so that the tray's next add begins. Callbacks into this object first
 * check the weak _alive flag and stop if the object is gone.
 */
#include "workers/WorkerPixieAdd.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "configurations/OsselConfig.h"
#include "platform/BitmapPainter.h"
#include "platform/FileSystem.h"
#include "platform/MessageCodec.h"
#include "platform/PictureDecoder.h"
#include "platform/PictureJobs.h"
#include "platform/PngEncoder.h"
#include "utils/DebugLog.h"
#include "utils/DisplayUtils.h"
#include "workers/WorkerDataManager.h"

namespace ossel {
namespace {

constexpr std::uint32_t FRAME_WHITE = 0xFFFFFFFF;
constexpr int FRAME_REFERENCE_WIDTH = 4;  // both sides together, at the reference size
// The typeId by which store recognises the photo group among a tray's children.
constexpr std::int32_t PHOTO_GROUP = 3;

std::string lowerCase(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char can have beyond ASCII.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool boolAt(const Value& arguments, std::size_t index, bool fallback) {
  return arguments.is_array() && index < arguments.size() && arguments[index].is_boolean()
             ? arguments[index].get<bool>()
             : fallback;
}

double numberAt(const Value& arguments, std::size_t index, double fallback) {
  return arguments.is_array() && index < arguments.size() && arguments[index].is_number()
             ? arguments[index].get<double>()
             : fallback;
}

// Centres a square thumbnail of side inner on a white square of side outer; the uncovered rim is
// the frame. Sides 229 and 225 give an offset of 2 and a rim of 2 all round. An odd difference
// rounds down: 286 and 281 give an offset of 2, with 3 left at the right and bottom. A failed
// thumbnail, or an inner side larger than the outer, gives an empty bitmap, which makeThumbnails
// turns into no result.
BitmapData framed(const BitmapData& picture, int outer, int inner) {
  const BitmapData square = DisplayUtils::createThumb(picture, inner, inner);
  if (!square.isValid() || outer < inner) return {};
  BitmapData frame{outer, outer, std::vector<std::uint32_t>(static_cast<std::size_t>(outer) * outer, FRAME_WHITE)};
  const int offset = (outer - inner) / 2;
  BitmapPainter::copyPixels(frame, square, offset, offset);
  return frame;
}

}  // namespace

// The state of one add. Its callbacks share it through a shared_ptr, so it lives as long as one of
// them may still run.
struct WorkerPixieAdd::Job {
  explicit Job(PendingReply pending) : reply(std::move(pending)) {}
  PendingReply reply;
  vODataObject group;
  bool exists = false;
  double scale = 1;
  std::filesystem::path picture;
  std::string pictureUrl;
  std::string thumbnailName;
  // Tells finish whether the name is this job's to release. Before reserveName, thumbnailName is
  // only the wanted name, and another add may hold the same one.
  bool nameReserved = false;
  std::filesystem::path marker;  // kept from before the thumbnails are written until the end
  WorkerPixieFiles files{std::filesystem::path()};
  std::string thumbnailUrls[2];
  // The thumbnails that did reach the folder, for finish to delete if the add fails.
  std::vector<std::filesystem::path> written;
  // Counts down once for each thumbnail, written or failed; whichever comes back last carries the
  // add on.
  int writesLeft = 2;
  bool writeFailed = false;
  bool rowWritten = false;  // from then on the row refers to the thumbnails
};

WorkerPixieAdd::WorkerPixieAdd(StoreLookup store) : _store(std::move(store)) {}

WorkerPixieAdd::~WorkerPixieAdd() = default;

// Gives the file name without its extension, or nothing when the extension is not an accepted one.
// The split is at the last dot and the comparison in lower case, so "Trip.2.JPG" gives "Trip.2"
// where "jpg" is accepted. ".jpg" gives nothing, since no name would be left.
std::optional<std::string> WorkerPixieAdd::rawNameOf(const std::string& filename) {
  const std::string name = WorkerPixieFiles::plainFileName(filename);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string extension = lowerCase(name.substr(dot + 1));
  const bool known = std::any_of(PICTURE_EXTENSIONS.begin(), PICTURE_EXTENSIONS.end(),
                                 [&extension](const char* accepted) { return extension == accepted; });
  if (!known) return std::nullopt;
  return name.substr(0, dot);
}

// Rounds down, but first lifts products that floating point leaves just under a whole number: 100
// * 0.29 comes out as 28.999999999999996 and would be cut to 28 instead of 29.
int WorkerPixieAdd::outerSide(int referenceSide, double scale) {
  return static_cast<int>(referenceSide * scale + 1e-9);
}

// Scales the frame with the picture: for the reference side 229, an outer side of 458 gives 458 *
// 225 / 229 = 450, a rim of 4 on each side instead of 2. The multiplication must come first,
// because 225 / 229 in whole numbers is 0.
int WorkerPixieAdd::innerSide(int referenceSide, int outer) {
  // Whole-number arithmetic keeps 229 -> 225 and 458 -> 454 exact.
  return outer * (referenceSide - FRAME_REFERENCE_WIDTH) / referenceSide;
}

std::optional<WorkerPixieAdd::Thumbnails> WorkerPixieAdd::makeThumbnails(const BitmapData& picture, double scale) {
  if (!picture.isValid()) return std::nullopt;
  const int smallOuter = outerSide(OsselConfig::THUMB_SMALL, scale);
  const int largeOuter = outerSide(OsselConfig::THUMB_LARGE, scale);
  Thumbnails thumbnails{framed(picture, smallOuter, innerSide(OsselConfig::THUMB_SMALL, smallOuter)),
                        framed(picture, largeOuter, innerSide(OsselConfig::THUMB_LARGE, largeOuter))};
  // Both thumbnails or none: a row refers to the two together.
  if (!thumbnails.small.isValid() || !thumbnails.large.isValid()) return std::nullopt;
  return thumbnails;
}

std::optional<WorkerPixieAdd::Thumbnails> WorkerPixieAdd::thumbnailsOfFile(const std::filesystem::path& picture,
                                                                          double scale) {
  // Decoded no larger than the large thumbnail's inner square needs.
  PictureDecoder::Options options;
  options.minShortSide = innerSide(OsselConfig::THUMB_LARGE, outerSide(OsselConfig::THUMB_LARGE, scale));
  const auto decoded = PictureDecoder::decodeFile(picture, options);
  if (!decoded.ok()) return std::nullopt;
  return makeThumbnails(decoded.bitmap, scale);
}

// Rebuilds the two thumbnails of a picture into the given files, without the queue or the store.
// done gets false straight away when no thumbnails could be made in time; otherwise it is called
// once, after both files have been dealt with, and gets true only if both were written.
void WorkerPixieAdd::remakeThumbnails(const std::filesystem::path& picture, const std::filesystem::path& smallFile,
                                      const std::filesystem::path& largeFile, double scale,
                                      std::function<void(bool)> done) {
  PictureJobs::run<std::optional<Thumbnails>>(
      [picture, scale](const PictureJobs::Progress&) { return thumbnailsOfFile(picture, scale); }, TIME_LIMIT, {},
      [smallFile, largeFile, done = std::move(done)](std::optional<std::optional<Thumbnails>> answer) {
        if (!answer || !*answer) return done(false);
        auto& thumbnails = *answer;
        // Set to 2 before the first save begins, so that one finishing early cannot report the
        // whole as done. Shared, because the write callbacks outlive this one.
        auto left = std::make_shared<int>(2);
        auto allWritten = std::make_shared<bool>(true);
        const auto written = [left, allWritten, done](const Value& file) {
          if (!file.is_object()) *allWritten = false;
          if (--*left == 0) done(*allWritten);
        };
        const auto save = [written](BitmapData bitmap, const std::filesystem::path& file) {
          WorkerPixieFiles::encode(std::move(bitmap), [file, written](std::optional<Bytes> png) {
            // A failed encoding is passed on as a null value, which counts as a failed write, so
            // the countdown still reaches 0.
            if (!png) return written(Value());
            WorkerPixieFiles(file.parent_path())
                .saveImageToPNG(file.parent_path().string(), file.filename().string(), std::move(*png), written);
          });
        };
        save(std::move(thumbnails->small), smallFile);
        save(std::move(thumbnails->large), largeFile);
      });
}

// ---- the command ----

void WorkerPixieAdd::encodeAndSave1(const Value& arguments, const PendingReply& reply) {
  // A missing scale becomes -1 and fails the range test below. Written as !(scale > 0), that test
  // also refuses NaN, which scale <= 0 would let through.
  const double scale = numberAt(arguments, 2, -1);
  if (!(scale > 0) || scale > MAX_SCALE) {
    DebugLog::log("encodeAndSave1: scale out of range");
    return reply.fail();
  }
  const auto requestValue = MessageCodec::fromByteArray(arguments.is_array() && !arguments.empty() ? arguments[0]
                                                                                                    : Value());
  if (!requestValue || !requestValue->is_object()) return reply.fail();
  const CameraObject request = CameraObject::fromValue(*requestValue);
  WorkerDataManager* store = _store();
  // What can be checked without the queue is checked before it, so a request that cannot be served
  // fails at once and takes no turn.
  if (store == nullptr || !request.pixieVOData || !request.url || !request.filename) return reply.fail();
  const auto rawName = rawNameOf(*request.filename);
  const auto picture = FileSystem::urlToPath(*request.url);
  if (!rawName || !picture) {
    DebugLog::log("encodeAndSave1: not a picture file: " + *request.filename);
    return reply.fail();
  }
  auto job = std::make_shared<Job>(reply);
  job->group = *request.pixieVOData;
  job->exists = boolAt(arguments, 1, false);
  job->scale = scale;
  job->picture = *picture;
  job->pictureUrl = *request.url;
  job->thumbnailName = *rawName;
  job->files = WorkerPixieFiles(store->thumbnailPath(), store);
  // One tray holds one photo group: its adds wait for each other.
  enqueue(job->group.parentId, [this, job](Done done) { start(job, std::move(done)); });
}

// A running task stays at the front of its line until its Done is called, so a size of 1 after the
// push means that nothing was under way. A task must call Done on each path that ends it, or the
// later adds of its key keep waiting.
void WorkerPixieAdd::enqueue(std::int32_t key, std::function<void(Done)> task) {
  auto& line = _lines[key];
  line.push_back(std::move(task));
  if (line.size() == 1) runFront(key);
}

void WorkerPixieAdd::runFront(std::int32_t key) {
  // A copy, because Done may be called while the task is still running, and its pop_front would
  // destroy the function being executed.
  const auto task = _lines[key].front();
  const std::weak_ptr<bool> flag = _alive;
  task([this, flag, key] {
    if (!alive(flag)) return;
    auto& line = _lines[key];
    line.pop_front();
    if (line.empty()) {
      // An idle key is removed, so _lines holds only trays with work.
      _lines.erase(key);
    } else {
      runFront(key);
    }
  });
}

void WorkerPixieAdd::start(std::shared_ptr<Job> job, Done done) {
  WorkerDataManager* store = _store();
  if (store == nullptr) return finish(job, std::nullopt, done);
  const std::weak_ptr<bool> flag = _alive;
  // The rows are read before a name is chosen, since reserveName must know which thumbnails they
  // mention. If they cannot be read the add fails, rather than risk a name that is in use.
  WorkerPixieFiles::readPhotoGroups(
      *store, [this, flag, job, done = std::move(done)](std::optional<WorkerDataManager::UnitList> groups) mutable {
        if (!alive(flag)) return;
        if (!groups) return finish(job, std::nullopt, done);
        reserveName(job, *groups);
        decode(job, std::move(done));
      });
}

// Two pictures of one name never share thumbnails: not with a file of the folder, an
// add under way (of this or another run) or a row that names them.
void WorkerPixieAdd::reserveName(const std::shared_ptr<Job>& job, const WorkerDataManager::UnitList& groups) {
  const WorkerPixieFiles::Names named = WorkerPixieFiles::thumbnailNamesOf(groups);
  const WorkerPixieFiles::Names underWay = job->files.addsUnderWay();
  job->thumbnailName = job->files.uniqueName(job->thumbnailName, [&](const std::string& name) {
    // A name is refused if a row mentions either of its two files, because the add will write
    // both.
    return _reservedNames.count(name) > 0 || underWay.count(name) > 0 ||
           named.count(WorkerPixieFiles::thumbnailFileName(name, OsselConfig::THUMB_SMALL_SUFFIX)) > 0 ||
           named.count(WorkerPixieFiles::thumbnailFileName(name, OsselConfig::THUMB_LARGE_SUFFIX)) > 0;
  });
  // Held until finish. Adds to other trays are not queued behind this one, so they could otherwise
  // pick the same name before its files exist.
  _reservedNames.insert(job->thumbnailName);
  job->nameReserved = true;
  // Written before the thumbnails: the file work runs in the order it is asked for.
  job->marker = job->files.imagesFolder() / WorkerPixieFiles::addMarkerName(job->thumbnailName);
  FileSystem::writeFileAsync(job->marker, {}, [](bool) {}, FileSystem::PRIVATE_FILE_MODE);
}

void WorkerPixieAdd::decode(std::shared_ptr<Job> job, Done done) {
  const std::filesystem::path picture = job->picture;
  const double scale = job->scale;
  const std::weak_ptr<bool> flag = _alive;
  PictureJobs::run<std::optional<Thumbnails>>(
      [picture, scale](const PictureJobs::Progress&) { return thumbnailsOfFile(picture, scale); },
      TIME_LIMIT, {},
      [this, flag, job, done = std::move(done)](std::optional<std::optional<Thumbnails>> thumbnails) mutable {
        if (!alive(flag)) return;
        if (!thumbnails) DebugLog::log("encodeAndSave1: no answer in time from " + job->picture.string());
        onThumbnails(job, thumbnails ? std::move(*thumbnails) : std::nullopt, std::move(done));
      });
}

void WorkerPixieAdd::onThumbnails(std::shared_ptr<Job> job, std::optional<Thumbnails> thumbnails, Done done) {
  if (!thumbnails) {
    DebugLog::log("encodeAndSave1: the picture could not be read: " + job->picture.string());
    return finish(job, std::nullopt, done);
  }
  // The two writes are started together and may end in either order; the callback in
  // writeThumbnail brings them together again.
  writeThumbnail(job, std::move(thumbnails->small), OsselConfig::INDEX_PHOTO_SMALL, done);
  writeThumbnail(job, std::move(thumbnails->large), OsselConfig::INDEX_PHOTO_MEDIUM, done);
}

void WorkerPixieAdd::writeThumbnail(std::shared_ptr<Job> job, BitmapData bitmap, int listIndex, Done done) {
  const char* suffix = listIndex == OsselConfig::INDEX_PHOTO_SMALL ? OsselConfig::THUMB_SMALL_SUFFIX
                                                                    : OsselConfig::THUMB_LARGE_SUFFIX;
  const std::string filename = WorkerPixieFiles::thumbnailFileName(job->thumbnailName, suffix);
  const std::weak_ptr<bool> flag = _alive;
  const auto written = [this, flag, job, listIndex, done](const Value& file) {
    if (!alive(flag)) return;
    if (file.is_object()) {
      // The list index doubles as the position in this array of two, so the indexes for small and
      // medium have to be 0 and 1; write passes [0] as the small and [1] as the large address.
      job->thumbnailUrls[listIndex] = file.value("url", "");
      job->written.emplace_back(file.value("nativePath", ""));
    } else {
      job->writeFailed = true;
    }
    // Waits for the second thumbnail even when the first has failed, so that job->written is
    // complete when finish deletes from it.
    if (--job->writesLeft > 0) return;
    if (job->writeFailed) return finish(job, std::nullopt, done);
    store(job, done);
  };
  WorkerPixieFiles::encode(std::move(bitmap), [job, filename, written](std::optional<Bytes> png) {
    if (!png) return written(Value());
    job->files.saveImageToPNG(job->files.imagesFolder().string(), filename, std::move(*png), written);
  });
}

// The stored lists are read again here, so an add that waited behind another one
// appends to what that one stored.
void WorkerPixieAdd::store(std::shared_ptr<Job> job, Done done) {
  WorkerDataManager* store = _store();
  if (store == nullptr) return finish(job, std::nullopt, done);
  const std::weak_ptr<bool> flag = _alive;
  // A request that names an existing row adds to that row and fails if it cannot be read.
  // Otherwise the tray's first child of type PHOTO_GROUP is taken, and a new row is added when
  // there is none.
  if (job->exists && job->group.id >= 0) {
    store->getIndividualUnit(job->group.id, [this, flag, job, done](std::optional<vODataObject> stored) {
      if (!alive(flag)) return;
      if (!stored) return finish(job, std::nullopt, done);
      // Only the picture lists come from the stored row; the group's other fields stay as the
      // request gave them.
      job->group.pixieObject = stored->pixieObject;
      write(job, job->group, true, done);
    });
    return;
  }
  store->getConceptChildren(job->group.parentId, true,
                            [this, flag, job, done](std::optional<WorkerDataManager::UnitList> children) {
                              if (!alive(flag)) return;
                              std::optional<vODataObject> existing;
                              for (auto& child : children.value_or(WorkerDataManager::UnitList{})) {
                                if (child.typeId == PHOTO_GROUP) {
                                  existing = std::move(child);
                                  break;
                                }
                              }
                              if (!existing) return write(job, job->group, false, done);
                              job->group.id = existing->id;
                              job->group.pixieObject = existing->pixieObject;
                              write(job, job->group, true, done);
                            });
}

void WorkerPixieAdd::write(std::shared_ptr<Job> job, vODataObject group, bool stored, Done done) {
  WorkerDataManager* store = _store();
  if (store == nullptr) return finish(job, std::nullopt, done);
  // The request's lists may be shared with nothing here, but the stored ones are
  // copied before they change.
  group.pixieObject = group.pixieObject ? std::make_shared<PixieObject>(*group.pixieObject) : nullptr;
  // This has to leave group.pixieObject set even when it was null before, as the addUnit call
  // below dereferences it.
  WorkerPixieFiles::appendPicture(group, job->thumbnailUrls[0], job->thumbnailUrls[1], job->pictureUrl);
  const std::weak_ptr<bool> flag = _alive;
  const auto readBack = [this, flag, job, done](std::optional<std::int64_t> id) {
    if (!alive(flag)) return;
    WorkerDataManager* store = _store();
    if (!id || store == nullptr) return finish(job, std::nullopt, done);
    // Set before the row is read back. If that read fails, the command fails too, but the row
    // already names the thumbnails and finish must keep them.
    job->rowWritten = true;
    store->getIndividualUnit(static_cast<std::int32_t>(*id), [this, flag, job, done](std::optional<vODataObject> row) {
      if (alive(flag)) finish(job, std::move(row), done);
    });
  };
  if (stored) {
    // updateUnit reports only whether it worked, so the id is kept here to give readBack the same
    // kind of result as addUnit does.
    const std::int32_t id = group.id;
    store->updateUnit(WorkerPixieFiles::unitChangeOf(group), [readBack, id](bool updated) {
      readBack(updated ? std::optional<std::int64_t>(id) : std::nullopt);
    });
    return;
  }
  store->addUnit({.domainId = group.domainId,
                  .name = group.name,
                  .content = group.content,
                  .type = group.typeId,
                  .parentId = group.parentId,
                  .target = group.path,
                  .thumbPath = group.path,
                  .isEnabled = group.isEnabled,
                  .region = group.region,
                  .price = group.price,
                  .pixieList = group.pixieObject->toValue().dump(),
                  .childTypes = ""},
                 readBack);
}

void WorkerPixieAdd::finish(const std::shared_ptr<Job>& job, std::optional<vODataObject> stored, const Done& done) {
  if (job->nameReserved) _reservedNames.erase(job->thumbnailName);
  if (!stored && !job->rowWritten) {
    // Nothing of a failed add stays in the images folder.
    for (const auto& file : job->written) {
      if (!file.empty()) FileSystem::removeAsync(file, [](bool) {});
    }
  }
  // Kept as a closure because it runs either at once or after the marker is removed. done comes
  // last, so the tray's next add starts after this one has been answered.
  const auto answer = [job, stored = std::move(stored), done] {
    // With a stored row both calls are made, so the code counts on the first one settling the
    // reply.
    if (stored) job->reply.answer(MessageCodec::toByteArray(stored->clone().toValue()));
    job->reply.fail();
    done();
  };
  // Without a marker the add ended before reserveName, so there is no file to remove or wait for.
  if (job->marker.empty()) return answer();
  // The marker goes after the thumbnails' deletions, and the answer after the marker.
  const std::weak_ptr<bool> flag = _alive;
  FileSystem::removeAsync(job->marker, [this, flag, answer](bool) {
    if (alive(flag)) answer();
  });
}

}  // namespace ossel

/*
 * Replaces the user's Infobase with that of an exported file, in two readings and one transaction.
 * The first reading runs in the background, checks the whole file and collects its slices, trays
 * and sub-trays. The second streams the items in batches from a thread of its own while they are
 * written. The writes form a chain of callbacks: wipe, slices, trays, sub-trays, items, commit; a
 * step that fails rolls the whole chain back. Missing thumbnails are made again after the commit,
 * and then the outcome is dispatched.
 */
#include "workers/ImportHelper.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <future>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "manager/SettingsManager.h"
#include "platform/BackgroundWork.h"
#include "platform/FileSystem.h"
#include "utils/DebugLog.h"
#include "utils/Utils.h"
#include "utils/XmlPullReader.h"
#include "workers/WorkerDataManager.h"
#include "workers/WorkerPixieAdd.h"
#include "workers/WorkerPixieFiles.h"

namespace ossel {

namespace {

constexpr std::int32_t TYPE_TRAY = 0;
constexpr std::int32_t TYPE_PHOTO_GROUP = 3;
constexpr std::int32_t TYPE_SLICE = 4;
constexpr const char* PICTURE_LISTS[] = {"smallThumbnailURL", "largeThumbnailURL", "maxPictureURL"};
constexpr const char* NO_PICTURES = "null";
constexpr const char* PLACEHOLDER = "dummy";

// Gives the stored form of the list: types 0 and 2 become "[0,2]", and no types become "[]".
std::string childTypesText(const std::vector<std::int32_t>& types) { return Value(types).dump(); }

std::optional<std::filesystem::path> fileOf(const Value& url) {
  if (!url.is_string()) return std::nullopt;
  const std::string& text = url.get_ref<const std::string&>();
  // rfind with position 0 looks at the start of the text only. Other texts, the placeholder among
  // them, name no file.
  if (text.rfind("file:", 0) != 0) return std::nullopt;
  return FileSystem::urlToPath(text);
}

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  if (folder.empty() || !file.is_absolute()) return false;
  // Works on the path text alone, so the file need not exist. With the folder /a/images,
  // /a/images/../x.jpg becomes /a/x.jpg, whose relative path starts with ".." and is turned down.
  // The folder itself gives "." and does not count as inside.
  const auto relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// A step of the held transaction that throws ends it, rolled back, rather than
// leaving the store's queue held for ever.
template <typename Transaction, typename Step>
auto guarded(const Transaction& transaction, Step step) {
  // Covers only what the step does before it returns. A callback that the step hands to the store
  // runs later, outside this try, so each such callback is wrapped again. The captured pointer
  // keeps the transaction's end reachable until then.
  return [transaction, step = std::move(step)](auto&&... arguments) {
    try {
      step(std::forward<decltype(arguments)>(arguments)...);
    } catch (...) {
      DebugLog::log("an import step failed");
      transaction->rollback();
    }
  };
}

const Value& listOf(const Value& lists, const char* name) {
  static const Value none = Value::array();
  const auto found = lists.find(name);
  return found != lists.end() && found->is_array() ? *found : none;
}

// Picture i of the lists, when all three lists have one and it can be kept.
bool isKept(const Value& lists, std::size_t i, const std::filesystem::path& imagesFolder) {
  const Value& small = listOf(lists, PICTURE_LISTS[0]);
  const Value& large = listOf(lists, PICTURE_LISTS[1]);
  const Value& full = listOf(lists, PICTURE_LISTS[2]);
  // The three lists come from outside and may differ in length, so the index is checked against
  // each.
  if (i >= small.size() || i >= large.size() || i >= full.size()) return false;
  const auto smallFile = fileOf(small[i]);
  const auto largeFile = fileOf(large[i]);
  if (!smallFile || !largeFile || !fileOf(full[i])) return false;
  // Only the two thumbnails must lie in the images folder. The full picture may be elsewhere, but
  // it must be a file URL.
  return isInside(*smallFile, imagesFolder) && isInside(*largeFile, imagesFolder);
}

std::size_t pictureCount(const Value& lists) {
  // The longest list counts, so that an incomplete entry is still met and reported: sizes 2, 2 and
  // 3 give 3, and isKept() turns down index 2.
  return std::max({listOf(lists, PICTURE_LISTS[0]).size(), listOf(lists, PICTURE_LISTS[1]).size(),
                   listOf(lists, PICTURE_LISTS[2]).size()});
}

// A placeholder stands in one of the lists at i: no picture of the user's.
bool isPlaceholder(const Value& lists, std::size_t i) {
  for (const char* name : PICTURE_LISTS) {
    const Value& list = listOf(lists, name);
    if (i < list.size() && list[i] == PLACEHOLDER) return true;
  }
  return false;
}

// How a picture is named to the user: its file name, or the text it is listed as.
std::string pictureName(const Value& lists, std::size_t i) {
  const Value& full = listOf(lists, PICTURE_LISTS[2]);
  if (i >= full.size() || !full[i].is_string()) return "a picture without a file";
  return WorkerPixieFiles::plainFileName(full[i].get<std::string>());
}

// Expects at least one name. Within the limit the last one is joined by "and": "a, b and c."
// Beyond it the rest is counted: with a limit of 3, five names give "a, b, c and 2 more."
std::string namesOf(const std::vector<std::string>& names) {
  std::string text;
  const std::size_t named = std::min(names.size(), ImportHelper::NAMED_PICTURES);
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) text += i + 1 == named && names.size() == named ? " and " : ", ";
    text += names[i];
  }
  if (names.size() > named) text += " and " + std::to_string(names.size() - named) + " more";
  return text + ".";
}

// Size and write time together tell whether the file is still the one that was checked, without
// reading it again.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written;
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const std::filesystem::path& file) {
  std::error_code sizeError;
  std::error_code timeError;
  // The overloads with an error code do not throw. On failure they return filler values, so both
  // codes are tested before the stamp is used.
  FileStamp stamp{std::filesystem::file_size(file, sizeError), std::filesystem::last_write_time(file, timeError)};
  if (sizeError || timeError) return std::nullopt;
  return stamp;
}

// The export id and serial of the file's properties, which open an export: the
// file is read only as far as them.
std::pair<std::string, std::string> propertiesOf(const std::filesystem::path& file) {
  XmlPullReader document(XmlPullReader::File{file});
  while (true) {
    const auto event = document.next();
    if (event == XmlPullReader::Event::EndOfDocument || event == XmlPullReader::Event::Refused) return {};
    // Passes over the root and over end events; the first element below the root decides.
    if (event != XmlPullReader::Event::StartElement || document.depth() == 1) continue;
    if (document.depth() == 2 && document.name() == "properties") {
      return {std::string(document.attribute("id")), std::string(document.attribute("serial"))};
    }
    // Another element comes first, so the pair stays empty and the search goes no further. The
    // full reading can still find properties that stand later.
    return {};
  }
}

std::shared_ptr<const InfobaseCompanion> companionOf(const std::vector<std::filesystem::path>& candidates,
                                                     const std::string& exportId) {
  // The candidates are tried in the order given, and the first that can be read and matches the
  // export id wins. A null result means that the pictures cannot be restored.
  for (const auto& candidate : candidates) {
    auto companion = InfobaseCompanion::readFile(candidate);
    if (companion && OsselUtils::companionMatches(*companion, exportId)) {
      return std::make_shared<const InfobaseCompanion>(std::move(*companion));
    }
  }
  return nullptr;
}

}  // namespace

// What the first reading found: why it refused the file, or the file's properties,
// slices, trays and sub-trays with the child types they will have, and the companion
// of its export.
struct ImportHelper::Checked : InfobaseRecordSink {
  XmlPullReader::Refusal refusalKind = XmlPullReader::Refusal::None;
  std::string refusal;
  std::string serial;
  std::optional<FileStamp> stamp;
  std::vector<ImportRecord> domains;
  std::vector<ImportRecord> trays;
  std::vector<ImportRecord> subTrays;
  std::vector<std::string> uids;
  // tempUID -> the distinct types of the tray's or sub-tray's children, in the order
  // their rows will be written (sub-trays before items).
  std::unordered_map<std::string, std::vector<std::int32_t>> childTypes;
  std::size_t items = 0;
  std::size_t photoGroups = 0;
  std::shared_ptr<const InfobaseCompanion> companion;

  void domain(ImportRecord record) override { domains.push_back(std::move(record)); }
  void tray(ImportRecord record) override { trays.push_back(std::move(record)); }
  void subTray(ImportRecord record) override {
    // A sub-tray is stored as a tray, so it counts as type 0 among its parent's children.
    addChildType(record.tabParentUID, TYPE_TRAY);
    subTrays.push_back(std::move(record));
  }
  void item(ImportRecord record) override {
    ++items;
    if (record.typeId == TYPE_PHOTO_GROUP) ++photoGroups;
    addChildType(record.tabParentUID, record.typeId);
  }

  void addChildType(const std::string& parentUid, std::int32_t type) {
    auto& types = childTypes[parentUid];
    // Keeps the first occurrence only: children of types 3, 2 and 3 give [3, 2].
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  }

  // Off the worker: reads the whole file, and for this installation's file the
  // companion of its export, beside the reading.
  static std::shared_ptr<Checked> check(const std::filesystem::path& file,
                                        const std::vector<std::filesystem::path>& companions,
                                        const std::string& expectedSerial) {
    auto checked = std::make_shared<Checked>();
    // Taken before the first byte is read, so that a change made during the reading shows when
    // onChecked() compares the stamps.
    checked->stamp = stampOf(file);
    const auto [headId, headSerial] = propertiesOf(file);
    // An empty expected serial matches no file, not even one without a serial of its own.
    const bool ours = !expectedSerial.empty() && headSerial == expectedSerial;
    // The task borrows `companions` by reference. This holds because get() below waits for it, and
    // the future of std::async waits in its destructor if the reading throws first.
    auto companion = std::async(std::launch::async, [&companions, headId = headId, ours] {
      return ours ? companionOf(companions, headId) : nullptr;
    });
    XmlPullReader document(XmlPullReader::File{file});
    std::unordered_set<std::string> used;
    OsselUtils::Reading reading(document, *checked, nullptr, [&] {
      std::string uid;
      // Draws again until the id is new in this file, as two containers with one id would mix up
      // their children. The ids are kept in the order they were asked for, because the second
      // reading hands them out again in that order.
      do {
        uid = Utils::getUniqueId(OsselUtils::TEMP_UID_LENGTH);
      } while (!used.insert(uid).second);
      checked->uids.push_back(uid);
      return uid;
    }, OsselUtils::Reading::Items::TypeAndHolder);
    const bool read = reading.read() == OsselUtils::Reading::Status::Done;
    // Collected before the result is looked at, so the task is over on the refused path too.
    checked->companion = companion.get();
    if (!read) {
      checked->refusalKind = document.refusalKind();
      checked->refusal = document.refusal();
      checked->companion.reset();
      return checked;
    }
    checked->serial = reading.serial();
    // The serial of the complete reading decides, not the one from the head. No refusal is set
    // here; onChecked() tests the serial and the slices again and words the answer.
    if (expectedSerial.empty() || checked->serial != expectedSerial || checked->domains.empty()) {
      checked->companion.reset();
      return checked;
    }
    // Properties that do not open the file are found by the whole reading.
    if (reading.exportId() != headId || !ours) checked->companion = companionOf(companions, reading.exportId());
    return checked;
  }
};

// The second reading: the items, a batch at a time, linked to the trays and sub-trays
// of the first by the temporary ids it gave them. A thread of its own reads a few
// batches ahead while the worker writes the ones before.
class ImportHelper::ItemReading : public InfobaseRecordSink {
 public:
  struct Batch {
    OsselUtils::Reading::Status status = OsselUtils::Reading::Status::Refused;
    std::vector<ImportRecord> items;
    bool sameContainers = false;  // every tray and sub-tray of the first reading, no other
  };

  // Keeps a reference to the ids and a plain pointer to the companion, which may be null. Both
  // belong to the ImportHelper and must not be replaced while this object lives.
  ItemReading(const std::filesystem::path& file, const std::vector<std::string>& uids,
              const InfobaseCompanion* companion)
      : _document(XmlPullReader::File{file}), _uids(uids), _reading(_document, *this, companion, [this] {
          // Replays the ids of the first reading one by one, which gives the same container the
          // same id as long as the file is unchanged.
          return _next < _uids.size() ? _uids[_next++] : std::string();
        }) {
    _thread = std::thread([this] { readAhead(); });
  }
  ~ItemReading() override {
    {
      // The flag is set under the mutex, or the reading thread could test it, miss the change and
      // then sleep through the notification.
      const std::lock_guard lock(_mutex);
      _stopped = true;
    }
    _changed.notify_all();
    // May take as long as one batch: the thread looks at the flag only after the batch in hand has
    // been read.
    _thread.join();
  }
  ItemReading(const ItemReading&) = delete;
  ItemReading& operator=(const ItemReading&) = delete;

  // Waits for the next batch when it is not read yet.
  Batch next() {
    std::unique_lock lock(_mutex);
    // Blocks the caller. It must not be called again after a batch that is not Paused: the thread
    // has ended by then and the wait would not return.
    _changed.wait(lock, [this] { return !_ready.empty(); });
    Batch batch = std::move(_ready.front());
    _ready.pop_front();
    lock.unlock();
    // Wakes the reading thread, which may be waiting for a free place in the queue.
    _changed.notify_all();
    return batch;
  }

  // The containers were collected by the first reading, so their records are dropped here.
  void domain(ImportRecord) override {}
  void tray(ImportRecord) override {}
  void subTray(ImportRecord) override {}
  void item(ImportRecord record) override { _batch->push_back(std::move(record)); }

 private:
  static constexpr std::size_t BATCHES_AHEAD = 16;

  void readAhead() {
    while (true) {
      Batch batch;
      // item() appends through this pointer. It stays valid because the records arrive during
      // read(), on this thread, while the batch is still a local.
      _batch = &batch.items;
      batch.status = _reading.read(ITEMS_PER_STEP);
      batch.sameContainers = _next == _uids.size();
      // Paused means that more items may follow. Done and Refused are queued as well, so the
      // worker learns how the reading ended.
      const bool last = batch.status != OsselUtils::Reading::Status::Paused;
      std::unique_lock lock(_mutex);
      // Bounds the memory: at most 16 batches wait in the queue, and one more is held here until
      // there is room.
      _changed.wait(lock, [this] { return _stopped || _ready.size() < BATCHES_AHEAD; });
      if (_stopped) return;
      _ready.push_back(std::move(batch));
      lock.unlock();
      _changed.notify_all();
      if (last) return;
    }
  }

  XmlPullReader _document;
  const std::vector<std::string>& _uids;
  std::size_t _next = 0;
  OsselUtils::Reading _reading;
  std::vector<ImportRecord>* _batch = nullptr;
  std::mutex _mutex;
  std::condition_variable _changed;
  std::deque<Batch> _ready;
  bool _stopped = false;
  std::thread _thread;  // last: it starts once everything it reads is made
};

ImportHelper::ImportHelper(WorkerDataManager& store) : _store(store) {}

ImportHelper::~ImportHelper() { *_alive = false; }

Value ImportHelper::keptPictures(const Value& lists, const std::filesystem::path& imagesFolder) {
  // The three keys are present even when no picture is kept, each with an empty list.
  Value kept = {{PICTURE_LISTS[0], Value::array()}, {PICTURE_LISTS[1], Value::array()},
                {PICTURE_LISTS[2], Value::array()}};
  const std::size_t count = pictureCount(lists);
  for (std::size_t i = 0; i < count; ++i) {
    if (!isKept(lists, i, imagesFolder)) continue;
    // The three entries are added together, so one index names the same picture in each list. If
    // the first of two pictures is turned down, the second moves to index 0 in each.
    for (const char* name : PICTURE_LISTS) kept[name].push_back(listOf(lists, name)[i]);
  }
  return kept;
}

void ImportHelper::say(const std::string& text) const {
  if (_progressCallback) _progressCallback(text);
}

void ImportHelper::fail(const char* event, const std::string& code, const std::string& message) {
  DebugLog::log("import refused: " + message);
  // Joins the reading thread before the listeners hear of the failure, so a listener that starts
  // another import finds none running.
  _itemReading.reset();
  outcome.dispatch(event, ImportOutcome::failed(code, message));
}

void ImportHelper::normalizeData(const std::filesystem::path& file,
                                 const std::vector<std::filesystem::path>& companions,
                                 ProgressCallback progressCallback, double thumbnailScale) {
  // A call without a callback keeps the one given earlier.
  if (progressCallback) _progressCallback = std::move(progressCallback);
  say(NORMALIZING_NOW);
  _file = file;
  _thumbnailScale = thumbnailScale;
  // Only this installation's exports: the serial its first export made.
  const Value serial = SettingsManager::getInstance().getProperty(SettingsManager::KEY_XML_SERIAL, "");
  // A property that is not a text counts as no serial, and onChecked() then refuses the file.
  const std::string expected = serial.is_string() ? serial.get<std::string>() : std::string();
  // The reading may end after this object is gone. The weak pointer is tested first, so the
  // callback does not touch a dead `this`.
  const std::weak_ptr<bool> alive = _alive;
  BackgroundWork::run<std::shared_ptr<Checked>>(
      [file, companions, expected] { return Checked::check(file, companions, expected); },
      [this, alive](std::shared_ptr<Checked> checked) {
        if (!alive.expired()) onChecked(std::move(checked));
      });
}

void ImportHelper::onChecked(std::shared_ptr<Checked> checked) {
  _itemReading.reset();  // before what it reads goes
  // What stopped the reading comes first: a refused file carries no serial to compare, and the
  // message about another installation would mislead.
  switch (checked->refusalKind) {
    case XmlPullReader::Refusal::None:
      break;
    case XmlPullReader::Refusal::Unreadable:
      return fail(DATA_FAIL, ImportOutcome::UNREADABLE, "The chosen file could not be read.");
    case XmlPullReader::Refusal::TooLarge:
      return fail(DATA_FAIL, ImportOutcome::TOO_LARGE, XmlPullReader::tooLargeMessage());
    case XmlPullReader::Refusal::NotInfobase:
      return fail(DATA_FAIL, ImportOutcome::NOT_INFOBASE, checked->refusal);
  }
  const Value serial = SettingsManager::getInstance().getProperty(SettingsManager::KEY_XML_SERIAL, "");
  // The empty serial is refused by itself. Otherwise a file without a serial would equal the
  // property of an installation that has not exported yet.
  if (!serial.is_string() || serial.get<std::string>().empty() || serial != checked->serial) {
    return fail(DATA_MALFORMED, ImportOutcome::OTHER_INSTALLATION,
                "The file was exported by another installation of Ossel, so it is not imported.");
  }
  if (checked->domains.empty()) {
    return fail(DATA_FAIL, ImportOutcome::NOTHING_TO_IMPORT, "The file holds no slice that can be imported.");
  }
  if (DebugLog::canDebug()) {
    OsselUtils::checkArrays({{OsselUtils::LIST_DOMAINS, checked->domains},
                             {OsselUtils::LIST_TABS, checked->trays},
                             {OsselUtils::LIST_SUBTABS, checked->subTrays}});
  }
  // The results move into members because the steps of the transaction run as callbacks, after
  // `checked` is gone.
  _domains = std::move(checked->domains);
  _trays = std::move(checked->trays);
  _subTrays = std::move(checked->subTrays);
  _uids = std::move(checked->uids);
  _childTypes = std::move(checked->childTypes);
  _companion = std::move(checked->companion);
  _writtenTrays.clear();
  _writtenSubTrays.clear();
  // A missing companion matters only when there are photo groups whose pictures it would have
  // named.
  _picturesMissing = !_companion && checked->photoGroups > 0;
  _pictures = 0;
  _lostPictures.clear();
  _remakes.clear();
  if (checked->items > 0) {
    // The second reading starts only on the file the first one checked.
    if (!checked->stamp || stampOf(_file) != checked->stamp) {
      return fail(DATA_FAIL, ImportOutcome::UNREADABLE, "The file changed while it was read, so it is not imported.");
    }
    // The ids and the companion must be in their members by now, as the reading starts at once on
    // its own thread. Without items no reading is made, and writeItems() takes that as its sign to
    // finish.
    _itemReading = std::make_unique<ItemReading>(_file, _uids, _companion.get());
  }
  write();
}

// ---- the writes: one transaction holding the store's queue ----

void ImportHelper::write() {
  const std::weak_ptr<bool> alive = _alive;
  _store.runInTransaction(
      [this, alive](WorkerDataManager::EndTransaction end) {
        // Shared, because each later callback needs it and whichever step finishes or fails must
        // be able to end the transaction.
        const auto transaction = std::make_shared<const TransactionEnd>(TransactionEnd{std::move(end)});
        // The transaction has begun although the importer is gone, so it must still be ended, or
        // the store's queue would stay held.
        if (alive.expired()) return transaction->rollback();
        guarded(transaction, [this, transaction] { wipe(transaction); })();
      },
      [this, alive](bool committed) {
        if (alive.expired()) return;
        // After a rollback the reading may be only part-way through; the reset stops and joins its
        // thread.
        _itemReading.reset();
        if (!committed) {
          return fail(DATA_FAIL, ImportOutcome::STORE_FAILED,
                      "The Infobase could not be written, so nothing was changed.");
        }
        // Thumbnails are files, which a rollback would not undo, so they are made only once the
        // rows are committed.
        remakeThumbnails(0);
      });
}

void ImportHelper::wipe(const Transaction& transaction) {
  _store.actionCommandString(
      WorkerDataManager::DELETE_USER_ROWS,
      guarded(transaction, [this, transaction](std::optional<WorkerDataManager::UnitList> done) {
        // No value here is a failed delete. Going on would add the imported rows to the old ones.
        if (!done) return transaction->rollback();
        say(UPDATING_DOMAINS);
        _store.getDomainList(guarded(transaction, [this, transaction](std::optional<WorkerDataManager::UnitList> rows) {
          auto slices = std::make_shared<std::vector<std::int32_t>>();
          // A list without a value is taken as empty. As there is at least one slice to write,
          // updateDomains() then finds no row for it and rolls back.
          for (const auto& slice : rows.value_or(WorkerDataManager::UnitList{})) slices->push_back(slice.id);
          updateDomains(transaction, slices, 0);
        }));
      }));
}

// A slice is written only on its own row, as a slice: the row whose id is the
// domain id that the reader checked.
void ImportHelper::updateDomains(const Transaction& transaction, std::shared_ptr<std::vector<std::int32_t>> slices,
                                 std::size_t index) {
  if (index >= _domains.size()) return writeTrays(transaction);
  const ImportRecord& domain = _domains[index];
  // Tested before the update, so that a slice of the file without a row here stops the import
  // instead of losing its trays.
  if (std::find(slices->begin(), slices->end(), domain.domainId) == slices->end()) {
    DebugLog::log("import: there is no slice " + std::to_string(domain.domainId));
    return transaction->rollback();
  }
  _store.updateUnit({.id = domain.domainId,
                     .name = domain.name,
                     .content = domain.content,
                     .typeId = TYPE_SLICE,
                     .isEnabled = true,
                     .regionId = domain.region,
                     .price = 0,
                     .childTypes = "",
                     .pixieList = ""},
                    guarded(transaction, [this, transaction, slices, index](bool written) {
                      if (!written) return transaction->rollback();
                      // The next slice starts only when this one is written. The shared list of
                      // ids passes along the chain, which ends when the index reaches the number
                      // of slices.
                      updateDomains(transaction, slices, index + 1);
                    }));
}

// Each phase runs only when the file has records of its kind.
void ImportHelper::writeTrays(const Transaction& transaction) {
  if (_trays.empty()) return writeSubTrays(transaction);
  say(UPDATING_TABS);
  addTrays(transaction);
}

void ImportHelper::writeSubTrays(const Transaction& transaction) {
  if (_subTrays.empty()) return writeItems(transaction);
  say(UPDATING_SUB_TABS);
  // The link needs the trays' new ids, so this phase can run only after addTrays() has stored
  // them.
  if (!linkSubTrays()) return transaction->rollback();
  addSubTrays(transaction);
}

void ImportHelper::writeItems(const Transaction& transaction) {
  if (!_itemReading) return updateTypes(transaction);
  say(UPDATING_ITEMS);
  addItems(transaction);
}

// The child types that the rows below a tray or sub-tray give it.
std::string ImportHelper::childTypesOf(const ImportRecord& container) const {
  const auto found = _childTypes.find(container.tempUID);
  // A container without children is not in the map and gets "[]".
  return childTypesText(found != _childTypes.end() ? found->second : std::vector<std::int32_t>{});
}

// The trays go in as batches; each gets the id the store gave its row.
void ImportHelper::addTrays(const Transaction& transaction) {
  std::vector<WorkerDataManager::NewUnit> units;
  units.reserve(_trays.size());
  for (const ImportRecord& tray : _trays) {
    units.push_back({.domainId = tray.domainId,
                     .name = tray.name,
                     .content = tray.content,
                     .type = TYPE_TRAY,
                     .parentId = 0,
                     .target = "",
                     .thumbPath = "",
                     .isEnabled = tray.isEnabled,
                     .region = tray.region,
                     .price = 0,
                     .pixieList = "",
                     .childTypes = childTypesOf(tray)});
  }
  _store.insertUnits(std::move(units),
                     guarded(transaction, [this, transaction](std::optional<std::vector<std::int64_t>> ids) {
                       // Ids and trays are matched by position alone, so a differing count would
                       // give rows the wrong children.
                       if (!ids || ids->size() != _trays.size()) return transaction->rollback();
                       for (std::size_t i = 0; i < _trays.size(); ++i) {
                         _trays[i].newId = static_cast<std::int32_t>((*ids)[i]);
                         // Maps the temporary id to the index in _trays, through which sub-trays
                         // and items find the new id.
                         _writtenTrays[_trays[i].tempUID] = i;
                       }
                       writeSubTrays(transaction);
                     }));
}

// A sub-tray hangs under its tray and shares its region, the tray's new id.
bool ImportHelper::linkSubTrays() {
  for (ImportRecord& subTray : _subTrays) {
    // A sub-tray whose tray was not written has no place in the table; the false result rolls the
    // import back.
    const auto tray = _writtenTrays.find(subTray.tabParentUID);
    if (tray == _writtenTrays.end()) return false;
    subTray.newParentId = _trays[tray->second].newId;
    subTray.region = _trays[tray->second].newId;
  }
  return true;
}

void ImportHelper::addSubTrays(const Transaction& transaction) {
  std::vector<WorkerDataManager::NewUnit> units;
  units.reserve(_subTrays.size());
  for (const ImportRecord& subTray : _subTrays) {
    // The parent and region used here are those that linkSubTrays() has just set, not values from
    // the file.
    units.push_back({.domainId = subTray.domainId,
                     .name = subTray.name,
                     .content = subTray.content,
                     .type = TYPE_TRAY,
                     .parentId = subTray.newParentId,
                     .target = "",
                     .thumbPath = "",
                     .isEnabled = subTray.isEnabled,
                     .region = subTray.region,
                     .price = 0,
                     .pixieList = "",
                     .childTypes = childTypesOf(subTray)});
  }
  _store.insertUnits(std::move(units),
                     guarded(transaction, [this, transaction](std::optional<std::vector<std::int64_t>> ids) {
                       if (!ids || ids->size() != _subTrays.size()) return transaction->rollback();
                       for (std::size_t i = 0; i < _subTrays.size(); ++i) {
                         _subTrays[i].newId = static_cast<std::int32_t>((*ids)[i]);
                         // Sub-trays have a map of their own, so that link() can tell an item in a
                         // sub-tray from one directly in a tray.
                         _writtenSubTrays[_subTrays[i].tempUID] = i;
                       }
                       writeItems(transaction);
                     }));
}

// An item under a sub-tray takes the sub-tray as parent and its region (the
// top-level tray's id); one directly in a tray takes the tray's id for both.
bool ImportHelper::link(ImportRecord& item) const {
  // Say a tray got id 40 and its sub-tray id 41. An item in the sub-tray gets parent 41 and region
  // 40, and an item directly in the tray gets 40 for both.
  if (const auto subTray = _writtenSubTrays.find(item.tabParentUID); subTray != _writtenSubTrays.end()) {
    item.newParentId = _subTrays[subTray->second].newId;
    item.region = _subTrays[subTray->second].region;
  } else if (const auto tray = _writtenTrays.find(item.tabParentUID); tray != _writtenTrays.end()) {
    item.newParentId = _trays[tray->second].newId;
    item.region = _trays[tray->second].newId;
  } else {
    return false;
  }
  return true;
}

// The item's picture lists as stored: the pictures that can be kept. Each picture is
// counted; one that is not kept, or whose missing thumbnails cannot be made again
// (its picture is gone too), cannot be restored.
std::string ImportHelper::picturesOf(const ImportRecord& item) {
  // An item without picture lists is stored with the text "null", which differs from three empty
  // lists.
  if (!item.pixieList) return NO_PICTURES;
  const Value& lists = *item.pixieList;
  const std::filesystem::path images = _store.thumbnailPath();
  const std::size_t count = pictureCount(lists);
  for (std::size_t i = 0; i < count; ++i) {
    // Neither counted nor reported as lost, so placeholders do not affect the final message.
    if (isPlaceholder(lists, i)) continue;
    ++_pictures;
    if (!isKept(lists, i, images)) {
      _lostPictures.push_back(pictureName(lists, i));
      continue;
    }
    // The optionals can be read without a test, as isKept() has found a file URL in each of the
    // three lists at i.
    const auto small = *fileOf(listOf(lists, PICTURE_LISTS[0])[i]);
    const auto large = *fileOf(listOf(lists, PICTURE_LISTS[1])[i]);
    if (FileSystem::exists(small) && FileSystem::exists(large)) continue;
    const auto picture = *fileOf(listOf(lists, PICTURE_LISTS[2])[i]);
    if (FileSystem::exists(picture)) {
      // Only noted here; the work waits until the transaction is committed.
      _remakes.push_back({picture, small, large, pictureName(lists, i)});
    } else {
      // The entry stays in the stored lists all the same, because keptPictures() judges the paths
      // and does not look at the disk.
      _lostPictures.push_back(pictureName(lists, i));
    }
  }
  return keptPictures(lists, images).dump();
}

// The items go in as batches; nothing links to an item by its id.
void ImportHelper::addItems(const Transaction& transaction) {
  ItemReading::Batch read = _itemReading->next();
  std::vector<ImportRecord>& batch = read.items;
  const auto status = read.status;
  // sameContainers is tested on the last batch only: earlier ones may come before the later
  // containers have been read. Batches already inserted are undone by the rollback.
  if (status == OsselUtils::Reading::Status::Refused ||
      (status == OsselUtils::Reading::Status::Done && !read.sameContainers)) {
    DebugLog::log("import: the file reads otherwise the second time; nothing is changed");
    return transaction->rollback();
  }
  std::vector<WorkerDataManager::NewUnit> units;
  units.reserve(batch.size());
  for (ImportRecord& item : batch) {
    // An item whose container is in neither map ends the import, as it would have no parent.
    if (!link(item)) return transaction->rollback();
    // Name and content are moved out of the record. picturesOf() runs after that, but it reads
    // only the picture lists.
    units.push_back({.domainId = item.domainId,
                     .name = std::move(item.name),
                     .content = std::move(item.content),
                     .type = item.typeId,
                     .parentId = item.newParentId,
                     .target = "",
                     .thumbPath = "",
                     .isEnabled = item.isEnabled,
                     .region = item.region,
                     .price = item.price,
                     .pixieList = picturesOf(item),
                     .childTypes = ""});
  }
  const bool done = status == OsselUtils::Reading::Status::Done;
  // The last batch may be empty, and then there is nothing left to insert.
  if (units.empty() && done) return updateTypes(transaction);
  _store.addUnits(std::move(units), guarded(transaction, [this, transaction, done](bool stored) {
                    if (!stored) return transaction->rollback();
                    if (done) return updateTypes(transaction);
                    // The next batch is taken only after this one is stored, so the items written
                    // at one time stay within a single batch.
                    addItems(transaction);
                  }));
}

// Every tray and sub-tray was written with the child types that the rows written
// under it give it (the first reading knew them all), and no other tray's children
// changed: the types are right without a recount over the table.
void ImportHelper::updateTypes(const Transaction& transaction) {
  say(UPDATING_TYPES);
  transaction->commit();
}

// ---- after the rows: the thumbnails, then the outcome ----

void ImportHelper::remakeThumbnails(std::size_t index) {
  if (index >= _remakes.size()) return finish();
  // The index counts from 0 and the message from 1: the first of three reads "1 of 3".
  say(std::string(RESTORING_PICTURES) + " " + std::to_string(index + 1) + " of " + std::to_string(_remakes.size()));
  const Remake& remake = _remakes[index];
  const std::weak_ptr<bool> alive = _alive;
  WorkerPixieAdd::remakeThumbnails(remake.picture, remake.small, remake.large, _thumbnailScale,
                                   [this, alive, index](bool made) {
                                     if (alive.expired()) return;
                                     // A failure does not end the import, as the rows are already
                                     // committed. The picture joins the lost ones and the next is
                                     // tried.
                                     if (!made) _lostPictures.push_back(_remakes[index].name);
                                     remakeThumbnails(index + 1);
                                   });
}

void ImportHelper::finish() {
  _remakes.clear();
  // Comes before the lost pictures: without the companion there is one reason for the whole file,
  // and single names would not help.
  if (_picturesMissing) {
    return outcome.dispatch(DATA_SUCCESS,
                            ImportOutcome::succeeded(ImportOutcome::IMPORTED_WITHOUT_PICTURES,
                                                     "No companion file of this export was found, so the pictures "
                                                     "cannot be restored. The trays and items were imported "
                                                     "without them."));
  }
  if (_lostPictures.empty()) return outcome.dispatch(DATA_SUCCESS, ImportOutcome::succeeded(ImportOutcome::IMPORTED));
  // A picture enters the lost list at most once, in picturesOf() or after a failed remake, so the
  // two numbers can be compared. Of three pictures, two lost means some and three lost means all.
  const bool all = _lostPictures.size() >= _pictures;
  // The sentence is built before the list is moved into the outcome. The clear() then gives the
  // moved-from member a known state for the next import.
  const std::string names = namesOf(_lostPictures);
  std::vector<std::string> lost = std::move(_lostPictures);
  _lostPictures.clear();
  if (all) {
    return outcome.dispatch(DATA_SUCCESS,
                            ImportOutcome::succeeded(ImportOutcome::IMPORTED_PICTURES_LOST,
                                                     "The pictures could not be restored: " + names, std::move(lost)));
  }
  outcome.dispatch(DATA_SUCCESS,
                   ImportOutcome::succeeded(ImportOutcome::IMPORTED_SOME_PICTURES_LOST,
                                            "These pictures could not be restored: " + names, std::move(lost)));
}

}  // namespace ossel

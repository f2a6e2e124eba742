#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mvc/model/IModel.h"
#include "platform/Value.h"

namespace ossel {

class WorkerManager;
class vODataObject;

// The worker requests of one text item (a snippet or a jot): its saves and its
// delete, each a dataQuery with the record in a byte array, sent only while the
// worker runs.
//
// - An answer reaches the item only during the use that sent it: forget() (the view
//   is handed out again by its pool) drops every answer still to come.
// - While the item's first "addUnit" is on its way, a further save or the delete
//   waits for the stored id and then goes as an update or a delete of that row, so
//   one item never makes two rows.
// - Every save answer, also a dropped one, ends the shared editing gate unless a
//   text field is being edited meanwhile.
class ItemWorkerLink {
 public:
  // The stored record, or null when the worker failed the save. `final` is false when
  // a waiting save of the same item follows at once; its answer brings the record.
  using Saved = std::function<void(std::shared_ptr<vODataObject> stored, bool final)>;
  using Deleted = std::function<void(bool deleted)>;

  static constexpr const char* DELETE_FAILED_MESSAGE = "Sorry, this item\ncould not be deleted.\nPlease try again.";
  static constexpr const char* DELETE_FAILED_TEXTURE = "Messages/message_delete_failed";

  explicit ItemWorkerLink(std::shared_ptr<IModel> model);
  ~ItemWorkerLink();
  ItemWorkerLink(const ItemWorkerLink&) = delete;
  ItemWorkerLink& operator=(const ItemWorkerLink&) = delete;

  [[nodiscard]] bool isRunning() const;
  // "addUnit" when the record is not stored yet, else "requestUpdateUnit". False when
  // nothing could be sent (the worker is not running); `done` is then never called.
  bool save(const std::shared_ptr<vODataObject>& record, bool isStored, Saved done);
  // As save(); a save that cannot be sent ends the editing gate and is told to the user.
  void saveOrReport(const std::shared_ptr<vODataObject>& record, bool isStored, Saved done);
  // "requestDeleteUnit". A record that was never stored (id -1, no add on its way) is
  // deleted at once without a request. False when nothing could be sent.
  bool remove(const std::shared_ptr<vODataObject>& record, Deleted done);
  // The item's first save is on its way.
  [[nodiscard]] bool isAdding() const { return _adding; }
  // Saves sent or waiting whose answers have not come yet.
  [[nodiscard]] int savesInFlight() const { return _savesInFlight; }
  void forget();

  // The message pictures of a failed save (SaveFailureMessage: the storage-full one
  // when the last failed answer said the storage is full) and of a failed delete.
  void reportSaveFailure() const;
  void reportDeleteFailure() const;
  // Clears hasCurrentObjectInFocus unless a text field has the focus.
  static void releaseEditGate();
  // An edited item keeps its text as its name and its content, under its region.
  static void takeText(vODataObject& record, const std::string& text, int region);

 private:
  struct Waiting {
    std::shared_ptr<vODataObject> record;
    Saved saved;      // set for a save
    Deleted deleted;  // set for a delete
  };

  [[nodiscard]] std::shared_ptr<WorkerManager> worker() const;
  // onAnswer gets the answer's first value and whether the answer says the storage is full.
  bool send(const char* action, const vODataObject& record, std::function<void(const Value&, bool)> onAnswer);
  void onAdded(std::shared_ptr<vODataObject> stored, const Saved& done);
  void showMessage(const char* message, const char* texture) const;

  std::shared_ptr<IModel> _model;
  std::shared_ptr<int> _use = std::make_shared<int>(0);
  bool _adding = false;
  int _savesInFlight = 0;
  bool _storageFull = false;  // the last failed save's answer said the storage is full
  std::vector<Waiting> _afterAdd;
};

}  // namespace ossel

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "mvc/controller/BaseComponentController.h"
#include "mvc/view/components/ModelSubscription.h"
#include "platform/Value.h"
#include "platform/display/DisplayObject.h"

namespace ossel {

class RurarudHitterComponent;
class TextInput;
class WorkerManager;

// The controller of one slice label: opens the label on the long-press action,
// holds the shared focus flag while the name is edited, lifts the scene above the
// soft keyboard when the label sits low, and saves the name through the worker when
// the edit ends. A save that fails puts the stored name back and tells the user.
class RurarudHitterController : public BaseComponentController {
 public:
  static constexpr double LIFT_LIMIT = 0.6;  // x the stage height
  static constexpr const char* RENAME_FAILED_TEXTURE = "Messages/message_slice_rename";
  static constexpr const char* RENAME_FAILED_MESSAGE = "Sorry, the new name\n\ncould not be saved.";

  explicit RurarudHitterController(std::shared_ptr<IModel> model);
  ~RurarudHitterController() override;

  // Subscribes to the model, takes the worker handle and the label, and listens to
  // the label's focus and soft-keyboard events.
  void initialize() override;
  void autoFocus() override;
  [[nodiscard]] bool isActive() const override { return false; }
  // The label keeps no record of its own: the view holds the slice.
  [[nodiscard]] std::shared_ptr<vODataObject> data() const override { return nullptr; }
  void setData(std::shared_ptr<vODataObject> /*data*/) override {}

  [[nodiscard]] bool isRurarudDragging() const { return _isRurarudDragging; }
  void setIsRurarudDragging(bool dragging) { _isRurarudDragging = dragging; }
  [[nodiscard]] bool lifted() const { return _lifted; }
  [[nodiscard]] bool isSaving() const { return _isSaving; }

 private:
  [[nodiscard]] RurarudHitterComponent* hitter() const;
  [[nodiscard]] bool isSettingsSlice() const;
  void onModelAction(const std::string& action, const std::any& dataObject);
  void onFocusIn();
  void onFocusOut();
  void onKeyboardActivate(Event& event);
  void onKeyboardDeactivate();
  void normalizeScene();
  void save();
  // The answered record is already in the shared record; shows it and puts a copy
  // into the model's domain list.
  void applySaved(const std::shared_ptr<vODataObject>& record);
  // Puts the name noted at the start of the edit back; tells the user when the
  // edit had changed it.
  void restoreStoredName(const std::shared_ptr<vODataObject>& record);
  void tellRenameFailed();

  ModelSubscription _modelSubscription;
  std::shared_ptr<WorkerManager> _workerManager;
  std::shared_ptr<TextInput> _label;
  double _labelWidth = 0;
  bool _lifted = false;
  bool _isRurarudDragging = false;
  bool _isSaving = false;
  // The name and content the store holds, noted when the edit starts.
  std::string _storedName;
  std::string _storedContent;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel

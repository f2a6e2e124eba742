#pragma once

#include <memory>
#include <string>

#include "mvc/controller/BaseComponentController.h"
#include "mvc/controller/ItemKeyboardLift.h"
#include "mvc/controller/ItemWorkerLink.h"
#include "platform/Point.h"
#include "platform/display/DisplayObject.h"

namespace ossel {

class CustomTextFieldTextEditor;
class Event;
class SnippetComponentOssel;
class TextInput;
class Timer;
class TouchEvent;
class vODataObject;

// The controller of a snippet. On the snippet's cover: a tap selects or deselects it
// and saves; a double tap edits the text or the price at the touched character; a
// long press on a priced, selected snippet asks "How many?" and multiplies the price;
// a swipe to the left deletes it. On a Settings row a tap goes to the Settings
// router instead. Every change is saved through the worker, and a failed save or
// delete is told to the user.
class SnippetComponentOsselController : public BaseComponentController {
 public:
  static constexpr double MAX_MOVE = 10;            // least leftward travel of a delete swipe
  static constexpr double SWIPE_SHARE = 0.2;        // ... and the share of the width it must exceed
  static constexpr double LONG_PRESS_MS = 1000;
  static constexpr double SLIDE_SECONDS = 0.2;
  static constexpr double TYPING_WIDTH_SHARE = 0.9;  // typing stops past this share of the field
  static constexpr const char* QUANTITY_PROMPT = "How many?";
  // What the price and quantity editors take: digits, a decimal point or comma, and
  // commas between groups of three (Utils::readTypedAmount reads them).
  static constexpr const char* NUMBER_CHARACTERS = "0-9.,";
  // An amount or quantity that is no number: the price stays, and the user is told.
  static constexpr const char* NOT_A_NUMBER_MESSAGE = "Sorry, that is not a number.\nThe price stays as it was.";
  static constexpr const char* NOT_A_NUMBER_TEXTURE = "Messages/message_not_a_number";

  explicit SnippetComponentOsselController(std::shared_ptr<IModel> model);
  ~SnippetComponentOsselController() override;

  void initialize() override;
  void onTouch(TouchEvent& event) override;
  // Clears the gesture state: the press, the tap and the long-press timer; a delete
  // on its way keeps its transition.
  void reset() override;
  [[nodiscard]] bool isActive() const override { return false; }
  // Puts the text field into focus.
  void autoFocus() override;
  // The record lives on the view.
  [[nodiscard]] std::shared_ptr<vODataObject> data() const override { return nullptr; }
  void setData(std::shared_ptr<vODataObject> /*data*/) override {}

  // The view is handed out again: answers still due are dropped, any edit, quantity
  // entry or slide ends, and the cover listens again.
  void forgetUse();

  [[nodiscard]] bool inTransition() const { return _inTransition; }
  [[nodiscard]] bool multiplyMode() const { return _multiplyMode; }
  [[nodiscard]] bool isEditingPrice() const { return _isEditingPrice; }
  [[nodiscard]] int estimateStart() const { return _estimateStart; }
  [[nodiscard]] bool hasAdjust() const { return _lift.lifted(); }

 private:
  [[nodiscard]] SnippetComponentOssel* snippet() const;
  [[nodiscard]] std::shared_ptr<vODataObject> record() const;
  void listenTo(const std::shared_ptr<TextInput>& field, bool isTextField);

  // Gestures on the cover.
  void onCoverTouch(TouchEvent& event);
  void onPress(const Point& stagePoint, const Point& localPoint);
  void onMove(TouchEvent& event, const Point& stagePoint);
  void onRelease(const Point& localPoint);
  void applyReleaseRules();
  void tap();
  void tapSettingsRow(vODataObject& row);
  void startEdit(const std::shared_ptr<TextInput>& field, const std::shared_ptr<CustomTextFieldTextEditor>& editor);
  void startLongPressTimer();
  void stopLongPressTimer();
  void onLongPress();
  void startSwipeDelete();
  void deleteStored(bool slidOut);
  void slideBack();
  void markEnabled();
  void setCoverListening(bool listening);

  // Editing.
  void onTextFocusIn();
  void onTextChange();
  void onTextFocusOut();
  void endQuantityEntry(vODataObject& row);
  void deleteEmptied();
  void tellNotANumber() const;
  void onPriceFocusIn();
  void onPriceFocusOut();
  void onKeyboardShown(const TextInput& field);

  // Saving.
  void saveToWorker(bool asPriceSave);
  void onSaved(const std::shared_ptr<vODataObject>& stored, bool final, bool asPriceSave);

  ItemWorkerLink _link;
  ItemKeyboardLift _lift;
  std::shared_ptr<TextInput> _snippetInput;
  std::shared_ptr<TextInput> _priceInput;
  std::shared_ptr<DisplayObject> _hiderTop;
  std::shared_ptr<CustomTextFieldTextEditor> _snipEditor;
  std::shared_ptr<CustomTextFieldTextEditor> _priceEditor;
  std::unique_ptr<Timer> _longPressTimer;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
  bool _initialized = false;
  bool _coverListening = true;

  bool _inTransition = false;
  bool _deleting = false;
  bool _isPressed = false;
  int _tapCount = 0;
  Point _startPt;
  Point _movePt;
  Point _currPt;
  Point _releaseStagePt;
  Point _longPressPt;
  Point _homePt;
  bool _movedAway = false;
  // A swipe that asked for the delete tutorial deletes nothing until the finger lifts.
  bool _swipeShowedTutorial = false;
  bool _multiplyMode = false;
  std::string _savedString;
  bool _isEditingPrice = false;
  std::string _priceEditText;
  int _estimateStart = 0;
  bool _insideFocus = false;
  bool _asPriceUpdate = false;
};

}  // namespace ossel

#pragma once

#include <memory>
#include <string>

#include "mvc/controller/BaseComponentController.h"
#include "platform/Value.h"

namespace ossel {

class OsselSearchComponent;
class TextInput;
class WorkerManager;

// The search bar's controller: the keyword field's focus and touches, and the search.
// When the field loses the focus with a keyword typed into it, the keyword goes to
// the worker's `search` as typed. A hit becomes the search object (shared run-time
// state and the model) and "searchResult" carries its slice id to the start scene; a
// miss shortens the keyword in the field, shows "Not Found!" and ends the search
// 1.2 s later ("searchFail").
class OsselSearchController : public BaseComponentController {
 public:
  static constexpr const char* SEARCH_FAIL_CALL = "searchFail";
  static constexpr double SEARCH_FAIL_SECONDS = 1.2;
  // A missed keyword keeps this many characters, then "...".
  static constexpr std::size_t MISS_KEEP_CHARACTERS = 10;
  static constexpr const char* MISS_ELLIPSIS = "...";

  explicit OsselSearchController(std::shared_ptr<IModel> model);
  ~OsselSearchController() override;

  // Takes the worker handle and listens to the field's focus, touches and return key.
  void initialize() override;
  void onTouch(TouchEvent& event) override;
  void autoFocus() override;
  [[nodiscard]] bool isActive() const override { return false; }
  [[nodiscard]] bool sleep() const override { return false; }
  [[nodiscard]] std::shared_ptr<vODataObject> data() const override { return nullptr; }
  void setData(std::shared_ptr<vODataObject> /*data*/) override {}

  // Cancels a miss that is still waiting to end, so that it cannot end a later search.
  static void cancelSearchFail();
  // The keyword as a miss shows it: its first ten characters (not bytes) and "...".
  [[nodiscard]] static std::string shortenedKeyword(const std::string& keyword);

  [[nodiscard]] bool hasFocus() const { return _hasFocus; }
  [[nodiscard]] bool insideTouch() const { return _insideTouch; }

 private:
  [[nodiscard]] OsselSearchComponent* searchView() const;
  void onFocusIn();
  void onFocusOut();
  void sendSearch(const std::string& keyword);
  void onSearchAnswer(const Value& values, const std::string& keyword);
  void onHit(const vODataObject& hit, const std::string& keyword);
  void onMiss();
  void onSearchFail();

  std::shared_ptr<WorkerManager> _workerManager;
  std::shared_ptr<TextInput> _field;
  bool _hasFocus = false;
  bool _insideTouch = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mvc/view/BaseScene.h"
#include "mvc/view/StatisticsTextBox.h"
#include "platform/Value.h"

namespace ossel {

class Image;
class SceneManager;
class WorkerManager;

// The about screen: the about picture over the background with the statistics
// beside it: the version, the Infobase's size and how many trays, sub-trays, jots and
// snippets the user has made. It fades in when shown and then counts afresh from the
// worker's rows; it fades out when hidden. A finished touch anywhere on it returns to
// the start scene.
class AboutUsScene : public BaseScene {
 public:
  static constexpr const char* LAYOUT_NAME = "data_aboutus";
  static constexpr const char* TEXT_ENTRY = "_1";
  static constexpr const char* ABOUT_TEXTURE = "about";
  static constexpr double FADE_SECONDS = 0.3;
  // The figures the statistics show.
  struct Figures {
    std::int64_t trays = 0;
    std::int64_t subTrays = 0;
    std::int64_t jots = 0;
    std::int64_t snippets = 0;
  };

  AboutUsScene() = default;
  ~AboutUsScene() override;

  // Given before initialize().
  void addSceneManager(std::shared_ptr<SceneManager> sceneManager);
  void initialize() override;
  void onShow() override;
  void onShowComplete(Event* event = nullptr) override;
  void onHide() override;
  void onHideComplete(Event* event = nullptr) override;
  // Shows the figures of the settings counters at once, then asks the worker for
  // every row and shows the user's own figures when they come.
  void updateStats();

  // The user's own rows among the worker's: everything outside the Settings domain.
  [[nodiscard]] static Figures countUserRows(const Value& rows);
  [[nodiscard]] const std::shared_ptr<StatisticsTextBox>& specsText() const { return _specsText; }
  [[nodiscard]] const std::shared_ptr<Image>& aboutImage() const { return _about; }
  // The statistics text last built.
  [[nodiscard]] const std::string& statsText() const { return _statsText; }

 private:
  void createBackground();
  void createAboutImage();
  void createSpecsText();
  void showFigures(const Figures& figures);
  void onAllData(std::uint64_t showing, const Value& values);
  void onTouch(Event& event);

  std::weak_ptr<SceneManager> _sceneManager;
  std::shared_ptr<WorkerManager> _workerManager;
  std::shared_ptr<Image> _about;
  std::shared_ptr<StatisticsTextBox> _specsText;
  std::string _statsText;
  // Changes at every show and hide: a reply for an earlier showing is dropped.
  std::uint64_t _showing = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel

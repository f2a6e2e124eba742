#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "mvc/view/Component.h"
#include "mvc/view/components/TaggedModelListener.h"
#include "platform/Point.h"

namespace ossel {

class Image;
class OsselILPhotoController;
class Quad;
class Sprite;
class TextField;
class TouchSheetManager;
struct PixieLoadedData;

// One page of the photo viewer: one picture of a photo group, as wide as the screen
// (the worker's picture scaled to the screen's width). While the picture is fetched the page shows a placeholder (a
// blue backdrop with a turning spinner and the load's progress); a picture that
// cannot be read shows the error picture in its place. Once the picture is there the
// user can turn, zoom and move it with two fingers (the touch sheet) and put it back
// with a double tap.
//
// The viewer tags the page (uniqueId): the page takes only the pictures and progress
// that the model carries under its tag. It tells the viewer when its first picture
// since the last reset is shown (COMPONENT_IMAGE_LOADED) and every time it takes a
// picture (HEIGHT_CHANGE), and calls its pinch callbacks.
class OsselILPhoto : public Component {
 public:
  using PageCallback = std::function<void(OsselILPhoto&)>;

  static constexpr const char* HEIGHT_CHANGE = "heightChange";
  static constexpr const char* IMAGE_STATE_DEFAULT = "default";
  static constexpr const char* IMAGE_STATE_NOT_DEFAULT = "notDefault";
  static constexpr const char* PROCESSING_TEXT = "Processing.  Please wait.";
  static constexpr const char* PROGRESS_SUFFIX = "% in the bucket!";
  static constexpr std::uint32_t BACKDROP_COLOR = 0x00468C;
  static constexpr double SPINNER_STEP = 0.08;    // radians a frame
  static constexpr double RESTORE_SECONDS = 0.25;  // the way back after a pinch
  static constexpr double FONT_SIZE = 50;

  explicit OsselILPhoto(std::shared_ptr<IModel> model);
  ~OsselILPhoto() override;

  // Builds the placeholder, the touch sheet and the controller and joins the model.
  void initialize() override;
  // For the pool: index -1, no picture fixes the placeholder area, no request counts.
  void reset() override;
  [[nodiscard]] bool sleep() const { return _sleep; }
  // Asleep the page is off the model signal.
  void setSleep(bool sleep);

  // The placeholder goes up (the picture is hidden); nothing is requested.
  void setDefault(bool flag = false);
  // Shows the picture at the URL: at once when the page holds it, else through the worker.
  void loadLargeImage(const std::string& url);
  // The page came near the screen: its picture is requested unless it is there, on
  // its way, or could not be read.
  void forceShow();
  // The page went far from the screen: its picture is released.
  void forceHide();
  // One frame: the spinner turns and the progress text follows the load.
  void onUpdate() override;

  // The backdrop's height while the placeholder shows, else the picture's, else 0.
  [[nodiscard]] double getHeight() const;
  // The page's slot in the list: the stage height until the first picture has fixed it.
  [[nodiscard]] double getPreloaderHeight() const { return _areaHeight; }
  [[nodiscard]] double getPreloaderWidth() const { return _areaWidth; }

  // The touch sheet back to rest at once, pinch mode off.
  void resetForDeletion();
  // Ends a pinch: the sheet's forced reset runs the restore.
  void forResetTouch();
  // After a pinch: pivots and positions back to 0.
  void refreshAfterPinch();
  // Releases the picture and forgets the URL; the placeholder goes down.
  void destroy() override;

  [[nodiscard]] const std::string& uniqueId() const { return _modelListener.uniqueId(); }
  void setUniqueId(std::string uniqueId) { _modelListener.setUniqueId(std::move(uniqueId)); }
  [[nodiscard]] const std::string& path() const { return _path; }
  void setPath(std::string path) { _path = std::move(path); }
  [[nodiscard]] const std::string& savedPath() const { return _savedPath; }
  void setSavedPath(std::string path) { _savedPath = std::move(path); }
  [[nodiscard]] const Point& origPt() const { return _origPt; }
  void setOrigPt(Point point) { _origPt = point; }
  [[nodiscard]] int index() const { return _index; }
  void setIndex(int index) { _index = index; }

  [[nodiscard]] bool loaded() const { return _loaded; }
  [[nodiscard]] bool isStillLoading() const { return _isStillLoading; }
  [[nodiscard]] bool hasDefaults() const { return _hasDefaults; }
  [[nodiscard]] bool hasFailed() const { return _failed; }
  [[nodiscard]] const std::string& imgState() const { return _imgState; }
  [[nodiscard]] bool hasComputedBackground() const { return _hasComputedBackground; }
  [[nodiscard]] double ratio() const { return _ratio; }
  // The progress line as it stands.
  [[nodiscard]] std::string progressText() const;

  void setCanPinchCallback(PageCallback callback) { _canPinchCallback = std::move(callback); }
  void setAfterPinchCallback(PageCallback callback) { _afterPinchCallback = std::move(callback); }

  [[nodiscard]] OsselILPhotoController* photoController() const;
  [[nodiscard]] const std::shared_ptr<TouchSheetManager>& touchSheet() const { return _touchSheet; }
  // The picture shown on the sheet; null while the page holds none.
  [[nodiscard]] const std::shared_ptr<Image>& picture() const { return _picture; }
  [[nodiscard]] const std::shared_ptr<Sprite>& backdropContainer() const { return _backdropContainer; }
  [[nodiscard]] const std::shared_ptr<Quad>& backdrop() const { return _backdrop; }
  [[nodiscard]] const std::shared_ptr<Image>& spinner() const { return _spinner; }
  [[nodiscard]] const std::shared_ptr<Image>& errorPicture() const { return _errorPicture; }
  [[nodiscard]] const std::shared_ptr<TextField>& progressField() const { return _progress; }

 private:
  void buildView();
  void listenToModel(bool listen);
  void onModelAction(const std::string& action, const std::any& dataObject);
  void onPicture(const PixieLoadedData& loaded);
  void onFailure();
  void sendRequest();
  void showPlaceholder();
  void takePlaceholderDown();
  void showHeldPicture();
  void releasePicture();
  void restore();
  [[nodiscard]] double stageWidth() const;

  TaggedModelListener _modelListener;
  bool _sleep = false;
  std::string _path;
  std::string _savedPath;
  Point _origPt;
  int _index = -1;
  bool _loaded = false;
  bool _isStillLoading = false;
  bool _hasDefaults = false;
  bool _failed = false;
  std::string _imgState = IMAGE_STATE_DEFAULT;
  bool _hasComputedBackground = false;
  double _areaWidth;
  double _areaHeight;
  double _ratio;
  bool _sentImageLoaded = false;
  PageCallback _canPinchCallback;
  PageCallback _afterPinchCallback;

  std::shared_ptr<Sprite> _backdropContainer;
  std::shared_ptr<Quad> _backdrop;
  std::shared_ptr<Image> _spinner;
  std::shared_ptr<TextField> _progress;
  std::shared_ptr<Image> _errorPicture;
  std::shared_ptr<TouchSheetManager> _touchSheet;
  std::shared_ptr<Image> _picture;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ossel

#pragma once

#include <any>
#include <memory>
#include <string>

#include "mvc/view/Component.h"
#include "mvc/view/components/TaggedModelListener.h"

namespace ossel {

class Image;
class OsselILPhotoController;
class Quad;
class vODataObject;

// One full-size page of the photo viewer. It takes the large picture and the load
// progress that the model carries under its own tag (uniqueId) and reports both on
// its controller's signals. Asleep, it is off the model signal.
class OsselILPhoto : public Component {
 public:
  explicit OsselILPhoto(std::shared_ptr<IModel> model);
  ~OsselILPhoto() override;

  // Joins the model signal and builds the page and its controller.
  void initialize() override;
  // Index -1, flags cleared, and nobody left listening to the controller's signals.
  void reset() override;

  [[nodiscard]] bool sleep() const { return _sleep; }
  void setSleep(bool sleep);

  // The photo group's record.
  [[nodiscard]] const std::shared_ptr<vODataObject>& data() const { return _data; }
  void setData(std::shared_ptr<vODataObject> data);

  // The picture's position in the group's lists; -1 while unused.
  [[nodiscard]] int index() const { return _index; }
  void setIndex(int index) { _index = index; }
  [[nodiscard]] const std::string& uniqueId() const { return _modelListener.uniqueId(); }
  [[nodiscard]] bool isLoaded() const { return _isLoaded; }
  [[nodiscard]] bool isSelected() const { return _isSelected; }
  void setSelected(bool selected) { _isSelected = selected; }

  // Null before initialize().
  [[nodiscard]] OsselILPhotoController* photoController() const;
  [[nodiscard]] const std::shared_ptr<Image>& picture() const { return _picture; }

 private:
  void listenToModel(bool listen);
  void onModelAction(const std::string& action, const std::string& message, const std::any& dataObject);
  void onPictureLoaded(const std::any& dataObject);
  void onLoadProgress(const std::any& dataObject);
  void buildView();

  TaggedModelListener _modelListener;
  std::shared_ptr<vODataObject> _data;
  int _index = -1;
  bool _sleep = false;
  bool _isLoaded = false;
  bool _isSelected = false;
  std::shared_ptr<Quad> _page;
  std::shared_ptr<Image> _picture;
};

}  // namespace ossel

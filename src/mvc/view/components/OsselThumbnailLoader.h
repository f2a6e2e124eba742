#pragma once

#include <any>
#include <memory>
#include <string>

#include "mvc/view/Component.h"
#include "mvc/view/components/TaggedModelListener.h"

namespace ossel {

class Image;
class PixieComponentOssel;
class Quad;
class vODataObject;

// One thumbnail of a photo group. It takes the thumbnail pixels that the model
// carries under its own tag (uniqueId) and follows updates of its group's record.
// Asleep, it is off the model signal, so nothing reaches it.
class OsselThumbnailLoader : public Component {
 public:
  explicit OsselThumbnailLoader(std::shared_ptr<IModel> model);
  ~OsselThumbnailLoader() override;

  // Joins the model signal and builds the frame, the picture and the controller.
  void initialize() override;
  // Index -1 and flags cleared; the record and the picture stay.
  void reset() override;
  // Detaches the controller's touch handler before the view goes back to its pool.
  void destroy() override;

  [[nodiscard]] bool sleep() const { return _sleep; }
  void setSleep(bool sleep);

  // The photo group that shows the thumbnail; a plain back pointer, null while pooled.
  [[nodiscard]] PixieComponentOssel* pix() const { return _pix; }
  void setPix(PixieComponentOssel* pix) { _pix = pix; }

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
  [[nodiscard]] const std::shared_ptr<Image>& picture() const { return _picture; }

 private:
  void listenToModel(bool listen);
  void onModelAction(const std::string& action, const std::string& message, const std::any& dataObject);
  void onPixelsLoaded(const std::any& dataObject);
  void onRecordUpdate(const std::any& dataObject);
  void buildView();

  TaggedModelListener _modelListener;
  PixieComponentOssel* _pix = nullptr;
  std::shared_ptr<vODataObject> _data;
  int _index = -1;
  bool _sleep = false;
  bool _isLoaded = false;
  bool _isSelected = false;
  std::shared_ptr<Quad> _frame;
  std::shared_ptr<Image> _picture;
};

}  // namespace ossel

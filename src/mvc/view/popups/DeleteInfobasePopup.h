#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mvc/view/popups/DiririzPopup.h"

namespace ossel {

class DataQueryReply;

// The dialog behind the Settings rows under "Delete": it asks, runs one bulk delete
// of its type on the worker and closes with a fade; where the slices changed, the
// model's slice list and the wheel follow. A failed delete shows the failure picture.
class DeleteInfobasePopup : public DiririzPopup {
 public:
  // One kind of bulk delete: its dialog type, the worker action, and the question
  // (message text and the picture that carries it).
  struct Kind {
    int type;
    const char* action;
    const char* message;
    const char* picture;
  };
  // The kind of a dialog type; null for a type the dialog does not act on.
  [[nodiscard]] static const Kind* kindOf(int type);

  explicit DeleteInfobasePopup(std::shared_ptr<IModel> model);

  void initialize() override;
  // The confirm button back, the send button hidden, then the entrance.
  void onShow() override;
  // Runs the bulk delete of the dialog's type.
  void onButtonConfirm() override;
  // A fade of 0.25 s.
  void onHide() override;
  void onHideComplete(Event* event = nullptr) override { DiririzPopup::onHideComplete(event); }
  void forceClose() override { DiririzPopup::forceClose(); }

 private:
  void onAnswer(int type, std::uint64_t showing, const DataQueryReply& reply);
};

}  // namespace ossel

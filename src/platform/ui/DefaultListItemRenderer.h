#pragma once

#include <memory>

#include "platform/display/TextFormat.h"
#include "platform/ui/ListItemRenderer.h"

namespace ossel {

class Quad;
class TextField;

// A plain row: a background of the list's width and a one-line label. The label is
// the item's "label" member, or the item itself when it is a text.
class DefaultListItemRenderer : public ListItemRenderer {
 public:
  DefaultListItemRenderer(double width, double height, TextFormat format = {});

  [[nodiscard]] std::string label() const;

 protected:
  void commitData() override;
  void commitSelection() override;

 private:
  std::shared_ptr<Quad> _background;
  std::shared_ptr<TextField> _label;
};

}  // namespace ossel

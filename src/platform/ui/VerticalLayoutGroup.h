#pragma once

#include "platform/ui/LayoutGroup.h"

namespace ossel {

// Children one under another, from the top padding down, `gap` apart.
class VerticalLayoutGroup : public LayoutGroup {
 protected:
  void arrange(const std::vector<DisplayObject*>& children) override;
};

}  // namespace ossel

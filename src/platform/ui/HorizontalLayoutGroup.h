#pragma once

#include "platform/ui/LayoutGroup.h"

namespace ossel {

// Children side by side, from the left padding rightwards, `gap` apart.
class HorizontalLayoutGroup : public LayoutGroup {
 protected:
  void arrange(const std::vector<DisplayObject*>& children) override;
};

}  // namespace ossel

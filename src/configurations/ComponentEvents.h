#pragma once

namespace ossel {

// The local events a view dispatches to its display parent. "componentSaved" also
// travels as a model action from the tray controller to every tray, and
// "subTraysGone" (data: the parent tray's id) from a sub-layer whose last tray went.
struct ComponentEvents {
  static constexpr const char* COMPONENT_DELETE = "componentDelete";
  static constexpr const char* COMPONENT_VERTICAL_CHANGE = "componentVerticalChange";
  static constexpr const char* COMPONENT_SAVED = "componentSaved";
  static constexpr const char* COMPONENT_SUBTRAYS_GONE = "subTraysGone";
  static constexpr const char* COMPONENT_SAVED_PRICE = "componentSavedPrice";
  static constexpr const char* COMPONENT_SNIP_SELECTION = "snipSelection";
  static constexpr const char* COMPONENT_SELECTED = "selected";
  static constexpr const char* COMPONENT_IMAGE_LOADED = "imageLoaded";
  static constexpr const char* COMPONENT_IMAGE_LOAD_ERROR = "imageLoadedError";
  static constexpr const char* LAYER_VERTICAL_CHANGE = "layerVerticalChange";
};

}  // namespace ossel

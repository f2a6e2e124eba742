#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mvc/view/Component.h"
#include "platform/FileSystem.h"
#include "platform/Value.h"
#include "platform/display/Rectangle.h"

namespace ossel {

class List;

// The import screen's file navigator: a scrolling list of the current folder's
// sub-folders and Infobase files (names holding ".xml"), folders first. Rows move
// through the folders (a swipe left goes up, a tap goes in) and choosing a file sends
// "xmlSelected" with its native path. It starts in the Infobase folder
// "ossel/ossel_data" of the storage directory and can climb the whole file system.
//
// Listings complete later; a listing is shown only while its folder is still the
// current folder. A folder that cannot be listed leaves the list where it is: the
// current folder goes back to the folder the list shows.
class ImportInfobaseNavigationComponent : public Component {
 public:
  using Path = std::filesystem::path;

  static constexpr const char* XML_SELECTED = "xmlSelected";
  // Sent whenever the list shows a new listing, with the folder's native path.
  static constexpr const char* FOLDER_SHOWN = "folderShown";
  static constexpr const char* LEFT = "left";
  static constexpr const char* RIGHT = "right";
  static constexpr const char* XML_MARK = ".xml";
  // From the storage directory itself, the right arrow goes only into this folder.
  static constexpr const char* INFOBASE_FOLDER_NAME = "ossel_data";
  // The application's own folders, never listed.
  static constexpr std::array<const char*, 3> HIDDEN_NAMES{"images", "#SharedObjects", "jot_textures"};

  // The list's area on the parent; without a positive size the list takes 90 % of
  // the stage, centred.
  ImportInfobaseNavigationComponent(double x, double y, double width, double height);
  ~ImportInfobaseNavigationComponent() override;

  // The folder shown first; set it before initialize().
  void startingDirectory(const Path& folder);
  // Builds the list over the area and lists the current folder.
  void initialize() override;
  // "left": the parent folder (none above a root); "right": the first sub-folder.
  void navigate(const std::string& direction);
  // Back to the Infobase folder, listed anew. The previous folder stays.
  void reset() override;

  [[nodiscard]] static Path infobaseFolder();
  // The rows for a folder's entries: hidden and dotted names left out, folders, then
  // the files whose names hold ".xml"; the placeholder alone when nothing remains.
  [[nodiscard]] static std::vector<Value> rowsFor(const std::vector<FileSystem::FolderEntry>& entries);

  [[nodiscard]] const Path& currentFolder() const { return _current; }
  [[nodiscard]] const std::optional<Path>& previousFolder() const { return _previous; }
  // The folder whose rows the list shows; none before the first listing.
  [[nodiscard]] const std::optional<Path>& shownFolder() const { return _shown; }
  [[nodiscard]] const Rectangle& area() const { return _area; }
  [[nodiscard]] const std::shared_ptr<List>& list() const { return _list; }

 private:
  void listCurrentFolder();
  void showListing(const Path& folder, const FileSystem::FolderListing& listing);
  void onRowMove(const Value& data, bool up);
  [[nodiscard]] bool isStorageDirectory(const Path& folder) const;
  [[nodiscard]] std::shared_ptr<DisplayObject> makeScrollThumb() const;

  Rectangle _area;
  Path _current;
  std::optional<Path> _previous;
  std::optional<Path> _shown;
  std::shared_ptr<List> _list;
};

}  // namespace ossel

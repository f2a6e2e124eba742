/*
 * Browses folders in a scrolling list, where swiping a row moves up or down the tree or selects a
 * file. Every move first changes _current and then asks for a listing, which arrives later through
 * a callback and is shown only if _current is still that folder. _shown remembers the last folder
 * listed successfully, to fall back on when a listing fails, and _previous the folder a row move
 * started from, to return to from a stopper row.
 */
#include "mvc/view/components/ImportInfobaseNavigationComponent.h"

#include <algorithm>
#include <system_error>

#include "configurations/Config.h"
#include "configurations/OsselConfig.h"
#include "mvc/view/components/ImportInfobaseNavigationEntry.h"
#include "mvc/view/components/ImportInfobaseNavigationRenderer.h"
#include "platform/StorageDirectory.h"
#include "platform/display/Quad.h"
#include "platform/ui/List.h"
#include "utils/DebugLog.h"

namespace ossel {

namespace {

constexpr double DEFAULT_SHARE = 0.9;
constexpr double THUMB_WIDTH = 10;
constexpr double THUMB_SHARE = 0.4;  // of the list's height
constexpr std::uint32_t THUMB_COLOR = 0x00468C;
constexpr double THUMB_ALPHA = 0.3;

bool isHidden(const std::string& name) {
  if (name.empty() || name.front() == '.') return true;  // the desktop's hidden entries
  const auto& hidden = ImportInfobaseNavigationComponent::HIDDEN_NAMES;
  return std::any_of(hidden.begin(), hidden.end(), [&name](const char* entry) { return name == entry; });
}

ImportInfobaseNavigationEntry entryOf(const FileSystem::FolderEntry& entry) {
  return {entry.isDirectory, FileSystem::pathToUrl(entry.path), entry.path.filename().string(), false};
}

// Resolves links and dots so that two spellings of one folder compare equal; a path that cannot be
// resolved is tidied by its text alone.
std::filesystem::path comparable(const std::filesystem::path& path) {
  std::error_code error;
  auto canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

}  // namespace

// Unless both width and height are positive, x and y are ignored too and the list takes a centred
// 90 % of the app bounds: 1000 wide gives x = 50 and width 900.
ImportInfobaseNavigationComponent::ImportInfobaseNavigationComponent(double x, double y, double width, double height) {
  if (width > 0 && height > 0) {
    _area = {x, y, width, height};
  } else {
    const double stageWidth = Config::appBounds.width;
    const double stageHeight = Config::appBounds.height;
    _area = {stageWidth * (1 - DEFAULT_SHARE) / 2, stageHeight * (1 - DEFAULT_SHARE) / 2, stageWidth * DEFAULT_SHARE,
             stageHeight * DEFAULT_SHARE};
  }
  _current = infobaseFolder();
}

ImportInfobaseNavigationComponent::~ImportInfobaseNavigationComponent() = default;

ImportInfobaseNavigationComponent::Path ImportInfobaseNavigationComponent::infobaseFolder() {
  return StorageDirectory::root() / OsselConfig::XMLSOURCE_FOLDER;
}

// Sets the folder without listing it, so it belongs before initialize(), which makes the first
// listing.
void ImportInfobaseNavigationComponent::startingDirectory(const Path& folder) { _current = folder; }

void ImportInfobaseNavigationComponent::initialize() {
  if (_list) return;
  _list = std::make_shared<List>();
  _list->setName("navigatorList");
  _list->setPosition(_area.x, _area.y);
  _list->setSize(_area.width, _area.height);
  _list->setSelectable(false);
  // Always draggable, so a finger that moves up or down scrolls (or stretches) the
  // list and never counts as a tap on a row.
  _list->setVerticalScrollPolicy(ScrollPolicy::On);
  _list->setHorizontalScrollPolicy(ScrollPolicy::Off);
  // Copied into the factory, so that making a row needs no pointer back to this component.
  const double rowWidth = _area.width;
  _list->setItemRendererFactory([rowWidth] { return std::make_shared<ImportInfobaseNavigationRenderer>(rowWidth); });
  _list->setVerticalScrollBar(makeScrollThumb());
  addChild(_list);

  // Builds one listener per direction; stopping the event keeps a row's move from reaching the
  // containers above.
  const auto onMove = [this](bool up) {
    return [this, up](Event& event) {
      event.stopPropagation();
      onRowMove(event.data(), up);
    };
  };
  addEventListener(ImportInfobaseNavigationRenderer::MOVED_LEFT, onMove(true));
  addEventListener(ImportInfobaseNavigationRenderer::MOVED_RIGHT, onMove(false));
  listCurrentFolder();
}

std::shared_ptr<DisplayObject> ImportInfobaseNavigationComponent::makeScrollThumb() const {
  auto thumb = std::make_shared<Quad>(THUMB_WIDTH, THUMB_SHARE * _area.height, THUMB_COLOR);
  thumb->setName("navigatorScrollThumb");
  thumb->setAlpha(THUMB_ALPHA);
  return thumb;
}

void ImportInfobaseNavigationComponent::reset() {
  _current = infobaseFolder();
  listCurrentFolder();
}

// Left goes to the parent, or stays at a root; right enters the first subfolder in listing order.
// Any other direction does nothing. Unlike a row move, this leaves _previous as it was.
void ImportInfobaseNavigationComponent::navigate(const std::string& direction) {
  if (direction == LEFT) {
    if (const auto parent = FileSystem::parentFolder(_current)) _current = *parent;
  } else if (direction == RIGHT) {
    std::error_code error;
    if (!std::filesystem::is_directory(_current, error)) return;
    const bool atStorage = isStorageDirectory(_current);
    // A failed listing counts as empty, so _current stays where it is.
    for (const auto& entry : FileSystem::listEntries(_current).value_or(std::vector<FileSystem::FolderEntry>{})) {
      if (!entry.isDirectory) continue;
      // From the storage root the one way down is the infobase folder, whatever other folders
      // stand before it.
      if (atStorage && entry.path.filename() != INFOBASE_FOLDER_NAME) continue;
      _current = entry.path;
      break;
    }
  } else {
    return;
  }
  listCurrentFolder();
}

void ImportInfobaseNavigationComponent::onRowMove(const Value& data, bool up) {
  if (!data.is_object()) return;
  const auto entry = ImportInfobaseNavigationEntry::fromValue(data);
  // Handled before the url is read and before _previous is overwritten, since _previous is the way
  // back.
  if (entry.isStopper) {
    if (_previous) _current = *_previous;
    listCurrentFolder();
    return;
  }
  const auto path = FileSystem::urlToPath(entry.url);
  if (!path) return;
  _previous = _current;
  if (up) {
    // The row's own parent is the folder it is listed in, so going up takes two steps: from
    // /a/b/c.xml the holder is /a/b and the new folder /a.
    const auto holder = FileSystem::parentFolder(*path);
    const auto above = holder ? FileSystem::parentFolder(*holder) : std::nullopt;
    if (!above) return;  // at a root: nowhere to go
    _current = *above;
  } else if (entry.isDirectory) {
    _current = *path;
  } else {
    // Selecting a file leaves _current alone, so the listing below refreshes the same folder.
    dispatchEventWith(XML_SELECTED, false, path->string());
  }
  listCurrentFolder();
}

// The callback may come after the component has gone, so it holds a weak reference and locks it
// for the length of the call. This needs the component to be owned by a shared_ptr. The folder
// travels along so that showListing can tell which request is being answered.
void ImportInfobaseNavigationComponent::listCurrentFolder() {
  const Path folder = _current;
  const std::weak_ptr<DisplayObject> self = weak_from_this();
  FileSystem::listEntriesAsync(folder, [self, folder](FileSystem::FolderListing listing) {
    const auto living = self.lock();
    if (!living) return;
    static_cast<ImportInfobaseNavigationComponent&>(*living).showListing(folder, listing);
  });
}

void ImportInfobaseNavigationComponent::showListing(const Path& folder, const FileSystem::FolderListing& listing) {
  // When the user goes from A to B before A's listing arrives, A's rows are dropped here and B's
  // are awaited.
  if (folder != _current || !_list) return;  // the user has moved on
  if (!listing) {
    DebugLog::log("import navigator: the folder " + folder.string() + " cannot be listed");
    // The list still holds the rows of _shown, so setting _current back is enough to make both
    // agree again. If no folder has been shown yet, the list gets just the placeholder row.
    if (_shown) {
      _current = *_shown;
      return;
    }
    _list->setDataProvider(rowsFor({}));
    return;
  }
  _list->setDataProvider(rowsFor(*listing));
  _shown = folder;
  dispatchEventWith(FOLDER_SHOWN, false, folder.string());
}

// Puts folders before files, each group in the order it came. A file qualifies if its name
// contains the mark anywhere, not just at the end. The result is never empty: with nothing to
// list, the placeholder gives the user a row to swipe.
std::vector<Value> ImportInfobaseNavigationComponent::rowsFor(const std::vector<FileSystem::FolderEntry>& entries) {
  std::vector<Value> folders;
  std::vector<Value> files;
  for (const auto& entry : entries) {
    const std::string name = entry.path.filename().string();
    if (isHidden(name)) continue;
    if (entry.isDirectory) {
      folders.push_back(entryOf(entry).toValue());
    } else if (name.find(XML_MARK) != std::string::npos) {
      files.push_back(entryOf(entry).toValue());
    }
  }
  folders.insert(folders.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  if (folders.empty()) folders.push_back(ImportInfobaseNavigationEntry::placeholder().toValue());
  return folders;
}

// Both sides are normalised, as the root itself may be reached through a link.
bool ImportInfobaseNavigationComponent::isStorageDirectory(const Path& folder) const {
  return comparable(folder) == comparable(StorageDirectory::root());
}

}  // namespace ossel

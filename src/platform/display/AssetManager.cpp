/*
 * Turns files into named textures, data and sound paths. Files wait in _queue until loadQueue()
 * moves them to _loadingFiles; from there loadNext() takes one per timer turn and hands it to
 * loadFile(), which stores the result according to the file's extension. A texture name lives
 * either in _textures, held strongly, or in _undrawn with a weak entry in _inUse, and loading or
 * adding a texture uses forget() to keep the two apart. Objects and sounds sit in plain maps where
 * a later entry replaces an earlier one of the same name.
 */
#include "platform/display/AssetManager.h"

#include <algorithm>
#include <iterator>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTimer>

#include "platform/JsonText.h"

namespace ossel {

namespace {

std::string lower(std::string text) {
  // tolower needs a value in the unsigned char range; a plain char from a non-ASCII name could be
  // negative.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// rfind from position 0 can match only at the start, so "Help/" finds "Help/quick_help" and an
// empty prefix matches every name. The result keeps the map's sorted order, which
// getTextureNames() relies on.
template <typename Map>
std::vector<std::string> namesWithPrefix(const Map& map, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& [name, value] : map)
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  return names;
}

}  // namespace

// A scale of zero, a negative one or NaN fails the comparison and becomes 1.
AssetManager::AssetManager(double scaleFactor)
    : _scaleFactor(scaleFactor > 0 ? scaleFactor : 1), _context(std::make_unique<QObject>()) {}

// Deleting _context also drops a loadNext() turn that is still waiting, so the timer never calls
// into a destroyed manager.
AssetManager::~AssetManager() = default;

void AssetManager::enqueue(const std::string& folderOrFile, Origin origin) {
  const QFileInfo info(QString::fromStdString(folderOrFile));
  if (info.isDir()) {
    // The folder starts as its own root, so files directly in it get plain names.
    enqueueFolder(info.absoluteFilePath().toStdString(), info.absoluteFilePath().toStdString(), origin);
  } else if (info.isFile()) {
    enqueueFile(info.absoluteFilePath().toStdString(), info.completeBaseName().toStdString(), origin);
  }
}

void AssetManager::enqueueFolder(const std::string& root, const std::string& folder, Origin origin) {
  QDir dir(QString::fromStdString(folder));
  // Sorted by name, which fixes the load order: when two files yield the same name, the later one
  // that loads keeps it.
  const QFileInfoList entries =
      dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) {
      enqueueFolder(root, entry.absoluteFilePath().toStdString(), origin);
      continue;
    }
    const std::string base = entry.completeBaseName().toStdString();
    const QString parentPath = entry.absolutePath();
    // Only the nearest folder counts: under the root "assets", "textures/a.svg" becomes "a", and
    // "textures/Help/big/b.svg" becomes "big/b".
    const std::string parentName = QFileInfo(parentPath).fileName().toStdString();
    // Files in a subfolder are atlas entries "Folder/name".
    const bool inAtlas = parentPath.toStdString() != root && parentName != "textures";
    enqueueFile(entry.absoluteFilePath().toStdString(), inAtlas ? parentName + "/" + base : base, origin);
  }
}

void AssetManager::enqueueFile(const std::string& path, const std::string& name, Origin origin) {
  _queue.push_back(QueuedFile{path, name, origin});
}

// While a load runs, the new files join the end of its list and the new callbacks replace the old
// ones for the rest of it. An empty queue still schedules a turn, so completion is reported even
// when there is nothing to load.
void AssetManager::loadQueue(std::function<void(double)> onProgress, std::function<void(const std::string&)> onError,
                             std::function<void()> onComplete, std::function<void(const std::string&)> onSkipped) {
  _onProgress = std::move(onProgress);
  _onError = std::move(onError);
  _onComplete = std::move(onComplete);
  _onSkipped = std::move(onSkipped);
  _loadingFiles.insert(_loadingFiles.end(), _queue.begin(), _queue.end());
  _queue.clear();
  if (_loading) return;
  _loading = true;
  QTimer::singleShot(0, _context.get(), [this] { loadNext(); });
}

// Loads at most one file, then either schedules itself again or ends the load. With four files the
// progress runs 0.25, 0.5, 0.75 and finally 1.
void AssetManager::loadNext() {
  if (_loadIndex < _loadingFiles.size()) {
    const QueuedFile& file = _loadingFiles[_loadIndex];
    const std::string error = loadFile(file);
    const bool stored = file.origin == Origin::Stored;
    ++_loadIndex;
    const auto& report = stored ? _onSkipped : _onError;
    if (!error.empty() && report) report(error);
  }
  const double total = static_cast<double>(_loadingFiles.size());
  if (_loadIndex < _loadingFiles.size()) {
    if (_onProgress) _onProgress(static_cast<double>(_loadIndex) / total);
    QTimer::singleShot(0, _context.get(), [this] { loadNext(); });
    return;
  }
  // The state is reset and the callbacks are copied before the last calls, because either callback
  // may start a new load with loadQueue(), which replaces the members.
  _loadingFiles.clear();
  _loadIndex = 0;
  _loading = false;
  auto onProgress = _onProgress;
  auto onComplete = _onComplete;
  if (onProgress) onProgress(1.0);
  if (onComplete) onComplete();
}

std::string AssetManager::loadFile(const QueuedFile& file) {
  // Lower-cased so that "PNG" and "png" load alike. A file with an extension not handled below
  // returns no error and still counts in the progress.
  const std::string extension = lower(QFileInfo(QString::fromStdString(file.path)).suffix().toStdString());
  if (extension == "svg") {
    auto texture = Texture::fromSvg(file.path, _scaleFactor);
    if (!texture) return "could not read the picture " + file.path;
    // The loaded picture takes the name over from whatever held it before.
    _textures.erase(file.name);
    // Not disposed: whoever holds the earlier copy keeps it, while the next getTexture() makes a
    // copy of the new picture.
    forget(file.name, false);
    _undrawn[file.name] = std::move(texture);
    return {};
  }
  if (extension == "png" || extension == "jpg" || extension == "jpeg") {
    auto texture = Texture::fromPng(file.path, 1);
    // Returning before the maps are touched leaves the name with the texture it had.
    if (!texture) return "could not read the picture " + file.path;
    forget(file.name, false);
    _textures[file.name] = std::move(texture);
    return {};
  }
  if (extension == "json") {
    QFile input(QString::fromStdString(file.path));
    if (!input.open(QIODevice::ReadOnly)) return "could not open " + file.path;
    const QByteArray bytes = input.readAll();
    auto value = JsonText::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                 file.path);
    if (!value) return "not valid JSON: " + file.path;
    // The folder plays no part in this name, unlike a texture's: "Help/data.json" is stored as
    // "data".
    _objects[QFileInfo(QString::fromStdString(file.path)).completeBaseName().toStdString()] = std::move(*value);
    return {};
  }
  if (extension == "mp3" || extension == "wav" || extension == "ogg") {
    // The file is not opened here, so the load does not report a damaged sound.
    _sounds[QFileInfo(QString::fromStdString(file.path)).completeBaseName().toStdString()] = file.path;
    return {};
  }
  return {};  // other files are not assets
}

std::shared_ptr<Texture> AssetManager::getTexture(const std::string& name) const {
  if (const auto held = _textures.find(name); held != _textures.end()) return held->second;
  const auto undrawn = _undrawn.find(name);
  if (undrawn == _undrawn.end()) return nullptr;
  // The store keeps just a weak reference, so callers share one copy while any of them holds it.
  // Once the last lets go, lock() yields null and the next call makes a fresh copy.
  std::weak_ptr<Texture>& inUse = _inUse[name];
  if (auto texture = inUse.lock()) return texture;
  auto texture = undrawn->second->undrawnCopy();
  inUse = texture;
  return texture;
}

std::vector<std::string> AssetManager::getTextureNames(const std::string& prefix) const {
  std::vector<std::string> names = namesWithPrefix(_textures, prefix);
  const std::vector<std::string> svgNames = namesWithPrefix(_undrawn, prefix);
  std::vector<std::string> all;
  // merge needs both lists sorted, which the maps provide; a name is in only one of the maps, so
  // none appears twice.
  std::merge(names.begin(), names.end(), svgNames.begin(), svgNames.end(), std::back_inserter(all));
  return all;
}

void AssetManager::addTexture(const std::string& name, std::shared_ptr<Texture> texture) {
  if (!texture) return;
  const auto found = _textures.find(name);
  // Adding the very texture already stored must not dispose it.
  if (found != _textures.end() && found->second != texture) found->second->dispose();
  if (found == _textures.end()) forget(name, true);
  _textures[name] = std::move(texture);
}

void AssetManager::removeTexture(const std::string& name, bool dispose) {
  const auto found = _textures.find(name);
  // The name may still belong to an SVG texture; for an unknown name forget() changes nothing.
  if (found == _textures.end()) {
    forget(name, dispose);
    return;
  }
  if (dispose) found->second->dispose();
  _textures.erase(found);
}

void AssetManager::forget(const std::string& name, bool dispose) {
  _undrawn.erase(name);
  const auto inUse = _inUse.find(name);
  if (inUse == _inUse.end()) return;
  // lock() yields null when nobody holds the copy any more, and then there is nothing to dispose.
  if (const auto texture = inUse->second.lock(); texture && dispose) texture->dispose();
  _inUse.erase(inUse);
}

// The pointer leads into the map: it stays valid while other names come and go, shows the new
// value after a replacement, and dangles once the name is removed or the store purged.
const Value* AssetManager::getObject(const std::string& name) const {
  const auto found = _objects.find(name);
  return found != _objects.end() ? &found->second : nullptr;
}

std::vector<std::string> AssetManager::getObjectNames(const std::string& prefix) const {
  return namesWithPrefix(_objects, prefix);
}

void AssetManager::addObject(const std::string& name, Value value) { _objects[name] = std::move(value); }
void AssetManager::removeObject(const std::string& name) { _objects.erase(name); }

std::string AssetManager::getSoundPath(const std::string& name) const {
  const auto found = _sounds.find(name);
  return found != _sounds.end() ? found->second : std::string();
}

std::vector<std::string> AssetManager::getSoundNames(const std::string& prefix) const {
  return namesWithPrefix(_sounds, prefix);
}

void AssetManager::addSound(const std::string& name, const std::string& path) { _sounds[name] = path; }

// SVG copies in use are disposed although others still hold them, while the undrawn originals are
// simply released.
void AssetManager::purge() {
  for (auto& [name, texture] : _textures) texture->dispose();
  _textures.clear();
  for (auto& [name, inUse] : _inUse)
    if (const auto texture = inUse.lock()) texture->dispose();
  _inUse.clear();
  _undrawn.clear();
  _objects.clear();
  _sounds.clear();
  _queue.clear();
}

}  // namespace ossel

/*
 * Maps the names used by text formats to font families loaded into Qt, and builds fonts from them.
 * The default faces are looked up in a list of folders when a font is first requested, unless that
 * was done explicitly before. An unknown name falls back to the regular face, and without that to
 * Qt's default family.
 */
#include "platform/display/FontRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace ossel {

namespace {

constexpr const char* kSystemFonts = "/usr/share/fonts/truetype/open-sans";
constexpr const char* kRegularFile = "OpenSans-Regular.ttf";
constexpr const char* kSemiboldFile = "OpenSans-Semibold.ttf";

std::string firstExisting(const std::vector<std::string>& folders, const std::string& file) {
  for (const auto& folder : folders) {
    const std::string path = folder + "/" + file;
    if (QFile::exists(QString::fromStdString(path))) return path;
  }
  return {};
}

}  // namespace

FontRegistry& FontRegistry::instance() {
  static FontRegistry registry;
  return registry;
}

bool FontRegistry::registerFont(const std::string& name, const std::string& path, int weight) {
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
  if (id < 0) return false;
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) return false;
  // Qt finds a font by its family name rather than its file, so the family is what is kept.
  // Registering a name again replaces its face.
  _faces[name] = Face{families.front().toStdString(), weight};
  return true;
}

bool FontRegistry::registerDefaultFonts(const std::string& fontsFolder) {
  // Set before the search, so a failed attempt is not repeated by each later font() call.
  _defaultsTried = true;
  std::vector<std::string> folders;
  if (!fontsFolder.empty()) folders.push_back(fontsFolder);
  // The program's folder is only known once an application object exists.
  if (QCoreApplication::instance() != nullptr) {
    const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
    folders.push_back(appDir + "/assets/fonts");
    folders.push_back(appDir + "/../assets/fonts");
  }
  folders.emplace_back(kSystemFonts);
  // The first folder holding a file wins, and each file is searched for separately, so the two
  // faces may come from different folders.
  const std::string regular = firstExisting(folders, kRegularFile);
  const std::string semibold = firstExisting(folders, kSemiboldFile);
  bool ok = !regular.empty() && registerFont(REGULAR, regular, QFont::Normal);
  // `ok` stands last so that the semibold face is registered even when the regular one failed; the
  // result is true only if both succeeded.
  ok = !semibold.empty() && registerFont(SEMIBOLD, semibold, QFont::DemiBold) && ok;
  return ok;
}

bool FontRegistry::isRegistered(const std::string& name) const { return _faces.find(name) != _faces.end(); }

QFont FontRegistry::font(const std::string& name, double pixelSize, bool bold) {
  if (!_defaultsTried) registerDefaultFonts();
  auto found = _faces.find(name);
  if (found == _faces.end()) found = _faces.find(REGULAR);
  QFont font;
  if (found != _faces.end()) {
    font.setFamily(QString::fromStdString(found->second.family));
    font.setWeight(static_cast<QFont::Weight>(found->second.weight));
  }
  if (bold) font.setWeight(QFont::Bold);
  // Rounds to the nearest pixel, with a minimum of 1 because Qt rejects a size of zero: 12.5 gives
  // 13 and 0.3 gives 1.
  font.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace ossel

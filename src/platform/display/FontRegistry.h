#pragma once

#include <map>
#include <string>

class QFont;

namespace ossel {

// Embedded faces registered under the names the text formats use:
// "myradpro_regular" and "myradpro_semibold" (the Open Sans cuts shipped in
// assets/fonts, or the system copies when the assets lack them).
class FontRegistry {
 public:
  static constexpr const char* REGULAR = "myradpro_regular";
  static constexpr const char* SEMIBOLD = "myradpro_semibold";

  static FontRegistry& instance();

  // Registers a font file under `name`; false when the file cannot be loaded.
  bool registerFont(const std::string& name, const std::string& path, int weight = 400);
  // Registers the two faces from `fontsFolder` (empty: next to the program, then the system).
  bool registerDefaultFonts(const std::string& fontsFolder = {});
  [[nodiscard]] bool isRegistered(const std::string& name) const;
  // The face at a pixel size; an unknown name gives the regular face. Registers the
  // defaults on first use.
  [[nodiscard]] QFont font(const std::string& name, double pixelSize, bool bold = false);

 private:
  struct Face {
    std::string family;
    int weight;
  };
  FontRegistry() = default;

  std::map<std::string, Face> _faces;
  bool _defaultsTried = false;
};

}  // namespace ossel

#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ossel {

// How an Infobase import ended. The worker sends the code, the message and the
// pictures that could not be restored after the reply's domain list (or null); the
// import screen picks the picture it shows by the code, and the message says the same
// in plain words.
struct ImportOutcome {
  static constexpr const char* IMPORTED = "imported";
  // The tree is imported; no companion of this export was found, so its photo
  // groups came without their pictures.
  static constexpr const char* IMPORTED_WITHOUT_PICTURES = "importedWithoutPictures";
  // The tree is imported; none of the pictures its photo groups list could be
  // restored (the message names them).
  static constexpr const char* IMPORTED_PICTURES_LOST = "importedPicturesLost";
  // The tree is imported; some of its pictures could not be restored (the message
  // names them), the others are back with their thumbnails.
  static constexpr const char* IMPORTED_SOME_PICTURES_LOST = "importedSomePicturesLost";
  static constexpr const char* BUSY = "importBusy";
  static constexpr const char* UNREADABLE = "fileUnreadable";
  static constexpr const char* TOO_LARGE = "fileTooLarge";
  static constexpr const char* NOT_INFOBASE = "notInfobase";
  static constexpr const char* OTHER_INSTALLATION = "otherInstallation";
  static constexpr const char* NOTHING_TO_IMPORT = "nothingToImport";
  static constexpr const char* STORE_FAILED = "storeFailed";

  bool success = false;
  std::string code;
  std::string message;
  // The pictures that could not be restored, by file name.
  std::vector<std::string> pictures;

  static ImportOutcome succeeded(std::string code, std::string message = "", std::vector<std::string> pictures = {}) {
    return {true, std::move(code), std::move(message), std::move(pictures)};
  }
  static ImportOutcome failed(std::string code, std::string message) {
    return {false, std::move(code), std::move(message), {}};
  }
};

}  // namespace ossel

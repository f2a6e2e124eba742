#pragma once

namespace ossel {

class IModel;

// The one rule for telling the user why a picture button added no picture, shared by
// the add bar and the photo viewer: one message picture per reason, in plain words.
class PictureRequestMessage {
 public:
  enum class Reason {
    Failed,           // the picker or the capture screen failed; trying again may work
    NoPictureAccess,  // the gallery permission is refused
    NoCamera,         // the device has no camera
    NoCameraAccess,   // the camera permission is refused
  };

  static constexpr const char* PICTURE_FAILED_TEXTURE = "Messages/message_picture_failed";
  static constexpr const char* PICTURE_FAILED_MESSAGE = "Sorry, no picture could be added.\nPlease try again.";
  static constexpr const char* NO_PICTURE_ACCESS_TEXTURE = "Messages/message_no_picture_access";
  static constexpr const char* NO_PICTURE_ACCESS_MESSAGE =
      "Ossel may not open your pictures.\nPlease allow it in your device's settings.";
  static constexpr const char* NO_CAMERA_TEXTURE = "Messages/message_no_camera";
  static constexpr const char* NO_CAMERA_MESSAGE =
      "No camera was found on this device.\nYou can add a picture from your gallery instead.";
  static constexpr const char* NO_CAMERA_ACCESS_TEXTURE = "Messages/message_no_camera_access";
  static constexpr const char* NO_CAMERA_ACCESS_MESSAGE =
      "Ossel may not use your camera.\nPlease allow it in your device's settings.";

  static void show(IModel& model, Reason reason);
};

}  // namespace ossel

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mvc/controller/BaseComponentController.h"

namespace ossel {

// The router of the Settings rows: the trays and snippets of the Settings domain that
// the first run seeded. A tapped row is known by its record id, which stays when the
// user renames the row, and by its type; its name does not decide, so a renamed row
// keeps working and a row the user made, whatever its name, opens nothing. One
// instance without a view; the root application gives it the model at start-up.
class SettingsSingleController : public BaseComponentController {
 public:
  // What a seeded row does.
  enum class Action {
    None,
    EmailInfobase,
    ExportInfobase,
    ImportInfobase,
    RestoreInfobase,
    ShowAbout,
    FeedbackMail,
    DeleteSlices,
    DeleteTabs,
    DeleteSubTabs,
    DeleteSnippets,
    DeleteJots,
    DeletePixies,
    DeleteEverything,
    SoundSearch,
    SoundRurarud,
    SoundClicks,
    Notifications,
    Tutorial,
  };
  // The message picture that says no mail can be sent from this device.
  static constexpr const char* PICTURE_NO_MAIL = "Messages/message_no_mail";
  static constexpr const char* TEXT_NO_MAIL = "No mail program was found\non this device.";

  static SettingsSingleController& getInstance();

  // A tap on a Settings row: its record id, name and type id (0 tray, 2 snippet),
  // and `flag`, the row's state after the tap (true when now selected or on). The
  // seeded row of that id and type acts; any other row does nothing.
  void executeWithParams(std::int32_t id, const std::string& name, std::int32_t typeId, bool flag);
  // The action of the seeded row with that id and type; None for every other row.
  [[nodiscard]] static Action actionOf(std::int32_t id, std::int32_t typeId);
  // Whether the setting that the seeded switch row of that id and type switches is
  // on now; nullopt for every other row. A switch shows this, never a stored state
  // of its own, which a restore or an import may have set otherwise.
  [[nodiscard]] static std::optional<bool> switchedSetting(std::int32_t id, std::int32_t typeId);

  // It has no view, record or state of its own.
  [[nodiscard]] bool isActive() const override { return false; }
  [[nodiscard]] bool sleep() const override { return false; }
  void setSleep(bool /*sleep*/) override {}
  [[nodiscard]] std::shared_ptr<vODataObject> data() const override { return nullptr; }
  void setData(std::shared_ptr<vODataObject> /*data*/) override {}
  [[nodiscard]] Component* view() const override { return nullptr; }
  void setView(Component* /*view*/) override {}

 private:
  SettingsSingleController() : BaseComponentController(nullptr) {}

  void run(Action action, bool flag);
  void requestPopup(const std::string& popupName, int type, const char* textureName = nullptr,
                    std::optional<bool> directEmail = std::nullopt) const;
  void requestDelete(Action action) const;
  void sendFeedback() const;
  void switchSound(Action action, bool on) const;
  void switchTutorials(bool on) const;
};

}  // namespace ossel

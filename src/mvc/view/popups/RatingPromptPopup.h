#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mvc/view/popups/Popup.h"
#include "platform/RatingPrompt.h"

namespace ossel {

class Button;
class TextField;

// The desktop's rating prompt: a card with the mascot under five stars, the title and
// the message it is given, and three buttons ("Rate it Now", "Not now", "Don't ask
// again" as given). A tap on a button answers once and closes the card. The back key
// closes it without an answer. The popup manager builds it once and shows it on
// request.
class RatingPromptPopup : public Popup {
 public:
  using Answer = std::function<void()>;

  static constexpr const char* CARD = "rating_prompt";
  static constexpr const char* SKIN_RATE = "rating_button_rate";
  static constexpr const char* SKIN_LATER = "rating_button_later";
  static constexpr const char* SKIN_NEVER = "rating_button_never";
  static constexpr const char* DOWN_SUFFIX = "_down";
  static constexpr double DIM_ALPHA = 0.55;

  explicit RatingPromptPopup(std::shared_ptr<IModel> model);

  void initialize() override;
  // The texts of the next showing and the answers its buttons give.
  void prepare(const RatingPromptTexts& texts, Answer rate, Answer later, Answer never);
  void onShow() override;
  void onHide() override;
  void forceClose() override;

  [[nodiscard]] const std::shared_ptr<Button>& rateBtn() const { return _rate; }
  [[nodiscard]] const std::shared_ptr<Button>& laterBtn() const { return _later; }
  [[nodiscard]] const std::shared_ptr<Button>& neverBtn() const { return _never; }
  [[nodiscard]] const std::shared_ptr<TextField>& titleField() const { return _title; }
  [[nodiscard]] const std::shared_ptr<TextField>& messageField() const { return _message; }

 private:
  [[nodiscard]] std::shared_ptr<Button> makeButton(const std::string& skin, std::uint32_t labelColor, double centreY);
  void choose(const Answer& answer);

  std::shared_ptr<Sprite> _card;
  double _cardWidth = 0;
  std::shared_ptr<TextField> _title;
  std::shared_ptr<TextField> _message;
  std::shared_ptr<Button> _rate;
  std::shared_ptr<Button> _later;
  std::shared_ptr<Button> _never;
  Answer _onRate;
  Answer _onLater;
  Answer _onNever;
  bool _answered = false;
};

}  // namespace ossel

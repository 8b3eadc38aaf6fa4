#pragma once
// The rating pop-up: the star pressed lights that many stars; four or five lead to the store
// page, one to three to a feedback e-mail.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

class RateUsScript : public eng::Behaviour<RateUsScript> {
 public:
  // From this star index on (four stars and more) the rating counts as good.
  static constexpr int kFirstGoodStar = 3;

  std::vector<eng::ObjectRef> GoldenStars;
  eng::ObjectRef GoodText;
  eng::ObjectRef BadText;
  eng::ObjectRef GoodRatingButton;
  eng::ObjectRef BadRatingButtons;
  eng::Ref<eng::Button> Yes;
  eng::Ref<eng::Button> Rateus;

  static void describe(eng::ClassBuilder<RateUsScript>& c);

  // `StarCount` is the zero-based index of the star pressed.
  void ShowStars(int StarCount);
  void RateUs();
  void SendEmail();

  // Form escaping of the UTF-8 text with every "+" then written "%20", so that a space reads as
  // a space in any mail program.
  static std::string MyEscapeURL(std::string_view url);
};

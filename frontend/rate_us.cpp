/*
 * Turns the star pressed into lit stars and one of two replies, good or bad, each with its own
 * text and buttons. ShowStars() can be called again and again, as each call sets the whole pop-up
 * anew; RateUs() and SendEmail() then hand a link to the device.
 */
#include "frontend/rate_us.h"

#include <algorithm>

#include "frontend/device_links.h"
#include "frontend/operation_names.h"
#include "frontend/screen_kit.h"
#include "platform/base/log.h"
#include "platform/services/device.h"

void RateUsScript::describe(eng::ClassBuilder<RateUsScript>& c) {
  c.op(ops::ShowStars, &RateUsScript::ShowStars);
  c.op(ops::RateUs, &RateUsScript::RateUs);
  c.op(ops::SendEmail, &RateUsScript::SendEmail);
}

// With five stars, index 3 gives last = min(3, 4) = 3, so stars 0 to 3 light and the rating is
// good; index 2 lights three and is bad. An empty list gives last = -1 and lights none.
void RateUsScript::ShowStars(int StarCount) {
  eng::log::info(std::to_string(GoldenStars.size()));
  // All stars go dark first, so that a lower rating after a higher one leaves no extra star lit.
  for (const auto& star : GoldenStars) screen::show(star, false);
  // A star index beyond the stars there are lights them all.
  const int last = std::min(StarCount, static_cast<int>(GoldenStars.size()) - 1);
  for (int i = 0; i <= last; ++i) screen::show(GoldenStars[static_cast<std::size_t>(i)], true);

  const bool good = StarCount >= kFirstGoodStar;
  screen::show(BadText, !good);
  screen::show(GoodText, good);
  screen::show(GoodRatingButton, good);
  screen::show(BadRatingButtons, !good);
  if (eng::Button* b = (good ? Rateus : Yes).get()) b->interactable = true;
}

void RateUsScript::RateUs() { links::open(engine(), links::storePage()); }

void RateUsScript::SendEmail() {
  // A missing product name becomes an empty text, so no null pointer goes into the mail link.
  const char* product = eng::Device::productName();
  links::open(engine(), links::feedbackMail(product ? product : ""));
}

std::string RateUsScript::MyEscapeURL(std::string_view url) {
  std::string escaped = eng::Device::escapeUrl(url);
  std::string out;
  out.reserve(escaped.size());
  // Form escaping writes a real plus as "%2B", so a "+" found here stands for a space: "a b+c"
  // becomes "a+b%2Bc" and then "a%20b%2Bc".
  for (char c : escaped) {
    if (c == '+') out += "%20";
    else out += c;
  }
  return out;
}

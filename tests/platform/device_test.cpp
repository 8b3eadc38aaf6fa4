#include "platform/services/device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_config.h"
#include "platform/base/log.h"

namespace eng {
namespace {

TEST(DeviceEscapeUrl, FormEncodesUtf8Bytes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"Breachline", "Breachline"},
      {"AZaz09-_.*", "AZaz09-_.*"},
      {"two words", "two+words"},
      {"a&b", "a%26b"},
      {"why?", "why%3F"},
      {"#1", "%231"},
      {"1+1", "1%2B1"},
      {"a/b", "a%2Fb"},
      {"~x", "%7Ex"},
      {"100%", "100%25"},
      {"é", "%C3%A9"},
      {"日", "%E6%97%A5"},
      {"\n\x7f", "%0A%7F"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Device::escapeUrl(c.in), c.out);
  }
}

TEST(DeviceOpenUrl, OpensOnlyWebAndMailLinks) {
  const struct {
    std::string url;
    bool opens;
  } cases[] = {
      {"http://example.com", true},
      {"https://example.com/path?q=1#top", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"HtTp://example.com", true},
      {"mailto:support@breachline.example?subject=Hello%20there", true},
      {"MAILTO:a@b.c", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"data:text/html,hi", false},
      {"httpx://example.com", false},
      {"http:example.com", false},
      {"https://", false},
      {"http:///etc/passwd", false},
      {"mailto:", false},
      {"; rm -rf ~", false},
      {"", false},
      {"//example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\nInjected: header", false},
      {"https://example.com\t", false},
      {std::string("https://example.com\0.evil", 25), false},
  };
  log::setEcho(false);
  Device device;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    LogCapture logs;
    EXPECT_EQ(device.openUrl(c.url), c.opens);
    EXPECT_EQ(logs.count(LogLevel::Warning), c.opens ? 0u : 1u);
    if (c.opens) expected.push_back(c.url);
  }
  log::setEcho(true);
  EXPECT_EQ(device.openedUrls(), expected);
}

TEST(DeviceOpenUrl, LauncherGetsOnlyCheckedLinksAndItsFailureCounts) {
  log::setEcho(false);
  Device device;
  std::vector<std::string> launched;
  bool succeed = true;
  device.setLauncher([&](const std::string& url) {
    launched.push_back(url);
    return succeed;
  });
  EXPECT_TRUE(device.openUrl("https://store.example/apps/"));
  EXPECT_FALSE(device.openUrl("file:///etc/passwd"));
  succeed = false;
  EXPECT_FALSE(device.openUrl("https://breachline.example/privacy"));
  EXPECT_EQ(launched, (std::vector<std::string>{"https://store.example/apps/", "https://breachline.example/privacy"}));
  EXPECT_EQ(device.openedUrls(), std::vector<std::string>{"https://store.example/apps/"});

  // The desktop launcher checks on its own too, so a direct call cannot start anything odd.
  EXPECT_FALSE(Device::launchWithXdgOpen("file:///etc/passwd"));
  EXPECT_FALSE(Device::launchWithXdgOpen("--help"));
  log::setEcho(true);
}

TEST(DeviceServices, HeadlessRecordsVibrationAndQuitAndReportsTheProduct) {
  Device device;
  EXPECT_EQ(device.vibrationCount(), 0);
  device.vibrate();
  device.vibrate();
  EXPECT_EQ(device.vibrationCount(), 2);
  EXPECT_FALSE(device.quitRequested());
  device.quit();
  EXPECT_TRUE(device.quitRequested());
  EXPECT_STREQ(Device::productName(), build::kProductName);
  EXPECT_STREQ(Device::applicationId(), build::kApplicationId);
  EXPECT_STREQ(Device::version(), build::kVersion);
}

}  // namespace
}  // namespace eng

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

// Links that look like one thing and lead to another, carry more than they show, or are not
// well-formed; and the well-formed ones close to them that must still open.
TEST(DeviceOpenUrl, RefusesLinksThatMisleadOrCarryMoreThanTheyShow) {
  const struct {
    std::string url;
    bool opens;
  } cases[] = {
      // the host a browser would really go to is not the one shown
      {"http://evil.com\\@good.com", false},
      {"https://good.com\\.evil.com/", false},
      {"https://user:pass@good.com/", false},
      {"https://good.com@evil.com/", false},
      {"https://@good.com/", false},
      // bidirectional formatting and invisible characters
      {"https://example.com/\xE2\x80\xAEgpj.exe", false},       // right-to-left override
      {"https://example.com/a\xE2\x80\x8F", false},             // right-to-left mark
      {"https://example.com/\xE2\x81\xA6x\xE2\x81\xA9", false},  // isolates
      {"https://exam\xE2\x80\x8Bple.com/", false},              // zero-width space
      {"https://example.com/\xEF\xBB\xBF", false},              // byte-order mark
      {"https://example.com/\xC2\x85", false},                  // C1 control (next line)
      {"https://example.com/\x7f", false},
      {"https://example.com/\xE2\x80\xA8", false},              // line separator
      // not valid UTF-8
      {"https://example.com/\xFF", false},
      {"https://example.com/\xC0\xAF", false},          // overlong "/"
      {"https://example.com/\xED\xA0\x80", false},      // a surrogate
      {"https://example.com/\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"https://example.com/\xE2\x82", false},          // cut short
      // hosts, ports and characters RFC 3986 does not allow
      {"https://ex_ample.com/", false},
      {"https://-example.com/", false},
      {"https://example..com/", false},
      {"https://ex\xC3\xA4mple.com/", false},  // international names come as xn-- labels
      {"https://example.com:/", false},
      {"https://example.com:0/", false},
      {"https://example.com:65536/", false},
      {"https://example.com:8o/", false},
      {"https://[::1/", false},
      {"https://[zz::1]/", false},
      {"https://example.com/<script>", false},
      {"https://example.com/a|b", false},
      {"https://example.com/{x}", false},
      {"https://example.com/%zz", false},
      {"https://example.com/%4", false},
      {"https://example.com/#a#b", false},
      {"https://example.com/\"", false},
      {"https://example.com/`", false},
      // mail links that add recipients, files or headers, or are not addresses
      {"mailto:support@breachline.example?attach=/etc/passwd", false},
      {"mailto:support@breachline.example?cc=other@evil.com", false},
      {"mailto:support@breachline.example?bcc=other@evil.com", false},
      {"mailto:support@breachline.example?subject=a&subject=b", false},
      {"mailto:support@breachline.example?subject=Hi%0D%0ABcc:%20x@evil.com", false},
      {"mailto:support@breachline.example?subject=%E2%80%AEgpj", false},
      {"mailto:support@breachline.example?body=%FF", false},
      {"mailto:support@breachline.example?subject", false},
      {"mailto:support@breachline.example?x-header=1", false},
      {"mailto:support@breachline.example#frag", false},
      {"mailto:?subject=hi", false},
      {"mailto:not-an-address", false},
      {"mailto:a@@b.c", false},
      {"mailto:a@b.c?subject=a=b", false},
      {"mailto:%61@b.c", false},
      // a space that does not look like one
      {"https://example.com/a\xE3\x80\x80" "b", false},  // ideographic space
      {"https://example.com/a\xC2\xA0" "b", false},      // no-break space
      {"https://example.com/?q=\xE2\x80\x83", false},  // em space
      // numbers a browser reads as an address, other than a plain dotted quad
      {"http://0x7f.1/", false},
      {"http://1.2.3.4.5/", false},
      {"http://127.1/", false},
      {"http://2130706433/", false},
      {"http://0177.0.0.1/", false},
      {"http://192.168.0.256/", false},
      {"http://1.2.3.4./", false},
      {"http://example.0x10/", false},
      // escaped controls and direction marks, which the page or the mail program would act on
      {"https://example.com/%00", false},
      {"https://example.com/a%0d%0aSet-Cookie:%20x", false},
      {"https://example.com/%E2%80%AE", false},
      {"https://example.com/?q=%09", false},
      {"https://example.com/#%e2%80%8f", false},
      {"https://example.com/\xE2%80%AE", false},  // one character, half escaped
      {"https://example.com/%C2%85", false},      // C1 control (next line)
      // well-formed links close to the refused ones still open
      {"https://example.com/a%20b/%C3%A9?q=%FF%25#%7E", true},  // escaped data that is no control
      {"http://10.0.0.255:8080/", true},
      {"http://0.0.0.0/", true},
      {"https://0x7f.example.com/", true},
      {"https://1.2.3.example/", true},
      {"https://example.com/caf\xC3\xA9?q=\xE6\x97\xA5", true},
      {"https://good.com/@user", true},
      {"https://example.com:8080/path;p=1?q=a/b?c#frag/x?y", true},
      {"http://[::1]:8080/", true},
      {"http://192.168.0.1/", true},
      {"https://xn--exmple-cua.com/", true},
      {"https://example.com./", true},
      {"https://example.com/caf\xC3\xA9/\xE6\x97\xA5", true},
      {"https://example.com?q", true},
      {"mailto:support@breachline.example?subject=Breachline&body=", true},
      {"mailto:support@breachline.example?SUBJECT=Hi%20there&Body=Line%0D%0Aline%09tab", true},
      {"mailto:a@b.c,d.e+f@g.h", true},
  };
  log::setEcho(false);
  Device device;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    LogCapture logs;
    EXPECT_EQ(device.openUrl(c.url), c.opens);
    EXPECT_EQ(Device::isOpenableUrl(c.url), c.opens);
    ASSERT_EQ(logs.count(LogLevel::Warning), c.opens ? 0u : 1u);
    if (!c.opens) {
      // The warning is one line of plain ASCII whatever the link held.
      for (char ch : logs.lines()[0].text) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << logs.lines()[0].text;
    }
  }
  log::setEcho(true);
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

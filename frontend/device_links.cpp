/*
 * Builds each link as a string from the build settings; only open() hands anything to the device.
 */
#include "frontend/device_links.h"

#include "build_config.h"
#include "frontend/rate_us.h"
#include "platform/core/engine.h"
#include "platform/services/device.h"

namespace links {

std::string storePage() {
  return std::string(eng::build::kStoreUrl) + "details?id=" + eng::Device::escapeUrl(eng::Device::applicationId());
}

std::string privacyPage() { return eng::build::kPrivacyUrl; }

// The name is escaped so that a space or "&" in it cannot end the subject early.
std::string feedbackMail(std::string_view productName) {
  return "mailto:" + std::string(eng::build::kSupportEmail) + "?subject=" + RateUsScript::MyEscapeURL(productName) +
         "&body=" + RateUsScript::MyEscapeURL("");
}

bool open(eng::Engine& engine, const std::string& url) { return engine.device().openUrl(url); }

}  // namespace links

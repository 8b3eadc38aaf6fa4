/*
 * Prepares the analytics, version label and banner, then leaves by a timed call. start() queues
 * MainMenu by its operation name, so the binding in describe() is what lets the delayed call find
 * the method.
 */
#include "frontend/splash_screen.h"

#include "ads/ad_manager.h"
#include "core/scene_names.h"
#include "core/sound_manager.h"
#include "frontend/operation_names.h"
#include "frontend/screen_kit.h"
#include "platform/core/engine.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"

void splashscreen::describe(eng::ClassBuilder<splashscreen>& c) {
  c.op(ops::MainMenu, &splashscreen::MainMenu);
  c.sends(ops::MainMenu);
}

std::string splashscreen::versionLabel(std::string_view version) { return "V" + std::string(version); }

void splashscreen::start() {
  engine().setTimeScale(1);
  eng::Analytics& analytics = engine().analytics();
  // Comes before the progression event below, which needs the service running.
  analytics.initialize();
  invoke(ops::MainMenu, kSeconds);
  analytics.progression(eng::ProgressionStatus::Start, "Splash_Screen");
  if (SoundManager* sound = screen::sound()) sound->StopBgMusic();
  if (eng::Text* label = Game_Version.get()) label->text = versionLabel(eng::Device::version());
  // The ad manager is optional here; without it the splash goes on to the menu just the same.
  if (AdManager* ads = AdManager::Instance.get()) {
    ads->RequestBanner();
    ads->HideBanner();
  }
}

void splashscreen::MainMenu() { engine().loadScene(scenes::MainMenu); }

#pragma once
// A small window over a test engine, for the windowed backend's tests under Xvfb
// (scripts/with-display.sh). Without an X server the tests skip and say why.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "tests/support/fixture.h"

namespace eng::testing {

struct Pixel {
  int r = 0, g = 0, b = 0;
};

class WindowTest : public EngineTest {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  void openWindow(int width = kWidth, int height = kHeight) {
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.audio = false;
    o.resizable = false;
    o.runCommand = runCommand;
    o.bindings = bindings;
    std::string error;
    window = GameWindow::open(engine, o, error);
    if (!window) {
      const char* none = std::getenv("BREACHLINE_NO_DISPLAY");
      const char* display = std::getenv("DISPLAY");
      if (none || !display || !*display)
        GTEST_SKIP() << "windowed tests skipped: no X server could be started ("
                     << (none ? none : "DISPLAY is not set; run them through scripts/with-display.sh") << ")";
      FAIL() << "an X server is there, but no window opened: " << error;
    }
  }

  // The scene's main camera, clearing to `sky`.
  Camera& mainCamera(Color sky) {
    GameObject& cam = engine.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& c = cam.addComponent<Camera>();
    c.clearColor = sky;
    return c;
  }
  // A canvas at the window's size, and a widget on it by its bottom-left corner and size in
  // canvas units (y up).
  GameObject& makeCanvas() {
    GameObject& c = engine.createObject("Canvas");
    c.addComponent<Canvas>().referenceResolution = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
    return c;
  }
  GameObject& widget(GameObject& parent, const char* name, Vec2 corner, Vec2 size) {
    GameObject& o = engine.createObject(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0, 0);
    rt.anchoredPosition = corner;
    rt.sizeDelta = size;
    return o;
  }

  // One frame of the window: its events, then a step and a draw.
  void frame() {
    window->processEvents();
    window->frame(kFrame);
  }
  // Lines the window's console runs are kept in `ran`, each answered "-> ok".
  void recordConsoleLines(std::vector<std::string>& ran) {
    runCommand = [&ran](std::string_view line) {
      ran.emplace_back(line);
      return std::string("-> ok");
    };
  }

  // Steps and draws n frames, then reads the picture back.
  void drawFrames(int n = 2) {
    for (int i = 0; i < n; ++i) {
      window->processEvents();
      window->frame(kFrame);
    }
    int w = 0, h = 0;
    ASSERT_TRUE(window->readPixels(pixels, w, h));
    ASSERT_EQ(w, window->width());
    ASSERT_EQ(h, window->height());
  }

  // x, y in window pixels from the top-left.
  Pixel at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(window->width()) +
                           static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  std::function<std::string(std::string_view)> runCommand;
  std::span<const KeyBinding> bindings;
  std::unique_ptr<GameWindow> window;
  std::vector<std::uint8_t> pixels;
};

}  // namespace eng::testing

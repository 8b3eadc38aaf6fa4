#pragma once
// The windowed backend: an SDL2 window with an OpenGL 3.3 core context that draws the engine's
// scene (the 3D view through every camera, particles, 3D labels, the UI canvases through Dear
// ImGui), feeds keyboard, mouse and touch into the touch-input kit, plays the audio record
// through the audio device, and shows the developer console over the game (backquote).
// SDL, OpenGL and ImGui stay inside this module.
//
//   std::string error;
//   auto window = eng::GameWindow::open(engine, options, error);
//   if (!window) ...  // no display: run headless
//   while (window->processEvents()) window->frame(realSeconds);
//
// A frame: events are handled first (touches and clicks reach the widgets the player saw),
// then the engine steps, then the view is drawn from the transforms (interpolated bodies show
// their pose between the last two physics steps), the console overlay on top, and the frame is presented (vsync when asked).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/key_bindings.h"

namespace eng {

class Engine;

struct WindowOptions {
  std::string title = "Breachline";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  bool audio = true;       // open the audio device (no sound, with a notice, when none opens)
  bool hidden = false;     // an off-screen window (screenshots and tests)
  bool resizable = true;
  std::span<const KeyBinding> bindings;  // must outlive the window
  // Runs one console line and returns its transcript line (the overlay's command language).
  std::function<std::string(std::string_view)> runCommand;
};

// What the last drawn frame cost.
struct FrameStats {
  int drawCalls = 0;      // every OpenGL draw call of the frame, UI included
  int sceneDrawCalls = 0; // the 3D view's share (instanced batches and particles)
  int instances = 0;      // primitives drawn, summed over the cameras
  int particles = 0;
  float largestParticle = 0;  // the largest particle's quad on screen, as a share of the view
  int uiItems = 0;
  int cameras = 0;
};

class GameWindow {
 public:
  // Null, with the reason in `error`, when no window can be opened (no display, no OpenGL 3.3).
  static std::unique_ptr<GameWindow> open(Engine& engine, const WindowOptions& options, std::string& error);
  virtual ~GameWindow() = default;

  // Handles the pending window, keyboard, mouse and touch events. False once the window was
  // closed, quit was asked for (Device::quit or the console), or requestClose() was called.
  virtual bool processEvents() = 0;
  // Steps the engine by `realDt` seconds, then draws and presents the frame.
  virtual void frame(float realDt) = 0;
  // Draws and presents without stepping (the first frame, a paused debugger).
  virtual void draw() = 0;
  virtual void requestClose() = 0;

  // Writes the last drawn frame as a PNG file; false (with the reason) when it cannot.
  virtual bool saveScreenshot(const std::string& path, std::string& error) = 0;
  // The last drawn frame's pixels, RGBA rows from the top; for tests.
  virtual bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;

  virtual int width() const = 0;   // drawable size in pixels
  virtual int height() const = 0;
  virtual const FrameStats& stats() const = 0;
  virtual bool consoleOpen() const = 0;
  virtual bool hasAudio() const = 0;
  // The cursor is locked to the look (in play) rather than free to point at buttons.
  virtual bool cursorLocked() const = 0;

  // Pointer events as SDL would deliver them (window pixels); tests use them to click.
  virtual void injectPointer(float x, float y, bool down) = 0;
  virtual void injectPointerMotion(float x, float y) = 0;
  // A finger of a touch screen going down or up at window pixels, as SDL would deliver it.
  virtual void injectTouch(int finger, float x, float y, bool down) = 0;
  // A key by its SDL name ("Return", "`", "W"), and typed text, as the keyboard would send them.
  virtual void injectKey(std::string_view key, bool down) = 0;
  virtual void injectText(std::string_view text) = 0;
};

}  // namespace eng

// The SDL2 + OpenGL 3.3 (OpenGL ES 3.0 in the web build) implementation of GameWindow.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/services/device.h"
#include "platform/ui/touch_control.h"
#include "platform/ui/ui.h"
#include "platform/window/png_file.h"
#include "platform/window/sound_mixer.h"
#include "platform/window/src/console_overlay.h"
#include "platform/window/src/gl.h"
#include "platform/window/src/scene_renderer.h"
#include "platform/window/src/ui_painter.h"
#include "platform/window/ui_layout.h"
#include "platform/window/window.h"

namespace eng {

namespace {

// Stands in for the free mouse among the finger ids, so that mouse and touches run through the
// same pointerDown, pointerMove and pointerUp.
constexpr SDL_FingerID kMouseFinger = -1;
constexpr int kMaxFingers = 10;
// The mixer is built with this rate and the device opened at it, so sample counts and seconds
// convert the same way throughout updateAudio.
constexpr int kSampleRate = 48000;
constexpr double kAudioLead = 0.06;     // seconds rendered ahead of the audio clock
constexpr double kAudioMaxQueued = 0.2; // never queue more than this
constexpr float kWheelStep = 0.1f;      // scroll-wheel axis units per notch

// SDL starts with the first window and stays up for the life of the process: closing the
// display connection would unload the OpenGL driver, whose own bookkeeping then shows as
// leaks under the sanitizers, and opening a window again is quicker without it.
bool gSdlVideo = false;

// Picks the font file for the UI: the environment variable, when set and not empty, wins and is
// taken as it stands, while the built-in candidates must exist. The result points at the
// environment's string or a static literal, so the caller frees nothing; null sends start() to the
// built-in font.
const char* fontPath() {
  if (const char* env = std::getenv("BREACHLINE_FONT"); env && *env) return env;
  static constexpr const char* kCandidates[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/dejavu/DejaVuSans.ttf",
  };
  for (const char* p : kCandidates) {
    // The overload with an error code does not throw, so a path that cannot be examined counts as
    // missing and the search goes on.
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
  }
  return nullptr;
}

// A finger (or the free mouse) and what it pressed.
struct Pointer {
  // Unique among the active pointers; pointer() looks a press up by it until the finger lifts.
  SDL_FingerID id = 0;
  // A free slot is marked by false here, and the other fields are reset when the slot is taken
  // again.
  bool active = false;
  // Chosen once in pointerDown and kept until release, so a finger that slides off what it pressed
  // goes on driving the same thing. None means the press found nothing, though it still counts as
  // held.
  enum class Kind { None, Widget, Scroll, Control, Drag } kind = Kind::None;
  ObjectRef target;
  Ref<TouchControl> control;
  // What the control drives, kept so that lifting the finger lets go even when the control
  // was destroyed meanwhile (a scene load under the finger).
  std::string button, axisX, axisY;
  // Set for sticks alone: it tells pointerUp to put the two axes back to zero, which a look area
  // does not need because it adds motion instead of setting a position.
  bool stick = false;
  // Both in drawable pixels, y down. Motion is measured from last, which pointerMove updates after
  // the handlers have run.
  Vec2 start, last;
  // Screen pixels per unit of the item's own layout; motion is divided by it, so a drag gives the
  // same result on a small and a large screen.
  float scale = 1;
};

// Joins one SDL window to one engine. processEvents() turns the SDL queue into key bindings, axes
// and pointers; frame() then steps the engine, feeds the audio queue, settles the cursor and
// draws. Mouse and touch share the Pointer slots, and widgets are found through layout_, which is
// rebuilt on demand after something may have moved. The injected events take the same road as real
// ones, through SDL's queue.
class SdlWindow final : public GameWindow {
 public:
  SdlWindow(Engine& engine, const WindowOptions& options) : engine_(engine), options_(options), input_(engine.input()),
                                                            bindings_(engine.input(), options.bindings),
                                                            mixer_(kSampleRate) {}
  ~SdlWindow() override;
  bool start(std::string& error);

  bool processEvents() override;
  void frame(float realDt) override;
  void draw() override;
  void requestClose() override { closing_ = true; }
  bool saveScreenshot(const std::string& path, std::string& error) override;
  bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
  int width() const override { return width_; }
  int height() const override { return height_; }
  const FrameStats& stats() const override { return stats_; }
  bool consoleOpen() const override { return console_.isOpen(); }
  bool hasAudio() const override { return audioDevice_ != 0; }
  bool cursorLocked() const override { return relative_; }
  void injectPointer(float x, float y, bool down) override;
  void injectPointerMotion(float x, float y) override;
  void injectTouch(int finger, float x, float y, bool down) override;
  void injectKey(std::string_view key, bool down) override;
  void injectText(std::string_view text) override;

 private:
  bool makeFramebuffer(std::string& error);
  void resize();
  void handle(const SDL_Event& e);
  void key(const SDL_KeyboardEvent& k);
  void mouseRows(const std::vector<std::uint32_t>& rows, bool down);
  void applyCursor();
  void freshLayout();
  Vec2 toPixels(int x, int y) const;
  Pointer* pointer(SDL_FingerID id, bool create);
  void pointerDown(SDL_FingerID id, Vec2 p);
  void pointerMove(SDL_FingerID id, Vec2 p);
  void pointerUp(SDL_FingerID id, Vec2 p);
  void controlMove(Pointer& ptr, Vec2 p);
  void scrollTo(Pointer& ptr, Vec2 p);
  void updateAudio();
  void clickRows();
  void updatePointerHeld();
  bool pressesButton(Vec2 p);

  // Held by reference, as is its input below, so the engine must outlive the window.
  Engine& engine_;
  WindowOptions options_;
  TouchInput& input_;
  KeyBindings bindings_;
  SoundMixer mixer_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  // One flag per stage of the ImGui start, so the destructor shuts down just the stages that came
  // up when start() fails halfway.
  bool imguiStarted_ = false, imguiSdl_ = false, imguiGl_ = false;
  // Size of the drawable in pixels, which can differ from SDL's window size on a high-density
  // display. resize() keeps both at 1 or more, since other methods divide by them.
  int width_ = 0, height_ = 0;
  unsigned fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
  // The size the off-screen buffer was last made for; makeFramebuffer() compares it with the
  // drawable's, so a resize costs new storage at the next draw and not inside the event.
  int fbWidth_ = 0, fbHeight_ = 0;
  // Once set it stays set; processEvents() reports it to the caller.
  bool closing_ = false;

  // Behind a pointer so that the destructor can release its OpenGL objects while the context still
  // exists; a plain member would be destroyed after the destructor's body, when the context is
  // gone.
  std::unique_ptr<gl::SceneRenderer> scene_ = std::make_unique<gl::SceneRenderer>();
  UiPainter painter_;
  UiLayout layout_;
  // False after a resize, an engine step, a widget click or a console command. Call freshLayout()
  // before asking layout_ where something is.
  bool layoutFresh_ = false;
  ConsoleOverlay console_;
  std::string pendingCommand_;
  FrameStats stats_;

  // Indices into bindings_.table(), filled once in start(). One key may drive several rows, hence
  // a list per scancode.
  std::array<std::vector<std::uint32_t>, SDL_NUM_SCANCODES> rowsByScancode_;
  std::vector<std::uint32_t> mouseLeftRows_, mouseRightRows_, mouseMiddleRows_, wheelUpRows_, wheelDownRows_;
  AxisId wheelAxis_;
  // Room for ten fingers and the mouse; a further finger finds no slot and is ignored.
  std::array<Pointer, kMaxFingers + 1> pointers_;
  // What SDL has granted, not what the game asked for; applyCursor() compares the two and tries
  // again on the next frame if locking failed.
  bool relative_ = false;
#ifdef __EMSCRIPTEN__
  // A page locks the pointer only once a real mouse has been used: a browser grants the lock on
  // any gesture, a touch included, and its first motion after the lock runs from the page's
  // corner, which would turn the view of a player who only touches.
  bool mouseSeen_ = false;
  // The first motion after a lock is dropped, for the reason given above; applyCursor() sets this
  // and handle() clears it.
  bool skipLockMotion_ = false;
#endif
  bool lockedButton_ = false;  // the left button is down with the cursor locked
  bool cursorShown_ = true;

  SDL_AudioDeviceID audioDevice_ = 0;
  // How far sound has been rendered, in seconds of the engine's audio clock. Starting at -1 puts
  // it behind the clock, so the first updateAudio() moves it up to the present.
  double audioRendered_ = -1;
  std::vector<float> audioBuffer_;
};

// Runs after a failed start() as well, so each step checks that its part exists. The order
// matters: OpenGL objects and the ImGui renderer need the context, the context needs the window,
// and ImGui's two backends must shut down before its own context goes.
SdlWindow::~SdlWindow() {
  if (audioDevice_) SDL_CloseAudioDevice(audioDevice_);
  if (context_) {
    SDL_GL_MakeCurrent(window_, context_);
    scene_.reset();
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorTex_) glDeleteTextures(1, &colorTex_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  }
  if (imguiGl_) ImGui_ImplOpenGL3_Shutdown();
  if (imguiSdl_) ImGui_ImplSDL2_Shutdown();
  if (imguiStarted_) ImGui::DestroyContext();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

// Brings up video, window, OpenGL, the scene, ImGui, key rows and sound in that order. A false
// return leaves the reason in error and whatever was already made to the destructor. Sound is the
// exception: without it the window still opens.
bool SdlWindow::start(std::string& error) {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  // Without a display server there is nothing to ask (and its client libraries would only
  // complain on the terminal); SDL_VIDEODRIVER names a driver to try regardless.
#ifndef __EMSCRIPTEN__  // the page's canvas is always there
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    error = "DISPLAY is not set";
    return false;
  }
#endif
  // The flag outlives the window, so a second window in the same process skips the initialisation.
  if (!gSdlVideo && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  // Set before the driver check, so a refused driver still leaves SDL up for a later attempt.
  gSdlVideo = true;
  // SDL falls back to drivers that show nothing; those count only when asked for by name.
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !set("SDL_VIDEODRIVER")) {
    error = "SDL found only its '" + std::string(driver) + "' video driver";
    return false;
  }
#ifdef __EMSCRIPTEN__
  // WebGL 2. The frame is copied from the off-screen buffer, which a multisampled canvas
  // would refuse.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  // Like the version attributes above, these are requests read when the window and its context are
  // created; setting them later would have no effect on this window.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // Keeps odd options within 64 to 8192: a width of 0 opens 64 units wide, and one of 20000 opens
  // 8192 wide.
  const int w = std::clamp(options_.width, 64, 8192), h = std::clamp(options_.height, 64, 8192);
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
#ifndef __EMSCRIPTEN__
  // epoxy packs the version as ten times the major plus the minor, so 3.3 is 33, and a driver at
  // 31 is reported below as 3.1.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return false;
  }
#endif
#ifndef __EMSCRIPTEN__  // the page's frames are the browser's animation frames, always in step
  // An interval of -1 asks for adaptive sync, which swaps at once when a frame comes late; drivers
  // without it refuse, and plain sync is used instead.
  if (options_.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!options_.vsync) SDL_GL_SetSwapInterval(0);
#endif
  // Must come before makeFramebuffer(), which takes its size from the width_ and height_ set here.
  resize();
  if (!scene_->init(error) || !makeFramebuffer(error)) return false;

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  imguiStarted_ = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the game
  io.LogFilename = nullptr;
  std::array<ImFont*, 3> fonts{};
  if (const char* path = fontPath()) {
    for (std::size_t i = 0; i < UiPainter::kFontSizes.size(); ++i)
      fonts[i] = io.Fonts->AddFontFromFileTTF(path, UiPainter::kFontSizes[i]);
  }
  // The first font is the one the UI cannot do without, as it becomes ImGui's default below.
  if (!fonts[0]) {
    log::warning("window: no TrueType font found (fonts-dejavu-core); using the built-in font");
    fonts[0] = io.Fonts->AddFontDefault();
  }
  io.FontDefault = fonts[0];
  painter_.setFonts(fonts);
  ImGui::StyleColorsDark();
  imguiSdl_ = ImGui_ImplSDL2_InitForOpenGL(window_, context_);
  imguiGl_ = ImGui_ImplOpenGL3_Init(gl::kImGuiGlslVersion);
  if (!imguiSdl_ || !imguiGl_) {
    error = "the UI renderer did not start";
    return false;
  }

  // Key codes to binding rows, once.
  for (std::uint32_t i = 0; i < bindings_.table().size(); ++i) {
    const std::string_view key = bindings_.table()[i].key;
    if (key == "Mouse Left") mouseLeftRows_.push_back(i);
    else if (key == "Mouse Right") mouseRightRows_.push_back(i);
    else if (key == "Mouse Middle") mouseMiddleRows_.push_back(i);
    else if (key == "Wheel Up") wheelUpRows_.push_back(i);
    else if (key == "Wheel Down") wheelDownRows_.push_back(i);
    else {
      // SDL wants a null-terminated name, which a string_view does not promise.
      const std::string name(key);
      const SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
      // An unknown name costs its row a warning and nothing more; the remaining bindings still
      // work.
      if (sc == SDL_SCANCODE_UNKNOWN) log::warning("key bindings: no key named '" + name + "'");
      else rowsByScancode_[sc].push_back(i);
    }
  }
  wheelAxis_ = input_.axisId("Mouse Scroll Wheel");


  if (options_.audio) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{}, have{};
      want.freq = kSampleRate;
      want.format = AUDIO_F32SYS;
      want.channels = 2;
      want.samples = 1024;
      // The final 0 allows no change of format: SDL converts for the hardware itself, so the sizes
      // computed in updateAudio() from 48000 stereo floats hold on other devices too.
      audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (audioDevice_) {
        // SDL opens a device paused, and nothing queued would be heard without this.
        SDL_PauseAudioDevice(audioDevice_, 0);
        // Room for the longest stretch updateAudio() may queue: 48000 * 0.2 = 9600 frames of two
        // samples, plus 16 spare samples. Sized once here, so steady frames do not allocate.
        audioBuffer_.resize(static_cast<std::size_t>(kSampleRate * kAudioMaxQueued) * 2 + 16);
      }
    }
    if (!audioDevice_) log::warning(std::string("window: no audio device, playing silently (") + SDL_GetError() + ")");
  }
  layout_.build(engine_, Vec2(static_cast<float>(width_), static_cast<float>(height_)));
  return true;
}

// Makes the off-screen colour and depth buffers fit the drawable. It returns at once when the size
// is unchanged; otherwise the same OpenGL names get new storage, so fbo_ stays valid across
// resizes. Needs the context current.
bool SdlWindow::makeFramebuffer(std::string& error) {
  if (fbo_ && fbWidth_ == width_ && fbHeight_ == height_) return true;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &colorTex_);
    glGenRenderbuffers(1, &depthRb_);
  }
  // The frame is drawn off-screen, then copied to the window: screenshots read a buffer that
  // is always there, whether or not the window is shown.
  glBindTexture(GL_TEXTURE_2D, colorTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The binding goes back to the window's own buffer before the result is looked at, so a failure
  // does not leave the incomplete one bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    error = "cannot make an off-screen frame buffer";
    return false;
  }
  // Recorded on success alone, so after a failure the next draw tries the same size again.
  fbWidth_ = width_;
  fbHeight_ = height_;
  return true;
}

// Reads the drawable's size, not the window's. A minimised window may report 0, which is raised to
// 1 so that aspect ratios and the injected coordinates have a divisor. The buffer itself is remade
// at the next draw.
void SdlWindow::resize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  width_ = std::max(w, 1);
  height_ = std::max(h, 1);
  layoutFresh_ = false;
}

// SDL gives mouse positions in window units while the layout is in drawable pixels. With a window
// 800 wide and a drawable 1600 wide, x = 100 becomes 200.
Vec2 SdlWindow::toPixels(int x, int y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const float sx = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.0f;
  return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

// Rebuilds the layout at most once between changes, so several pointer events in a row share one
// build. Code that may move, show or hide widgets must clear layoutFresh_.
void SdlWindow::freshLayout() {
  if (layoutFresh_) return;
  layout_.build(engine_, Vec2(static_cast<float>(width_), static_cast<float>(height_)));
  layoutFresh_ = true;
}

// Drains the whole queue before pressing bound buttons, so clicks act after the batch's other
// input. Returns false once closing was asked for by the system, the caller or the game.
bool SdlWindow::processEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  clickRows();
  if (engine_.device().quitRequested()) closing_ = true;
  return !closing_;
}

// ImGui sees the event first, then the switch routes it to the game. The mouse is kept from the
// game only while the console is open and ImGui wants it; without that test, clicks in the console
// would also fire.
void SdlWindow::handle(const SDL_Event& e) {
  // A backquote toggles the console and is never typed into it.
  if (e.type == SDL_TEXTINPUT && std::string_view(e.text.text) == "`") return;
  const bool enterKey = (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
                        (e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER);
  if (imguiSdl_ && !(enterKey && console_.isOpen())) ImGui_ImplSDL2_ProcessEvent(&e);  // the console takes Return itself
  const bool uiHasMouse = console_.isOpen() && imguiStarted_ && ImGui::GetIO().WantCaptureMouse;
  switch (e.type) {
    case SDL_QUIT:
      closing_ = true;
      return;
    case SDL_WINDOWEVENT:
      // Events of a window closed before this one opened (its focus lost) may still be queued.
      if (e.window.windowID != SDL_GetWindowID(window_)) return;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) resize();
      // The key-up events of keys still held will go to another window, so they are let go here,
      // or they would stay down until pressed again.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) bindings_.releaseAll();
      // A phone game stops when it goes to the background: the game is told (a mission or
      // match shows its pause screen) and the sound goes quiet until the window comes back.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
          e.window.event == SDL_WINDOWEVENT_MINIMIZED)
        engine_.applicationPause(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
        engine_.applicationPause(false);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closing_ = true;
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      key(e.key);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // touches arrive as finger events
#ifdef __EMSCRIPTEN__
      if (relative_ && skipLockMotion_) {
        skipLockMotion_ = false;
        return;
      }
#endif
      // The mouse axes follow the mouse whether or not the cursor is locked (a menu may read
      // them while something is dragged); a free cursor also drags widgets.
      if (!uiHasMouse) bindings_.mouseMotion(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
      // With the cursor locked there is no position to drag with; the motion has already gone into
      // the axes.
      if (!relative_) pointerMove(kMouseFinger, toPixels(e.motion.x, e.motion.y));
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
#ifdef __EMSCRIPTEN__
      mouseSeen_ = true;
#endif
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // A press over the console is swallowed but a release passes, so a button that went down in
      // the game before the console opened does not stay down.
      if (down && uiHasMouse) return;
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (relative_) {
          // In play the left button fires, unless it went down on an on-screen button (the
          // hidden cursor is kept on the crosshair), which it then presses instead.
          const Vec2 p = toPixels(e.button.x, e.button.y);
          if (down && pressesButton(p)) {
            pointerDown(kMouseFinger, p);
          } else if (!down && pointer(kMouseFinger, false)) {
            pointerUp(kMouseFinger, p);
          } else {
            mouseRows(mouseLeftRows_, down);
            lockedButton_ = down;
            updatePointerHeld();
          }
        } else {
          const Vec2 p = toPixels(e.button.x, e.button.y);
          if (down) pointerDown(kMouseFinger, p);
          else pointerUp(kMouseFinger, p);
        }
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        mouseRows(mouseRightRows_, down);
      } else if (e.button.button == SDL_BUTTON_MIDDLE) {
        mouseRows(mouseMiddleRows_, down);
      }
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (uiHasMouse) return;
      // A flipped ("natural") wheel reports its sign reversed; undoing that keeps up as up in the
      // bindings.
      const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (y == 0) return;
      input_.addAxis(wheelAxis_, static_cast<float>(y) * kWheelStep);
      const auto& rows = y > 0 ? wheelUpRows_ : wheelDownRows_;
      // A notch has no release of its own, so press and release are sent together. The axis above
      // grows with the number of notches, while the rows get one press per event however large y
      // is.
      mouseRows(rows, true);
      mouseRows(rows, false);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Touch positions are fractions of the window, so they scale straight to drawable pixels:
      // 0.5 on a drawable 1600 wide is 800.
      const Vec2 p{e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_)};
      if (e.type == SDL_FINGERDOWN) pointerDown(e.tfinger.fingerId, p);
      else if (e.type == SDL_FINGERUP) pointerUp(e.tfinger.fingerId, p);
      else pointerMove(e.tfinger.fingerId, p);
      return;
    }
    default:
      return;
  }
}

// Backquote toggles the console, an open console takes the rest, and otherwise the key goes to its
// rows. The order keeps the toggle working while the console is open.
void SdlWindow::key(const SDL_KeyboardEvent& k) {
  const bool down = k.type == SDL_KEYDOWN;
  if (k.keysym.scancode == SDL_SCANCODE_GRAVE) {
    if (down && !k.repeat) {
      console_.toggle();
      // From here on key-ups stop at the console, so keys held at this moment must be let go now,
      // or the player would keep walking behind it.
      if (console_.isOpen()) bindings_.releaseAll();
    }
    return;
  }
  if (console_.isOpen()) {  // typing goes to the console
    const bool enter = k.keysym.scancode == SDL_SCANCODE_RETURN || k.keysym.scancode == SDL_SCANCODE_KP_ENTER;
    if (down && enter) console_.enterPressed();
    return;
  }
  // Auto-repeat would look like a run of new presses; the bindings get one down and one up.
  if (k.repeat) return;
  const auto sc = static_cast<std::size_t>(k.keysym.scancode);
  if (sc >= rowsByScancode_.size()) return;
  for (std::uint32_t row : rowsByScancode_[sc]) bindings_.rowEvent(row, down);
}

void SdlWindow::mouseRows(const std::vector<std::uint32_t>& rows, bool down) {
  for (std::uint32_t row : rows) bindings_.rowEvent(row, down);
}

// Presses the on-screen buttons that bound keys asked for. A target may list alternatives:
// "Resume|Pause" tries Resume first and goes on to Pause if that one did not take the click. The
// list is cleared afterwards, so a click that found no button is dropped and not kept for later.
void SdlWindow::clickRows() {
  for (std::uint32_t row : bindings_.pendingClicks()) {
    // "A|B": the first that is showing and can be pressed.
    std::string_view names = bindings_.table()[row].target;
    while (!names.empty()) {
      const std::size_t bar = names.find('|');
      // When no bar is left, find gives npos and substr takes the rest of the text, so the last
      // name needs no special case.
      const std::string_view name = names.substr(0, bar);
      names = bar == std::string_view::npos ? std::string_view() : names.substr(bar + 1);
      if (clickButton(engine_, name) == ClickResult::Clicked) break;
    }
  }
  bindings_.clearClicks();
}

// Finds the slot following this id, or with create takes a free one and resets it. The search for
// an active slot comes first, so one finger does not occupy two. Null means unknown, or that no
// slot is free; callers then ignore the event.
Pointer* SdlWindow::pointer(SDL_FingerID id, bool create) {
  for (Pointer& p : pointers_)
    if (p.active && p.id == id) return &p;
  if (!create) return nullptr;
  for (Pointer& p : pointers_)
    if (!p.active) {
      p = Pointer{};
      p.id = id;
      p.active = true;
      return &p;
    }
  return nullptr;  // more fingers than we follow
}

// Works the state out afresh from its sources instead of counting, so a missed or repeated event
// cannot leave it off by one. Call it after changing lockedButton_ or a slot's active flag.
void SdlWindow::updatePointerHeld() {
  bool held = lockedButton_;  // the first mouse button or any touch
  for (const Pointer& p : pointers_) held = held || p.active;
  input_.setPointerHeld(held);
}

// An on-screen button (a widget's or a touch control's) under the point takes a click; the
// look area and the stick do not, so that a click over them fires.
bool SdlWindow::pressesButton(Vec2 p) {
  freshLayout();
  const UiItem* hit = layout_.hitTest(p);
  if (!hit) return false;
  if (hit->touch && hit->touch->isActiveAndEnabled() && hit->touch->interactable)
    return hit->touch->kind == TouchControlKind::Button;
  return hit->button || hit->toggle;
}

// Settles what this press belongs to: a usable touch control, then a scrollbar, then a plain
// widget, and if nothing was hit, something under the point that takes drags. Controls and
// scrollbars react at once, while widgets wait for the release. A press that finds nothing keeps
// Kind::None and still counts as held.
void SdlWindow::pointerDown(SDL_FingerID id, Vec2 p) {
  Pointer* ptr = pointer(id, true);
  if (!ptr) return;
  ptr->start = ptr->last = p;
  updatePointerHeld();
  freshLayout();
  const UiItem* hit = layout_.hitTest(p);
  if (hit) {
    ptr->target = ObjectRef(hit->object);
    ptr->scale = hit->scale;
    // A control that is disabled or not interactable drops through to the branches below, so the
    // press still lands on the item and does not pass to what lies behind.
    if (hit->touch && hit->touch->isActiveAndEnabled() && hit->touch->interactable) {
      ptr->kind = Pointer::Kind::Control;
      ptr->control = Ref<TouchControl>(hit->touch);
      if (hit->touch->kind == TouchControlKind::Button) ptr->button = hit->touch->button;
      if (hit->touch->kind == TouchControlKind::Stick) {
        ptr->stick = true;
        ptr->axisX = hit->touch->axisX;
        ptr->axisY = hit->touch->axisY;
      }
      hit->touch->setPressed(true);
      if (hit->touch->kind == TouchControlKind::Button) input_.setButton(hit->touch->button, true);
      // Puts a stick where the finger landed without waiting for a move. For a look area it adds
      // nothing, because last was just set to p.
      controlMove(*ptr, p);
    } else if (hit->scrollbar && hit->scrollbar->interactable) {
      ptr->kind = Pointer::Kind::Scroll;
      scrollTo(*ptr, p);
    } else {
      ptr->kind = Pointer::Kind::Widget;
    }
    return;
  }
  // Nothing to press: a widget that takes drags ("OnDrag") gets this one.
  const auto items = layout_.items();
  // Runs from the back, so where several items overlap the later one in the layout gets the drag.
  for (std::size_t i = items.size(); i-- > 0;) {
    const UiItem& item = items[i];
    if (!item.rect.contains(p)) continue;
    bool drags = false;
    for (const auto& c : item.object->components()) drags = drags || (!c->destroyed() && c->hasOp("OnDrag"));
    if (drags) {
      ptr->kind = Pointer::Kind::Drag;
      ptr->target = ObjectRef(item.object);
      ptr->scale = item.scale;
      return;
    }
  }
}

// Drives the control's axes. A stick sets them from the finger's distance to its centre, so
// holding still keeps the value; a look area adds the motion since the last event, so holding
// still adds nothing. If the control was destroyed under the finger, this does nothing and
// pointerUp() does the clean-up.
void SdlWindow::controlMove(Pointer& ptr, Vec2 p) {
  TouchControl* t = ptr.control.get();
  if (!t) return;
  const float scale = ptr.scale > 0 ? ptr.scale : 1;
  if (t->kind == TouchControlKind::Stick) {
    freshLayout();
    const UiItem* item = layout_.find(&t->gameObject());
    // Measured from the stick's present place in the layout; if it no longer shows there, the
    // point where the finger went down serves as the centre.
    const Vec2 centre = item ? item->rect.center() : ptr.start;
    const float half = item ? std::min(item->rect.size().x, item->rect.size().y) / 2 : 50 * scale;
    // The control's own radius is in layout units and is scaled to pixels; without one, half the
    // shorter side of its rectangle is used, at least 1 pixel to keep the divisions below sound.
    const float radius = t->radius > 0 ? t->radius * scale : std::max(half, 1.0f);
    // With the centre at (200, 600) and a radius of 80, a finger at (240, 560) gives x = 0.5 and y
    // = 0.5. The axes are clamped separately, so a diagonal push can reach 1 on both.
    const float x = std::clamp((p.x - centre.x) / radius, -1.0f, 1.0f);
    const float y = std::clamp((centre.y - p.y) / radius, -1.0f, 1.0f);  // screen y runs down
    if (!t->axisX.empty()) input_.setAxis(t->axisX, x);
    if (!t->axisY.empty()) input_.setAxis(t->axisY, y);
  } else if (t->kind == TouchControlKind::LookArea) {
    const Vec2 d = (p - ptr.last) * (1.0f / scale);
    if (!t->axisX.empty()) input_.addAxis(t->axisX, d.x * t->sensitivity);
    if (!t->axisY.empty()) input_.addAxis(t->axisY, (t->invertY ? d.y : -d.y) * t->sensitivity);
  }
}

// Sets the bar's value straight from the finger's place along it. The scrollbar is looked up again
// on each move, since it may have been destroyed or disabled while the finger was down.
void SdlWindow::scrollTo(Pointer& ptr, Vec2 p) {
  GameObject* o = ptr.target.get();
  Scrollbar* s = o ? o->getComponent<Scrollbar>() : nullptr;
  if (!s || !s->isActiveAndEnabled() || !s->interactable) return;
  freshLayout();
  const UiItem* item = layout_.find(o);
  if (!item) return;
  const PixelRect& r = item->rect;
  const bool vertical = s->direction == ScrollbarDirection::BottomToTop || s->direction == ScrollbarDirection::TopToBottom;
  // The vertical case measures from the bottom edge. On a bar from y = 100 to 300, a finger at 150
  // gives (300 - 150) / 200 = 0.75, and a top-to-bottom bar turns that into 0.25 below. Fingers
  // beyond the ends are clamped to 0 and 1.
  float v = vertical ? (r.max.y - p.y) / std::max(1.0f, r.size().y) : (p.x - r.min.x) / std::max(1.0f, r.size().x);
  if (s->direction == ScrollbarDirection::RightToLeft || s->direction == ScrollbarDirection::TopToBottom) v = 1 - v;
  s->setValue(clamp01(v));
}

void SdlWindow::pointerMove(SDL_FingerID id, Vec2 p) {
  Pointer* ptr = pointer(id, false);
  if (!ptr) return;
  switch (ptr->kind) {
    case Pointer::Kind::Control: controlMove(*ptr, p); break;
    case Pointer::Kind::Scroll: scrollTo(*ptr, p); break;
    case Pointer::Kind::Drag:
      // A finger dragging moves the mouse axes as the mouse would (the mouse already did).
      if (id != kMouseFinger) bindings_.mouseMotion(p.x - ptr->last.x, ptr->last.y - p.y);
      if (GameObject* o = ptr->target.get()) {
        const float s = ptr->scale > 0 ? ptr->scale : 1;
        const Vec2 d = (p - ptr->last) * (1.0f / s);
        // Both vectors are handed over in layout units with y up: the step has its y negated, and
        // the position is measured from the bottom of the screen.
        UiEvents::drag(*o, Vec2(d.x, -d.y), Vec2(p.x / s, (static_cast<float>(height_) - p.y) / s));
      }
      break;
    default: break;
  }
  // Must stay after the handlers, which take their step from the old value.
  ptr->last = p;
}

// Ends a press according to the kind chosen in pointerDown().
void SdlWindow::pointerUp(SDL_FingerID id, Vec2 p) {
  Pointer* ptr = pointer(id, false);
  if (!ptr) return;
  // Works from a copy and frees the slot first, so the held state is already right when a click or
  // the end of a drag runs game code, and the names to let go of survive.
  const Pointer released = *ptr;
  ptr->active = false;
  updatePointerHeld();
  switch (released.kind) {
    case Pointer::Kind::Control:
      if (TouchControl* t = released.control.get()) t->setPressed(false);
      // Uses the names saved at the press, not the control's, so the button and axes are let go
      // even when the control itself is gone.
      if (!released.button.empty()) input_.setButton(released.button, false);
      if (released.stick) {
        if (!released.axisX.empty()) input_.setAxis(released.axisX, 0);
        if (!released.axisY.empty()) input_.setAxis(released.axisY, 0);
      }
      break;
    case Pointer::Kind::Widget: {
      // A tap clicks when it is let go over what it pressed.
      GameObject* o = released.target.get();
      if (!o) break;
      freshLayout();
      const UiItem* item = layout_.find(o);
      // Sliding off before letting go cancels the click, and so does the widget vanishing from the
      // layout.
      if (!item || !item->rect.contains(p)) break;
      if (item->button) item->button->click();
      else if (item->toggle) item->toggle->click();
      layoutFresh_ = false;  // the click may have changed what shows
      break;
    }
    case Pointer::Kind::Drag:
      if (GameObject* o = released.target.get()) {
        const float s = released.scale > 0 ? released.scale : 1;
        UiEvents::endDrag(*o, Vec2(p.x / s, (static_cast<float>(height_) - p.y) / s));
      }
      break;
    default: break;
  }
}

// Takes drawable pixels like the layout and queues a real SDL event, so nothing happens until the
// next processEvents().
void SdlWindow::injectPointer(float x, float y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(window_);
  // Mouse 0, so handle() does not take it for the copy SDL makes of a touch and drop it.
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  // Window coordinates: undo the drawable scale.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  e.button.x = static_cast<int>(std::lround(x * static_cast<float>(ww) / static_cast<float>(width_)));
  e.button.y = static_cast<int>(std::lround(y * static_cast<float>(wh) / static_cast<float>(height_)));
  SDL_PushEvent(&e);
}

// The relative motion stays zero, so this moves the free cursor and what it drags but does not
// turn the view through the mouse axes.
void SdlWindow::injectPointerMotion(float x, float y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(window_);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  e.motion.x = static_cast<int>(std::lround(x * static_cast<float>(ww) / static_cast<float>(width_)));
  e.motion.y = static_cast<int>(std::lround(y * static_cast<float>(wh) / static_cast<float>(height_)));
  SDL_PushEvent(&e);
}

// The finger number pairs a down with its up: use the same one for both, and different ones for
// touches held together.
void SdlWindow::injectTouch(int finger, float x, float y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
  e.tfinger.windowID = SDL_GetWindowID(window_);
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  // Touch positions are fractions of the window.
  e.tfinger.x = x / static_cast<float>(width_);
  e.tfinger.y = y / static_cast<float>(height_);
  e.tfinger.pressure = down ? 1.0f : 0.0f;
  SDL_PushEvent(&e);
}

// Takes the key names SDL knows, as the bindings do. An unknown name becomes the unknown scancode,
// to which start() gives no rows, so it presses nothing.
void SdlWindow::injectKey(std::string_view key, bool down) {
  const std::string name(key);
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(window_);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = SDL_GetScancodeFromName(name.c_str());
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  SDL_PushEvent(&e);
}

void SdlWindow::injectText(std::string_view text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = SDL_GetWindowID(window_);
  // The event's buffer is fixed, so longer text is cut. One byte is left over, and as the event
  // was zeroed it ends the string.
  const std::size_t n = std::min(text.size(), sizeof e.text.text - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), e.text.text);
  SDL_PushEvent(&e);
}

void SdlWindow::applyCursor() {
  // Locked in play (the mouse looks), free in menus and while the console is open.
  bool lock = input_.cursorLock() == CursorLock::Locked && !console_.isOpen() &&
              (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
#ifdef __EMSCRIPTEN__
  lock = lock && mouseSeen_;
#endif
  if (lock != relative_) {
    // Letting go is recorded even if SDL reports an error, so the game is not left believing the
    // cursor is locked; a refused lock leaves relative_ false and is tried again next frame.
    if (SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE) == 0 || !lock) relative_ = lock;
#ifdef __EMSCRIPTEN__
    skipLockMotion_ = relative_;
#endif
    if (!lock) {
      // From now on a left release goes to pointerUp(), which knows nothing of a shot begun while
      // locked, so the fire rows are released here or the gun would go on firing.
      mouseRows(mouseLeftRows_, false);
      lockedButton_ = false;
      updatePointerHeld();
    }
  }
  if (relative_) {
    // The hidden cursor stays on the crosshair: SDL would let it wander with the motion into a
    // corner, where a click meant as a shot would press the button there. Warping a locked
    // cursor moves SDL's position only and sends no motion.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_WarpMouseInWindow(window_, ww / 2, wh / 2);
  }
  // The console needs a cursor even where the game hides its own. SDL is told only of changes,
  // since this runs each frame.
  const bool show = !relative_ && (input_.cursorVisible() || console_.isOpen());
  if (show != cursorShown_) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    cursorShown_ = show;
  }
}

// The order matters: the cameras get the window's shape before the step, the layout is marked
// stale after it because the step may move widgets, and sound, cursor and picture then follow the
// state just reached.
void SdlWindow::frame(float realDt) {
  for (Component* c : engine_.liveComponents(TypeInfo::of<Camera>()))
    if (!c->destroyed() && &c->gameObject().engine() == &engine_)
      static_cast<Camera*>(c)->aspect = static_cast<float>(width_) / static_cast<float>(height_);
  engine_.step(realDt);
  layoutFresh_ = false;
  updateAudio();
  applyCursor();
  draw();
}

// Keeps the device's queue a little ahead of the audio clock. Called once a frame after the step,
// it renders what is missing between audioRendered_ and the target; at the first call that is
// about 0.06 s, or 2880 frames.
void SdlWindow::updateAudio() {
  if (!audioDevice_) return;
  AudioSystem& audio = engine_.ensureModule<AudioSystem>();
  SoundListener listener;
  // A paused application is silenced through the volume, separately from the game's own pause of
  // its sounds, and rendering goes on so the queue does not run dry.
  listener.volume = engine_.applicationPaused() ? 0.0f : audio.listenerVolume;
  listener.paused = audio.paused;
  if (Camera* cam = Camera::main(engine_)) {
    listener.position = cam->transform().position();
    listener.rotation = cam->transform().rotation();
  }
  mixer_.update(engine_, listener);
  const double now = engine_.time().audioTime;
  // Bytes to seconds: a second is 4 * 2 * 48000 = 384000 bytes, so 38400 queued bytes are 0.1 s.
  const double queued = static_cast<double>(SDL_GetQueuedAudioSize(audioDevice_)) / (sizeof(float) * 2 * kSampleRate);
  // After a stall (or at the start) the mixer's clock catches up with the audio clock.
  if (audioRendered_ < now - kAudioLead || audioRendered_ > now + kAudioMaxQueued) audioRendered_ = now;
  // The lead applies while little is queued. If the device falls behind and holds 0.17 s, the
  // target drops to now + 0.03, and with more than 0.2 s queued it lies in the past and nothing is
  // added.
  const double ahead = std::min(now + kAudioLead, now + kAudioMaxQueued - queued);
  if (ahead <= audioRendered_) return;
  std::size_t frames = static_cast<std::size_t>((ahead - audioRendered_) * kSampleRate);
  frames = std::min(frames, audioBuffer_.size() / 2);
  if (frames == 0) return;
  // The buffer still holds the last stretch, which would otherwise be mixed in again.
  std::fill(audioBuffer_.begin(), audioBuffer_.begin() + static_cast<std::ptrdiff_t>(frames * 2), 0.0f);
  mixer_.render(audioBuffer_.data(), frames, audioRendered_);
  // Several loud sounds can add up beyond full scale, so the mix is cut to the range of float
  // samples.
  for (std::size_t i = 0; i < frames * 2; ++i) audioBuffer_[i] = std::clamp(audioBuffer_[i], -1.0f, 1.0f);
  SDL_QueueAudio(audioDevice_, audioBuffer_.data(), static_cast<Uint32>(frames * 2 * sizeof(float)));
  // Advances by the whole frames really queued, not to the target, so the fraction lost in
  // rounding is rendered next time and the clock does not drift.
  audioRendered_ += static_cast<double>(frames) / kSampleRate;
}

// Draws the scene off-screen, paints the UI over it, copies the result to the window and swaps.
// The scene goes first because the world canvases and labels are placed through the camera it has
// just used.
void SdlWindow::draw() {
  SDL_GL_MakeCurrent(window_, context_);
  std::string error;
  if (!makeFramebuffer(error)) {
    log::error("window: " + error);
    return;
  }
  stats_ = FrameStats{};
  freshLayout();

  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  scene_->draw(engine_, width_, height_, stats_);

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // The background list lies beneath ImGui's windows, so the game's UI stays under the console.
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  painter_.paintWorldCanvases(list, engine_, *scene_, Vec2(static_cast<float>(width_), static_cast<float>(height_)));
  painter_.paintWorldLabels(list, engine_, *scene_);
  painter_.paint(list, layout_);
  stats_.uiItems = static_cast<int>(layout_.items().size());
  std::string entered;
  console_.draw(static_cast<float>(width_), static_cast<float>(height_), entered);
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  // The UI is drawn into the same off-screen frame, in pixels of the drawable.
  data->FramebufferScale = ImVec2(1, 1);
  data->DisplaySize = ImVec2(static_cast<float>(width_), static_cast<float>(height_));
  ImGui_ImplOpenGL3_RenderDrawData(data);
  for (int i = 0; i < data->CmdListsCount; ++i) stats_.drawCalls += data->CmdLists[i]->CmdBuffer.Size;

  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Source and target have the same size, so nearest filtering copies pixel for pixel.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(window_);

  // A command typed this frame runs after the swap, when drawing is done, because it may change
  // the scene or the UI; hence the stale layout as well.
  if (!entered.empty() && options_.runCommand) {
    console_.addLine("> " + entered);
    std::string result = options_.runCommand(entered);
    if (!result.empty()) console_.addLine(std::move(result));
    layoutFresh_ = false;
  }
}

// Reads back the last frame drawn as RGBA rows from the top down. The sizes are those of the
// buffer, not the window, which may have been resized since.
bool SdlWindow::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  if (!fbo_) return false;
  SDL_GL_MakeCurrent(window_, context_);
  width = fbWidth_;
  height = fbHeight_;
  rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // OpenGL's rows run from the bottom.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from the outside in: with height 5, rows 0 and 4, then 1 and 3, while the middle
  // row stays where it is.
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  // Blending can leave partial alpha in the buffer, which would show as holes in a saved picture.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
  return true;
}

bool SdlWindow::saveScreenshot(const std::string& path, std::string& error) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!readPixels(rgba, w, h)) {
    error = "nothing drawn yet";
    return false;
  }
  return writePng(path, rgba, w, h, error);
}

}  // namespace

// On failure the half-started window is destroyed here and the reason is in error; the caller gets
// null and has nothing to clean up.
std::unique_ptr<GameWindow> GameWindow::open(Engine& engine, const WindowOptions& options, std::string& error) {
  auto w = std::make_unique<SdlWindow>(engine, options);
  if (!w->start(error)) return nullptr;
  return w;
}

}  // namespace eng

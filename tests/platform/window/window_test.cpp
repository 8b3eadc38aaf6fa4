// The windowed backend drawing a small scene: sky, a lit box, fog, a label, clicks on buttons,
// touch controls, the frame's draw calls and the screenshot of the game executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/ui/touch_control.h"
#include "platform/ui/ui.h"
#include "platform/window/png_file.h"
#include "tests/platform/window/window_fixture.h"

namespace eng::testing {
namespace {

// Builds small scenes in a test engine, shows them in a window and checks what comes back: pixels
// read after drawFrames, calls recorded by a component, input state, or lines run by the console.
// A test opens the window first and then adds a camera and widgets; the console tests set
// runCommand and bindings before that, because openWindow copies them into the window's options.
// Injected pointer and key events are acted on when processEvents or frame() runs. Three tests
// close the fixture's window again and run the whole game through app::runCommandLine, judging it
// by its exit code, output and files.
constexpr Color kSky{0.2f, 0.4f, 0.8f, 1};

// Keeps the names of its calls in order, so a test sees both which button fired and how often. The
// names given in describe are the strings a UiBinding uses to reach the methods, so the two must
// match.
class Pinged : public Behaviour<Pinged> {
 public:
  std::vector<std::string> calls;
  static void describe(ClassBuilder<Pinged>& c) {
    c.op("Front", &Pinged::Front);
    c.op("Back", &Pinged::Back);
  }
  void Front() { calls.push_back("Front"); }
  void Back() { calls.push_back("Back"); }
};

class SceneTest : public WindowTest {
 protected:
  GameObject& camera() { return mainCamera(kSky).gameObject(); }
  // The size is set on the renderer and not as a transform scale, and each box gets a material of
  // its own, named like the box.
  Renderer& box(const char* name, Vec3 at, Vec3 size, Color color) {
    GameObject& o = engine.createObject(name);
    o.transform().setPosition(at);
    auto& r = o.addComponent<Renderer>();
    r.mesh = MeshKind::Box;
    r.size = size;
    r.setSharedMaterial(Material::create(name, color));
    return r;
  }
  GameObject& canvas() { return makeCanvas(); }
};

TEST_F(SceneTest, SkyAtTheTopARedBoxAheadAndFogDarkeningTheFarBox) {
  openWindow();
  camera();
  Light& sun = engine.createObject("Sun").addComponent<Light>();
  sun.type = LightType::Directional;
  sun.transform().setRotation(Quat::euler(30, 0, 0));  // from above, behind the camera
  box("Red", {0, 0, 5}, Vec3::one(), Color::red());
  // Two white boxes, near and far, seen at the same size; only fog tells them apart.
  box("Near", {-1.6f, 0, 8}, {1, 1, 1}, Color::white());
  // Everything is five times the near box's: x 8 for 1.6, depth 40 for 8, size 5 for 1. Both boxes
  // therefore have 0.2 for x over depth, which puts them equally far from the centre.
  box("Far", {1.6f * 5, 0, 40}, {5, 5, 5}, Color::white());
  auto& fog = RenderSettings::of(engine);
  fog.fog = true;
  fog.fogMode = FogMode::Linear;
  fog.fogColor = Color::black();
  fog.fogStart = 5;
  // Linear fog from 5 to 60 covers about (8 - 5) / 55 = 5% at the near box's depth and (40 - 5) /
  // 55 = 64% at the far one's. The red box's front face, at 4.5, lies before the fog begins.
  fog.fogEnd = 60;
  drawFrames();

  // kSky times 255 is 51, 102, 204. No box reaches row 2, and the black fog must leave the sky as
  // it is.
  const Pixel top = at(kWidth / 2, 2);
  EXPECT_NEAR(top.r, 51, 2);
  EXPECT_NEAR(top.g, 102, 2);
  EXPECT_NEAR(top.b, 204, 2);

  const Pixel centre = at(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 100) << "the box ahead is lit";
  EXPECT_LT(centre.g, 20);
  EXPECT_LT(centre.b, 20);

  // The near box sits left of centre, the far one right, both at eye height.
  const int nearX = static_cast<int>(kWidth / 2 - 0.2f / 0.577f / 1.333f * kWidth / 2);
  // The offset is 0.2 / 0.577 / 1.333 * 160 = 41.6 pixels, so the columns are 118 and 201. The 0.2
  // is x over depth for both boxes, so moving either box means working this out again.
  const int farX = static_cast<int>(kWidth / 2 + 0.2f / 0.577f / 1.333f * kWidth / 2);
  const Pixel nearPx = at(nearX, kHeight / 2), farPx = at(farX, kHeight / 2);
  EXPECT_GT(nearPx.r, 60) << "the near box is visible";
  EXPECT_GT(nearPx.r, farPx.r + 40) << "fog darkens the far box (near " << nearPx.r << ", far " << farPx.r << ")";
  EXPECT_GT(farPx.r + farPx.g + farPx.b, 0) << "the far box still shows through the fog";
  // If the far box were missing, this pixel would be the sky, which also passes the sum check
  // above. This line tells the two apart.
  EXPECT_FALSE(farPx.r == 51 && farPx.g == 102) << "the far box is not the sky";

  // One instanced draw per mesh kind: three boxes, one call.
  EXPECT_EQ(window->stats().sceneDrawCalls, 1);
  // Together with the single call, this shows that the boxes were batched and not dropped,
  // although their materials differ.
  EXPECT_EQ(window->stats().instances, 3);
}

TEST_F(SceneTest, ALabelsTextLiesInsideItsRectangle) {
  openWindow();
  camera();
  GameObject& ui = canvas();
  GameObject& label = widget(ui, "Label", {40, 100}, {160, 40});
  auto& text = label.addComponent<Text>();
  text.text = "HEAD SHOT";
  text.fontSize = 28;
  text.color = Color::white();
  text.alignment = TextAnchor::MiddleLeft;
  drawFrames();

  // Window rows from the top: the label spans y = 240 - 140 .. 240 - 100.
  auto whiteIn = [&](int x0, int y0, int x1, int y1) {
    // Counts over a half-open rectangle, so x1 and y1 are left out. The sky's red of 51 and green
    // of 102 keep it well below the 200 needed in each channel.
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Pixel p = at(x, y);
        n += p.r > 200 && p.g > 200 && p.b > 200;
      }
    return n;
  };
  EXPECT_GT(whiteIn(40, 100, 200, 140), 50) << "text pixels inside the label";
  // The outer areas start five pixels away from the label's edges (95 for 100, 145 for 140, 205
  // for 200), which leaves a little room at the border.
  EXPECT_EQ(whiteIn(0, 0, kWidth, 95), 0) << "none above it";
  EXPECT_EQ(whiteIn(0, 145, kWidth, kHeight), 0) << "none below it";
  EXPECT_EQ(whiteIn(205, 95, kWidth, 145), 0) << "none to the right";
}

TEST_F(SceneTest, AClickCallsTheTopMostInteractableButtonsBinding) {
  openWindow();
  camera();
  GameObject& target = engine.createObject("Receiver");
  auto& rec = target.addComponent<Pinged>();
  GameObject& ui = canvas();
  // Two overlapping buttons: the later one is drawn on top and takes the click, until it
  // stops being interactable; a picture over both never catches it.
  GameObject& back = widget(ui, "BackButton", {100, 80}, {120, 80});
  back.addComponent<Image>();
  back.addComponent<Button>().onClick.push_back(UiBinding{target.ref(), "Back", {}});
  GameObject& front = widget(ui, "FrontButton", {140, 100}, {120, 80});
  front.addComponent<Image>();
  auto& frontButton = front.addComponent<Button>();
  frontButton.onClick.push_back(UiBinding{target.ref(), "Front", {}});
  // The cover is created last and spans the whole canvas, but it has an Image and no Button. A
  // click must pass through it to the buttons below.
  widget(ui, "Cover", {0, 0}, {320, 240}).addComponent<Image>().color = Color(0, 0, 0, 0.2f);
  drawFrames(1);

  // Canvas (160, 130) is window pixel (160, 110): inside both.
  window->injectPointer(160, 110, true);
  // The press and the release are both queued before one processEvents, and the pair must give one
  // call, not one for each event.
  window->injectPointer(160, 110, false);
  window->processEvents();
  EXPECT_EQ(rec.calls, std::vector<std::string>{"Front"});

  frontButton.interactable = false;
  // The change is stepped and drawn before the next click, which must then fall through to the
  // button behind instead of being swallowed by the disabled one.
  window->frame(kFrame);
  window->injectPointer(160, 110, true);
  window->injectPointer(160, 110, false);
  window->processEvents();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"Front", "Back"}));

  // Pressed on a button and let go elsewhere: no click.
  window->injectPointer(110, 140, true);
  // The press at canvas (110, 100) is inside the back button only, since the front one starts at x
  // = 140. The release at canvas (10, 230) is on neither, so the count stays at two.
  window->injectPointer(10, 10, false);
  window->processEvents();
  EXPECT_EQ(rec.calls.size(), 2u);
}

TEST_F(SceneTest, TouchControlsDriveTheInputKitsNames) {
  openWindow();
  camera();
  GameObject& ui = canvas();
  auto& fire = widget(ui, "FireButton", {220, 20}, {80, 80}).addComponent<TouchControl>();
  fire.button = "Fire";
  auto& stick = widget(ui, "MoveStick", {20, 20}, {100, 100}).addComponent<TouchControl>();
  stick.kind = TouchControlKind::Stick;
  stick.axisX = "Joystick Move X";
  stick.axisY = "Joystick Move Y";
  drawFrames(1);
  TouchInput& in = engine.input();

  // Fire: held while the pointer is down on it.
  window->injectPointer(260, 180, true);
  window->processEvents();
  // The pointer reaches the control in processEvents, and the button is read after an engine step.
  // The same order is kept for the release and for the stick.
  engine.step(kFrame);
  EXPECT_TRUE(in.getButton("Fire"));
  window->injectPointer(260, 180, false);
  window->processEvents();
  engine.step(kFrame);
  EXPECT_FALSE(in.getButton("Fire"));

  // The stick: centre at window (70, 170), radius 50; pushed right and up to the edge.
  window->injectPointer(70, 170, true);
  window->injectPointerMotion(120, 145);
  window->processEvents();
  engine.step(kFrame);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Joystick Move X"), 1.0f);
  // The pointer moved 50 right and 25 up, and over the radius of 50 that is 1.0 and 0.5. The push
  // is about 56 long, more than the radius, so these values hold only if each axis is limited by
  // itself; shortening the whole push to the circle would give about 0.89 and 0.45. Window y grows
  // downwards, so going from 170 to 145 is a positive Y.
  EXPECT_FLOAT_EQ(in.getAxisRaw("Joystick Move Y"), 0.5f);
  window->injectPointer(120, 145, false);
  window->processEvents();
  engine.step(kFrame);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Joystick Move X"), 0.0f);
}

TEST_F(SceneTest, TheGameWritesAScreenshotOfAMission) {
  // Opens its own window inside the runner; this only checks that a display is there.
  openWindow();
  window.reset();
  // The process id in the name keeps test processes running at the same time from writing to, or
  // removing, each other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bl-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string shot = (dir / "mission.png").string();
  const std::vector<std::string> args = {"--scene", "Building_v2", "--screenshot", shot, "--frames", "3",
                                         "--size", "320x180", "--data-dir", dir.string(), "--quiet", "--seed", "1"};
  // The views point into the strings of args, so args must stay alive and unchanged until the run
  // is over.
  std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out, err;
  std::istringstream in;
  EXPECT_EQ(app::runCommandLine(views, out, err, in), app::kExitOk) << err.str();
  EXPECT_NE(out.str().find("end -> exit 0 (frames done)"), std::string::npos) << out.str();
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(readPng(shot, rgba, w, h, error)) << error;
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 180);
  std::filesystem::remove_all(dir);
}

TEST_F(SceneTest, AScriptSetsTheSceneUpBeforeTheScreenshotIsDrawn) {
  openWindow();
  window.reset();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bl-setup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string shot = (dir / "paused.png").string();
  const std::vector<std::string> args = {"--scene", "Building_v2", "--script", "-", "--screenshot", shot, "--frames", "2",
                                         "--size", "320x180", "--data-dir", dir.string(), "--quiet", "--seed", "1"};
  std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out, err;
  // With "--script -" the runner takes these lines from `in`. The one expect line is the single
  // check in "1 of 1 checks passed".
  std::istringstream in("wait 3\nclick PauseGame\nexpect active PauseScreen true\n");
  EXPECT_EQ(app::runCommandLine(views, out, err, in), app::kExitOk) << err.str() << out.str();
  const std::string transcript = out.str();
  EXPECT_NE(transcript.find("1 of 1 checks passed"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("(frames done)"), std::string::npos) << "the frames are drawn after the script: " << transcript;
  EXPECT_TRUE(std::filesystem::exists(shot));
  std::filesystem::remove_all(dir);
}

TEST_F(SceneTest, AWindowedRunKeepsTheEngineLogOffTheTerminalAndInItsFile) {
  openWindow();
  window.reset();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bl-log-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string shot = (dir / "shot.png").string();
  // Not quiet: a player's run.
  const std::vector<std::string> args = {"--scene", "Building_v2", "--screenshot", shot, "--frames", "30",
                                         "--size", "320x180", "--data-dir", dir.string(), "--seed", "1"};
  std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out, err;
  std::istringstream in;
  // Echo is switched on before the run, so information lines missing from the terminal are the
  // run's doing and not a setting left off by the test.
  log::setEcho(true);
  ::testing::internal::CaptureStderr();
  const int status = app::runCommandLine(views, out, err, in);
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  // Echo goes off and the capture ends before the first check, so failure messages are not caught
  // in the captured text.
  log::setEcho(false);
  EXPECT_EQ(status, app::kExitOk) << err.str();
  std::ifstream file(dir / "engine.log");
  std::string line;
  int information = 0;
  while (std::getline(file, line)) {
    // rfind with position 0 matches only at the start of the line. Warnings and errors may appear
    // on the terminal, so they are left out of the comparison.
    if (line.rfind("warning: ", 0) == 0 || line.rfind("error: ", 0) == 0) continue;
    ++information;
    EXPECT_EQ(terminal.find(line), std::string::npos) << "on the terminal: " << line;
  }
  // If the log could not be opened, the loop would not run once and nothing above would fail; this
  // count catches that.
  EXPECT_GT(information, 0) << "the log file holds the information lines";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace eng::testing

namespace eng::testing {
namespace {

TEST_F(SceneTest, TheConsoleOpensOnBackquoteRunsALineAndKeepsTheKeysFromTheGame) {
  static constexpr KeyBinding kKeys[] = {{"W", BindingAction::Hold, "Forward"}};
  // The bindings are a span, which doesn't own its keys. The array is static because the fixture's
  // window is destroyed only after the test body has returned.
  bindings = kKeys;
  std::vector<std::string> ran;
  recordConsoleLines(ran);
  openWindow();
  camera();
  frame();
  window->injectKey("`", true);
  window->injectText("`");  // the key's own character is never typed
  window->injectKey("`", false);
  frame();
  EXPECT_TRUE(window->consoleOpen());
  frame();
  window->injectText("scene");
  frame();
  window->injectKey("Return", true);
  frame();
  window->injectKey("Return", false);
  frame();
  // Return stayed down over a whole frame before its release, yet the line must be run once only.
  EXPECT_EQ(ran, std::vector<std::string>{"scene"});
  window->injectKey("W", true);
  frame();
  EXPECT_FALSE(engine.input().getButton("Forward")) << "typing is not playing";
  // W is released while the console is still open, so the later press is a new one and not a key
  // held over from typing.
  window->injectKey("W", false);

  window->injectKey("`", true);
  window->injectKey("`", false);
  frame();
  EXPECT_FALSE(window->consoleOpen());
  window->injectKey("W", true);
  frame();
  EXPECT_TRUE(engine.input().getButton("Forward")) << "closed, the keys play again";
}

TEST_F(SceneTest, AReturnTappedWithinOneFrameStillEntersTheLine) {
  std::vector<std::string> ran;
  recordConsoleLines(ran);
  openWindow();
  camera();
  window->injectKey("`", true);
  window->injectKey("`", false);
  frame();
  frame();
  for (const char* line : {"scene", "time"}) {
    window->injectText(line);
    window->injectKey("Return", true);  // press and release before the next frame
    window->injectKey("Return", false);
    frame();
    frame();
  }
  // The second line must arrive as "time" and not "scenetime", which also shows that entering a
  // line empties the field and leaves the console open.
  EXPECT_EQ(ran, (std::vector<std::string>{"scene", "time"}));
}

}  // namespace
}  // namespace eng::testing

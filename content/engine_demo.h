#pragma once
// A small scene that shows the engine at work headless: objects moving (a patrol driven by a
// component, a lift driven by a tween), a routine printing its steps, a delayed call that
// plays a sound, and a stored counter ("DemoRuns") that grows by one per run (a reload of the
// scene in the same run does not count again). Everything it does is printed through the
// engine log.
namespace eng {
class Engine;
}

inline constexpr const char* kEngineDemoScene = "EngineDemo";
// The settings key the demo counts its runs in.
inline constexpr const char* kDemoRunsKey = "DemoRuns";

void registerEngineDemo(eng::Engine& engine);

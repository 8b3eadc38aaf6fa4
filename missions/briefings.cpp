/*
 * Types mission texts character by character in routines, and in two of its three classes also
 * brings in the gameplay by a timed call. awake() starts the typing and the timer side by side and
 * neither waits for the other, so the hand-over comes after its fixed delay even if the text is
 * unfinished. Each routine types from its own copy of the text and looks its label up again after
 * every wait, since the label may be gone by then.
 */
#include "missions/briefings.h"

#include <string_view>

#include "core/mission_table.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "missions/game_controller.h"
#include "missions/operation_names.h"
#include "missions/typewriter.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"

namespace {

void show(const eng::ObjectRef& o, bool on) {
  if (eng::GameObject* g = o.get()) g->setActive(on);
}

// Null for a negative index or one past the end, so a mission number from the settings can be used
// unchecked. The pointer leads into the list and holds only until the list changes.
template <class T>
const T* at(const std::vector<T>& list, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < list.size() ? &list[static_cast<std::size_t>(i)] : nullptr;
}

// The typing sound is looked for on the label's own object; a missing label or source gives null
// and the text is typed silently.
eng::AudioSource* typingSound(const eng::Ref<eng::Text>& label) {
  eng::Text* t = label.get();
  return t ? t->gameObject().getComponent<eng::AudioSource>() : nullptr;
}

}  // namespace

// --- cutSceneCameraHandler ---------------------------------------------------------------------

void cutSceneCameraHandler::describe(eng::ClassBuilder<cutSceneCameraHandler>& c) {
  c.op(ops::skipButton, &cutSceneCameraHandler::skipButton);
  c.op(ops::onOff, &cutSceneCameraHandler::onOff);
  c.sends(ops::skipButton);
  c.sends(ops::onOff);
}

bool cutSceneCameraHandler::isBombMission(int mission) { return mission_table::hasBomb(mission); }

void cutSceneCameraHandler::awake() {
  // Stays true until onOff() ends the briefing.
  holding_ = true;
  invoke(ops::skipButton, kSkipAfter);
  if (SoundManager* sound = SoundManager::instance.get()) sound->StopBgMusic();
  // "Level" picks the camera, the text and the briefing; a mission the lists do not have
  // shows none of them.
  mission_ = engine().settings().getInt(keys::Level, 0);
  if (const eng::ObjectRef* cam = at(cutScenecamera, mission_)) show(*cam, true);
  // Both lists must have the mission, because typeBriefing() indexes them without a check of its
  // own.
  if (at(MissionText, mission_) && at(LevelsDetail, mission_)) startRoutine(typeBriefing(mission_));
  invoke(ops::onOff, kBriefingSeconds);
  show(timecanVas, isBombMission(mission_));
}

eng::Routine cutSceneCameraHandler::typeBriefing(int mission) {
  // The text gathers in a member, so what an earlier briefing left there has to go first.
  str.clear();
  const std::string text = LevelsDetail[static_cast<std::size_t>(mission)];  // kept: the list may change
  const eng::Ref<eng::Text> label = MissionText[static_cast<std::size_t>(mission)];
  if (eng::AudioSource* sound = typingSound(label)) sound->play();
  // The step is the length of one character, which may be several bytes: if i is 4 and its
  // character ends at 6, both bytes are added together and the label shows no broken half. The
  // loop moves on only because that end lies beyond i.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = typewriter::nextCharacterEnd(text, i);
    str.append(text, i, end - i);
    i = end;
    if (eng::Text* t = label.get()) t->text = str;
    co_await eng::wait(kLetterSeconds);
  }
  // Looked up afresh, since the label and its sound may have gone while the text was being typed.
  if (eng::AudioSource* sound = typingSound(label)) sound->stop();
}

// Called by the timer from awake(); it only reveals the button, and the briefing itself ends in
// onOff().
void cutSceneCameraHandler::skipButton() { show(SkipButton, true); }

void cutSceneCameraHandler::onOff() {
  // The mission may have ended under the briefing; its result screen keeps the controls hidden.
  GameController* controller = engine().findComponent<GameController>();
  // Without a GameController there is no result to protect, so the controls are shown.
  if (!controller || !controller->isFinishedLevel) show(gamePlay, true);
  // Uses the mission remembered by awake(), so the camera switched off is the one switched on,
  // even if "Level" has changed since.
  if (const eng::ObjectRef* cam = at(cutScenecamera, mission_)) show(*cam, false);
  show(skipCanvas, false);
  holding_ = false;
}

// --- flangandbombcutsceneScript ----------------------------------------------------------------

void flangandbombcutsceneScript::describe(eng::ClassBuilder<flangandbombcutsceneScript>& c) {
  c.op(ops::ShowGameplay, &flangandbombcutsceneScript::ShowGameplay);
  c.sends(ops::ShowGameplay);
  c.sendsTo<GameController>(ops::ShowWeapon);
}

void flangandbombcutsceneScript::awake() {
  show(Gameplay, false);
  // typeMessage() appends straight to the label, so any text already in it would stand before the
  // message.
  if (eng::Text* t = textComp.get()) t->text.clear();
  if (SoundManager* sound = SoundManager::instance.get()) sound->StopBgMusic();
  startRoutine(typeMessage());
  invoke(ops::ShowGameplay, kHandOverSeconds);
}

eng::Routine flangandbombcutsceneScript::typeMessage() {
  const std::string text = message;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = typewriter::nextCharacterEnd(text, i);
    if (eng::Text* t = textComp.get()) t->text.append(text, i, end - i);
    i = end;
    // Each character costs a frame plus kLetterSeconds, so the typing takes longer than the pauses
    // alone add up to.
    co_await eng::nextFrame();
    co_await eng::wait(kLetterSeconds);
  }
}

void flangandbombcutsceneScript::ShowGameplay() {
  // Has to come before the search below: the controller sits on a child of Gameplay and counts as
  // active in the hierarchy only once its parent is on.
  show(Gameplay, true);
  if (eng::GameObject* gameplay = Gameplay.get())
    if (eng::Transform* first = gameplay->transform().child(0))
      if (auto* controller = first->gameObject().getComponent<GameController>())
        if (controller->gameObject().activeInHierarchy()) controller->startRoutine(ops::ShowWeapon);
  // Hides this cutscene's own object once the gameplay has been shown and the weapon routine
  // started.
  gameObject().setActive(false);
  show(GameplayCam, false);
}

// --- textTyper ---------------------------------------------------------------------------------

void textTyper::awake() {
  if (eng::Text* t = textComp.get()) t->text.clear();
  const int mission = engine().settings().getInt(keys::Level, 0);
  // Guards the unchecked index in typeText(). For a mission without a message no routine starts,
  // and NextButton keeps the state it has.
  if (at(message, mission)) startRoutine(typeText(mission));
}

eng::Routine textTyper::typeText(int mission) {
  const std::string text = message[static_cast<std::size_t>(mission)];
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = typewriter::nextCharacterEnd(text, i);
    if (eng::Text* t = textComp.get()) t->text.append(text, i, end - i);
    i = end;
    co_await eng::nextFrame();
    co_await eng::wait(letterPause);
  }
  // The button becomes usable only when the whole text is out; an empty text skips the loop and
  // enables it at once.
  if (eng::Button* b = NextButton.get()) b->interactable = true;
}

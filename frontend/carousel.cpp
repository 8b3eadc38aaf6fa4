/*
 * Snaps a scroll bar to evenly spaced items, and scales and tints them to show which one is
 * selected. While the pointer is held, update() copies the bar into scroll_pos; otherwise it eases
 * the bar towards the item that scroll_pos falls on. A click sets scroll_pos to the clicked item's
 * position, so clicks and drags end in the same easing. itemAt() picks the selection for both the
 * bar and the styling.
 */
#include "frontend/carousel.h"

#include <string>

#include "frontend/operation_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"

namespace {

// Covers a tenth of the remaining distance per call, so the scale nears its goal without a jump:
// from 0.8 towards 1.0 the first step gives 0.82.
void easeScale(eng::Transform& t, float towards) {
  const eng::Vec3 s = t.localScale();
  t.setLocalScale({s.x + (towards - s.x) * swipe::kEase, s.y + (towards - s.y) * swipe::kEase, 0});
}

}  // namespace

void swipe::describe(eng::ClassBuilder<swipe>& c) { c.op(ops::WhichBtnClicked, &swipe::WhichBtnClicked); }

// The items sit at 0, d, 2d ... 1. One item has no neighbour to divide the bar with: it owns all
// of it.
float swipe::step() const { return pos.size() > 1 ? 1.0f / static_cast<float>(pos.size() - 1) : 1.0f; }

// With three items at 0, 0.5 and 1, half is 0.25, so 0.3 falls on item 1. Both comparisons are
// strict, so 0.25 itself gives -1, as does an empty list.
int swipe::itemAt(float position) const {
  if (pos.size() == 1) return 0;
  const float half = step() / 2;
  for (std::size_t i = 0; i < pos.size(); ++i)
    if (pos[i] - half < position && position < pos[i] + half) return static_cast<int>(i);
  return -1;
}

void swipe::update() {
  const std::size_t n = transform().childCount();
  if (pos.size() != n) pos.resize(n);

  if (runIt) {
    // Overwrites the "clicked" name that WhichBtnClicked() searches for, so that a later click
    // does not stop at this button.
    if (eng::Button* b = takeTheBtn.get()) b->gameObject().setName(".");
    time += engine().time().deltaTime;
    if (time > 1) {
      time = 0;
      runIt = false;
    }
  }
  if (n == 0) return;

  const float d = step();
  for (std::size_t i = 0; i < n; ++i) pos[i] = d * static_cast<float>(i);

  eng::Scrollbar* bar = nullptr;
  if (eng::GameObject* o = scrollbar.get()) bar = o->getComponent<eng::Scrollbar>();
  if (engine().input().pointerHeld()) {
    if (bar) scroll_pos = bar->value;
  } else if (bar) {
    // scroll_pos keeps its last held or clicked value while the bar moves, so the target stays the
    // same throughout the easing.
    const int target = itemAt(scroll_pos);
    if (target >= 0) bar->setValue(bar->value + (pos[static_cast<std::size_t>(target)] - bar->value) * kEase);
  }
  styleItems(itemAt(scroll_pos));
}

void swipe::styleItems(int selected) {
  if (selected >= 0 && selected != logged_) {
    eng::log::warning("Current Selected Level" + std::to_string(selected));
    logged_ = selected;
  }
  eng::GameObject* images = imageContent.get();
  const std::size_t imageCount = images ? images->transform().childCount() : 0;
  for (std::size_t i = 0; i < pos.size(); ++i) {
    const bool chosen = static_cast<int>(i) == selected;
    if (eng::Transform* item = transform().child(i)) easeScale(*item, chosen ? kSelectedScale : kOtherScale);
    if (i >= imageCount) continue;
    eng::Transform* image = images->transform().child(i);
    easeScale(*image, chosen ? kSelectedImageScale : kOtherScale);
    const std::size_t colour = chosen ? 1 : 0;
    if (colour < colors.size())
      if (auto* picture = image->gameObject().getComponent<eng::Image>()) picture->color = colors[colour];
  }
}

void swipe::WhichBtnClicked(eng::GameObject* btn) {
  if (!btn) return;
  eng::Transform* parent = btn->transform().parent();
  if (!parent) return;
  btn->setName("clicked");
  int k = -1;
  for (std::size_t i = 0; i < parent->childCount(); ++i)
    if (parent->child(i)->gameObject().name() == "clicked") {
      k = static_cast<int>(i);
      break;
    }
  // Only an item of this carousel can be eased onto.
  if (k < 0 || static_cast<std::size_t>(k) >= pos.size()) return;
  btnNumber = k;
  takeTheBtn = btn->getComponent<eng::Button>();
  time = 0;
  scroll_pos = pos[static_cast<std::size_t>(k)];
  runIt = true;
}

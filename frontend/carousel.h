#pragma once
// The snapping carousel: on the scroll view's content object, whose children are the items.
// While the pointer is held the carousel follows the scroll bar; once it is let go the bar eases
// onto the nearest item, which grows and takes the selected colour. Clicking an item eases onto
// that item.
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

namespace eng {
class GameObject;
}

class swipe : public eng::Behaviour<swipe> {
 public:
  static constexpr float kEase = 0.1f;  // share of the way covered each frame
  static constexpr float kSelectedScale = 1.0f;
  static constexpr float kSelectedImageScale = 1.2f;
  static constexpr float kOtherScale = 0.8f;

  std::vector<eng::Color> colors;  // [0] items not selected, [1] the selected item
  eng::ObjectRef scrollbar;        // carries the horizontal Scrollbar, value 0..1
  eng::ObjectRef imageContent;     // its children are the items' images, in the items' order
  float scroll_pos = 0;
  std::vector<float> pos;
  bool runIt = false;
  float time = 0;
  eng::Ref<eng::Button> takeTheBtn;
  int btnNumber = 0;

  static void describe(eng::ClassBuilder<swipe>& c);

  void update() override;

  // Bound to each item's button, with the button's own object as the argument.
  void WhichBtnClicked(eng::GameObject* btn);

  // The item whose stretch of the bar holds `position`, or -1 (exactly between two items).
  int itemAt(float position) const;

 private:
  float step() const;
  void styleItems(int selected);
  int logged_ = -1;  // the selection last written to the log
};

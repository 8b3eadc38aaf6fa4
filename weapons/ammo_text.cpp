#include "weapons/ammo_text.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

void AmmoText::awake() {
  if (!guiTextComponent) guiTextComponent = getComponent<eng::Text>();
}

void AmmoText::update() { refresh(); }

void AmmoText::refresh() {
  if (ammoGui == oldAmmo && ammoGui2 == oldAmmo2 && showMags == oldShowMags) return;
  oldAmmo = ammoGui;
  oldAmmo2 = ammoGui2;
  oldShowMags = showMags;
  eng::Text* t = guiTextComponent.get();
  if (!t) return;
  // Short numbers stay within the string's own buffer, so a burst of fire allocates nothing.
  if (showMags) {
    t->text = std::to_string(ammoGui);
    t->text += " / ";
    t->text += std::to_string(ammoGui2);
  } else {
    t->text = std::to_string(ammoGui2);
  }
}

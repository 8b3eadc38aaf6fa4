/*
 * Builds the weapons' looks from one table of coloured primitives, each row tagged with the shape
 * it belongs to. shapeOf picks the shape for a catalogue entry. From the matching rows buildModel
 * then makes child objects with renderers, figureGun fills the gun a figure holds, and
 * registerIcons draws flat side views for the sprite book. Since all of them filter the same
 * table, an edit to one row changes the model, the held gun and the icon together.
 */
#include "content/weapon_models.h"

#include <iterator>
#include <memory>
#include <string>

#include <algorithm>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/figure.h"
#include "platform/render/render.h"
#include "platform/ui/sprites.h"

namespace weapon_models {

namespace {

using eng::MeshKind;
using eng::Vec3;
namespace wc = weapon_catalogue;

// The values index kFinish, so both lists must keep the same order: Wood is 3 and picks the fourth
// colour. A finish added here needs its colour at the same position.
enum Finish : uint8_t { Steel, Dark, Polymer, Wood, Glass, Blade, Olive, String };
constexpr eng::Color kFinish[] = {
    {0.3f, 0.31f, 0.34f, 1}, {0.13f, 0.13f, 0.15f, 1}, {0.22f, 0.21f, 0.19f, 1}, {0.45f, 0.28f, 0.13f, 1},
    {0.15f, 0.3f, 0.4f, 1},   {0.62f, 0.64f, 0.68f, 1}, {0.25f, 0.3f, 0.18f, 1}, {0.85f, 0.82f, 0.7f, 1},
};

// Cylinders stand along y; a barrel lies along z.
constexpr Vec3 kLying{90, 0, 0};

// One primitive of one shape, placed in the model's own space with z towards the muzzle and y up.
// Rows name only what differs from these defaults, so a row without a mesh is a box and one
// without a finish is Steel. Readers filter by shape, so the rows of a shape need not be adjacent.
struct Part {
  Shape shape = Shape::None;
  const char* name = "";
  MeshKind mesh = MeshKind::Box;
  Vec3 centre{0, 0, 0};
  Vec3 size{0, 0, 0};  // a lying cylinder: (diameter, length, diameter)
  Vec3 euler{0, 0, 0};
  Finish finish = Steel;
};

// clang-format off
constexpr Part kParts[] = {
    {.shape = Shape::Pistol, .name = "Body", .centre = {0, 0.02f, 0.04f}, .size = {0.036f, 0.05f, 0.2f}},
    {.shape = Shape::Pistol, .name = "Barrel", .mesh = MeshKind::Cylinder, .centre = {0, 0.025f, 0.15f}, .size = {0.018f, 0.03f, 0.018f}, .euler = kLying, .finish = Dark},
    {.shape = Shape::Pistol, .name = "Grip", .centre = {0, -0.06f, -0.02f}, .size = {0.034f, 0.12f, 0.05f}, .euler = {-12, 0, 0}, .finish = Polymer},
    {.shape = Shape::Pistol, .name = "Magazine", .centre = {0, -0.125f, -0.035f}, .size = {0.03f, 0.02f, 0.05f}, .finish = Dark},
    {.shape = Shape::Pistol, .name = "Sight", .centre = {0, 0.05f, 0.12f}, .size = {0.008f, 0.012f, 0.01f}, .finish = Dark},

    {.shape = Shape::Smg, .name = "Body", .centre = {0, 0, 0.02f}, .size = {0.05f, 0.09f, 0.26f}},
    {.shape = Shape::Smg, .name = "Barrel", .mesh = MeshKind::Cylinder, .centre = {0, 0.015f, 0.21f}, .size = {0.024f, 0.14f, 0.024f}, .euler = kLying, .finish = Dark},
    {.shape = Shape::Smg, .name = "Magazine", .centre = {0, -0.14f, 0.06f}, .size = {0.032f, 0.2f, 0.045f}, .euler = {8, 0, 0}, .finish = Dark},
    {.shape = Shape::Smg, .name = "Grip", .centre = {0, -0.09f, -0.07f}, .size = {0.034f, 0.1f, 0.045f}, .euler = {-12, 0, 0}, .finish = Polymer},
    {.shape = Shape::Smg, .name = "Stock", .centre = {0, -0.01f, -0.22f}, .size = {0.02f, 0.045f, 0.2f}, .finish = Dark},

    {.shape = Shape::Rifle, .name = "Body", .centre = {0, 0, 0.02f}, .size = {0.06f, 0.1f, 0.38f}},
    {.shape = Shape::Rifle, .name = "Handguard", .centre = {0, 0.005f, 0.3f}, .size = {0.055f, 0.07f, 0.2f}, .finish = Polymer},
    {.shape = Shape::Rifle, .name = "Barrel", .mesh = MeshKind::Cylinder, .centre = {0, 0.01f, 0.48f}, .size = {0.022f, 0.2f, 0.022f}, .euler = kLying, .finish = Dark},
    {.shape = Shape::Rifle, .name = "Magazine", .centre = {0, -0.12f, 0.1f}, .size = {0.04f, 0.16f, 0.07f}, .euler = {14, 0, 0}, .finish = Dark},
    {.shape = Shape::Rifle, .name = "Grip", .centre = {0, -0.09f, -0.08f}, .size = {0.036f, 0.1f, 0.05f}, .euler = {-15, 0, 0}, .finish = Polymer},
    {.shape = Shape::Rifle, .name = "Stock", .centre = {0, -0.02f, -0.3f}, .size = {0.045f, 0.1f, 0.24f}, .finish = Polymer},
    {.shape = Shape::Rifle, .name = "Sight", .centre = {0, 0.07f, 0.02f}, .size = {0.02f, 0.035f, 0.1f}, .finish = Dark},

    {.shape = Shape::Shotgun, .name = "Body", .centre = {0, 0, 0}, .size = {0.06f, 0.09f, 0.28f}},
    {.shape = Shape::Shotgun, .name = "Barrel", .mesh = MeshKind::Cylinder, .centre = {0, 0.02f, 0.38f}, .size = {0.034f, 0.5f, 0.034f}, .euler = kLying, .finish = Dark},
    {.shape = Shape::Shotgun, .name = "Magazine", .mesh = MeshKind::Cylinder, .centre = {0, -0.025f, 0.3f}, .size = {0.03f, 0.34f, 0.03f}, .euler = kLying, .finish = Steel},
    {.shape = Shape::Shotgun, .name = "Pump", .centre = {0, -0.03f, 0.3f}, .size = {0.05f, 0.05f, 0.16f}, .finish = Wood},
    {.shape = Shape::Shotgun, .name = "Stock", .centre = {0, -0.04f, -0.3f}, .size = {0.05f, 0.12f, 0.32f}, .euler = {6, 0, 0}, .finish = Wood},

    {.shape = Shape::Sniper, .name = "Body", .centre = {0, 0, 0.02f}, .size = {0.06f, 0.09f, 0.42f}, .finish = Olive},
    {.shape = Shape::Sniper, .name = "Barrel", .mesh = MeshKind::Cylinder, .centre = {0, 0.015f, 0.55f}, .size = {0.022f, 0.66f, 0.022f}, .euler = kLying, .finish = Dark},
    {.shape = Shape::Sniper, .name = "Magazine", .centre = {0, -0.08f, 0.06f}, .size = {0.04f, 0.07f, 0.08f}, .finish = Dark},
    {.shape = Shape::Sniper, .name = "Grip", .centre = {0, -0.08f, -0.12f}, .size = {0.036f, 0.1f, 0.05f}, .euler = {-18, 0, 0}, .finish = Olive},
    {.shape = Shape::Sniper, .name = "Stock", .centre = {0, -0.025f, -0.36f}, .size = {0.05f, 0.13f, 0.32f}, .finish = Olive},
    {.shape = Shape::Sniper, .name = "Scope", .mesh = MeshKind::Cylinder, .centre = {0, 0.09f, 0.02f}, .size = {0.042f, 0.34f, 0.042f}, .euler = kLying, .finish = Steel},
    {.shape = Shape::Sniper, .name = "Scope Mount", .centre = {0, 0.055f, 0.02f}, .size = {0.025f, 0.035f, 0.12f}, .finish = Dark},
    {.shape = Shape::Sniper, .name = "Lens", .mesh = MeshKind::Cylinder, .centre = {0, 0.09f, 0.193f}, .size = {0.04f, 0.01f, 0.04f}, .euler = kLying, .finish = Glass},

    {.shape = Shape::Lmg, .name = "Body", .centre = {0, 0, 0.02f}, .size = {0.08f, 0.12f, 0.44f}},
    {.shape = Shape::Lmg, .name = "Barrel", .mesh = MeshKind::Cylinder, .centre = {0, 0.015f, 0.46f}, .size = {0.032f, 0.46f, 0.032f}, .euler = kLying, .finish = Dark},
    {.shape = Shape::Lmg, .name = "Heat Shield", .centre = {0, 0.04f, 0.34f}, .size = {0.05f, 0.02f, 0.24f}, .finish = Steel},
    {.shape = Shape::Lmg, .name = "Magazine", .centre = {-0.02f, -0.13f, 0.06f}, .size = {0.1f, 0.14f, 0.14f}, .finish = Olive},
    {.shape = Shape::Lmg, .name = "Grip", .centre = {0, -0.1f, -0.12f}, .size = {0.04f, 0.1f, 0.05f}, .euler = {-15, 0, 0}, .finish = Polymer},
    {.shape = Shape::Lmg, .name = "Stock", .centre = {0, -0.02f, -0.34f}, .size = {0.06f, 0.12f, 0.26f}, .finish = Polymer},
    {.shape = Shape::Lmg, .name = "Bipod", .centre = {0, -0.09f, 0.52f}, .size = {0.05f, 0.14f, 0.02f}, .finish = Dark},

    {.shape = Shape::Bow, .name = "Body", .centre = {0, 0, 0.1f}, .size = {0.035f, 0.22f, 0.045f}, .finish = Wood},
    {.shape = Shape::Bow, .name = "Upper Limb", .centre = {0, 0.24f, 0.05f}, .size = {0.022f, 0.3f, 0.03f}, .euler = {-22, 0, 0}, .finish = Wood},
    {.shape = Shape::Bow, .name = "Lower Limb", .centre = {0, -0.24f, 0.05f}, .size = {0.022f, 0.3f, 0.03f}, .euler = {22, 0, 0}, .finish = Wood},
    {.shape = Shape::Bow, .name = "String", .centre = {0, 0, -0.04f}, .size = {0.004f, 0.72f, 0.004f}, .finish = String},
    {.shape = Shape::Bow, .name = "Barrel", .mesh = MeshKind::Cylinder, .centre = {0.02f, 0, 0.2f}, .size = {0.012f, 0.7f, 0.012f}, .euler = kLying, .finish = Wood},  // the nocked arrow

    {.shape = Shape::Knife, .name = "Body", .centre = {0, 0, -0.06f}, .size = {0.03f, 0.035f, 0.12f}, .finish = Polymer},
    {.shape = Shape::Knife, .name = "Guard", .centre = {0, 0, 0.005f}, .size = {0.04f, 0.06f, 0.012f}, .finish = Dark},
    {.shape = Shape::Knife, .name = "Barrel", .centre = {0, 0.004f, 0.1f}, .size = {0.006f, 0.032f, 0.19f}, .finish = Blade},  // the blade

    {.shape = Shape::Machete, .name = "Body", .centre = {0, 0, -0.07f}, .size = {0.03f, 0.04f, 0.14f}, .finish = Wood},
    {.shape = Shape::Machete, .name = "Guard", .centre = {0, 0, 0.005f}, .size = {0.035f, 0.05f, 0.012f}, .finish = Dark},
    {.shape = Shape::Machete, .name = "Barrel", .centre = {0, 0.01f, 0.22f}, .size = {0.006f, 0.06f, 0.42f}, .finish = Blade},  // the blade

    {.shape = Shape::Grenade, .name = "Body", .mesh = MeshKind::Sphere, .centre = {0, 0, 0}, .size = {0.07f, 0.085f, 0.07f}, .finish = Olive},
    {.shape = Shape::Grenade, .name = "Barrel", .mesh = MeshKind::Cylinder, .centre = {0, 0.05f, 0}, .size = {0.03f, 0.03f, 0.03f}, .finish = Steel},  // the fuse
    {.shape = Shape::Grenade, .name = "Lever", .centre = {0.02f, 0.03f, 0}, .size = {0.012f, 0.06f, 0.02f}, .euler = {0, 0, -20}, .finish = Steel},
};
// clang-format on

constexpr int partsOf(Shape shape) {
  // Each comparison adds 0 or 1; Shape::Sniper, for example, counts 8.
  int n = 0;
  for (const Part& p : kParts) n += p.shape == shape;
  return n;
}
// Stops the build when a shape has more rows than a figure's gun can hold; figureGun would
// otherwise drop the surplus parts silently. The loop ends at Grenade, so a shape placed after it
// in the enumeration would escape the check.
static_assert([] {
  for (int k = 0; k <= static_cast<int>(Shape::Grenade); ++k)
    if (partsOf(static_cast<Shape>(k)) > eng::FigureGun::kMaxParts) return false;
  return true;
}(), "every model fits in a figure's hands");

}  // namespace

// The switch settles the kinds that need no more than their own value, plus melee, where blocks
// decides between machete and knife. Only guns leave the switch and go on to the tests below it.
Shape shapeOf(const wc::WeaponEntry& entry) {
  switch (entry.kind) {
    case wc::Kind::Unarmed: return Shape::None;
    case wc::Kind::Shotgun: return Shape::Shotgun;
    case wc::Kind::Bow: return Shape::Bow;
    case wc::Kind::Grenade: return Shape::Grenade;
    case wc::Kind::Melee: return entry.blocks ? Shape::Machete : Shape::Knife;
    case wc::Kind::Gun: break;
  }
  // The first match wins, so the order matters: a gun with both pistolPose and a pistol shell is a
  // Pistol, not an Smg, and one with a zoomFov of 30 and viewClimb is a Sniper, not an Lmg. A gun
  // that meets none of the tests is a Rifle.
  if (entry.pistolPose) return Shape::Pistol;
  if (entry.zoomFov <= 30) return Shape::Sniper;  // a scoped rifle zooms far
  if (entry.viewClimb) return Shape::Lmg;
  if (entry.shell == wc::Shell::Pistol) return Shape::Smg;
  return Shape::Rifle;
}

// Returns the number of parts added under the parent. Shape::None has no rows, so it adds nothing
// and returns 0. Earlier parts are not removed: a second call on the same parent adds a second set
// beside the first.
int buildModel(eng::Engine& engine, eng::GameObject& parent, Shape shape) {
  // One material per finish and model, so the parts batch with every other box.
  std::shared_ptr<eng::Material> finishes[std::size(kFinish)];
  int made = 0;
  for (const Part& p : kParts) {
    if (p.shape != shape) continue;
    // Prefixed: "Barrel" and "Body" name props and bodies that scenes look up.
    eng::GameObject& o = engine.createObject(std::string("Gun ") + p.name, &parent);
    o.setLayer(parent.layer());
    o.transform().setLocalPosition(p.centre);
    o.transform().setLocalRotation(eng::Quat::euler(p.euler));
    auto& r = o.addComponent<eng::Renderer>();
    r.mesh = p.mesh;
    r.size = p.size;
    // A reference to the slot, not a copy, so the material made for the first part of a finish is
    // found by the later ones. A pistol's five parts share three materials: Steel, Dark and
    // Polymer. The slots are local, so another call makes its own.
    std::shared_ptr<eng::Material>& m = finishes[p.finish];
    if (!m) m = eng::Material::create("Weapon Finish", kFinish[p.finish]);
    r.setSharedMaterial(m);
    ++made;
  }
  return made;
}

// Copies the shape's rows in table order and measures how far the model reaches behind and ahead
// of its origin, which gives the hand and shoulder distances. Shape::None yields a gun with a
// count of 0, and the clamps then still give 0.1 for stock and 0.12 for foreGrip.
eng::FigureGun figureGun(Shape shape) {
  eng::FigureGun gun;
  gun.count = 0;
  // Distances from the origin, both positive. Starting at 0 keeps them from going negative when
  // the parts all lie on one side.
  float rear = 0, front = 0;
  for (const Part& p : kParts) {
    if (p.shape != shape || gun.count >= eng::FigureGun::kMaxParts) continue;
    eng::FigureGunPart& g = gun.parts[gun.count++];
    g.mesh = p.mesh;
    g.centre = p.centre;
    g.size = p.size;
    g.rotation = eng::Quat::euler(p.euler);
    g.color = kFinish[p.finish];
    // A lying cylinder's length is its y.
    const float half = p.mesh == MeshKind::Cylinder && p.euler.x != 0 ? p.size.y / 2 : p.size.z / 2;
    // The tilt of a box is ignored here, so the reach is approximate. For the rifle, the stock
    // gives 0.3 + 0.12 = 0.42 behind and the barrel 0.48 + 0.1 = 0.58 in front.
    rear = std::max(rear, -(p.centre.z - half));
    front = std::max(front, p.centre.z + half);
  }
  // Long guns sit with the butt in the shoulder and the leading hand halfway along the front;
  // the rest are held out in the hand.
  gun.pistol = !(shape == Shape::Smg || shape == Shape::Rifle || shape == Shape::Shotgun || shape == Shape::Sniper ||
                 shape == Shape::Lmg);
  // The rifle's 0.42 passes unchanged, the sniper's 0.52 is cut to 0.5 and the pistol's 0.06 is
  // raised to 0.1.
  gun.stock = std::clamp(rear, 0.1f, 0.5f);
  // Half of the rifle's 0.58 is 0.29; the sniper's 0.44 is cut to 0.4.
  gun.foreGrip = std::clamp(front * 0.5f, 0.12f, 0.4f);
  return gun;
}

// The gun is replaced even for Shape::None, so no parts of the previous weapon stay behind on a
// disarmed figure.
void holdIn(eng::Figure& figure, Shape shape) {
  figure.armed = shape != Shape::None;
  figure.gun = figureGun(shape);
}

// registerIcons stores the sprites under these same names, so a user of an icon should ask here
// rather than spell the name out. The switch has no default label, which lets a compiler that
// checks enum switches report a shape without a name.
const char* iconName(Shape shape) {
  switch (shape) {
    case Shape::None: return "";
    case Shape::Pistol: return "Icon Pistol";
    case Shape::Smg: return "Icon Smg";
    case Shape::Rifle: return "Icon Rifle";
    case Shape::Shotgun: return "Icon Shotgun";
    case Shape::Sniper: return "Icon Sniper";
    case Shape::Lmg: return "Icon Lmg";
    case Shape::Bow: return "Icon Bow";
    case Shape::Knife: return "Icon Knife";
    case Shape::Machete: return "Icon Machete";
    case Shape::Grenade: return "Icon Grenade";
  }
  return "";
}

// Works in two passes per shape: the first flattens the parts and finds their bounds, the second
// needs the finished bounds to centre and scale them. The loop starts at Pistol because
// Shape::None has nothing to draw, and it relies on the shapes up to Grenade having consecutive
// values.
void registerIcons(eng::Engine& engine) {
  auto& book = engine.ensureModule<eng::SpriteBook>();
  for (int k = static_cast<int>(Shape::Pistol); k <= static_cast<int>(Shape::Grenade); ++k) {
    const auto shape = static_cast<Shape>(k);
    // Side on: the model's z across, its y up; a lying cylinder's length is its y.
    struct Flat {
      // Centre and full extents in model units, and the angle in degrees.
      float x, y, w, h, angle;
      eng::Color color;
    };
    std::vector<Flat> flats;
    // The bounds start inside out, so the first part replaces all four of them.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const Part& p : kParts) {
      if (p.shape != shape) continue;
      const bool lying = p.mesh == MeshKind::Cylinder && p.euler.x != 0;
      // For a lying cylinder the swapped extents already account for its turn, so its angle is 0.
      // A box tilted about x turns from y towards z, which is clockwise in this view, hence the
      // minus sign: the rifle magazine's 14 becomes -14. Turns about the other axes are not
      // carried over, such as the -20 about z on the grenade's lever.
      const Flat f{p.centre.z, p.centre.y, lying ? p.size.y : p.size.z, lying ? p.size.x : p.size.y, lying ? 0 : -p.euler.x,
                   kFinish[p.finish]};
      // Uses the extents before tilting, so a corner of a tilted part may fall slightly outside
      // the bounds.
      x0 = std::min(x0, f.x - f.w / 2), x1 = std::max(x1, f.x + f.w / 2);
      y0 = std::min(y0, f.y - f.h / 2), y1 = std::max(y1, f.y + f.h / 2);
      flats.push_back(f);
    }
    // The longer side sets one scale for both axes, which keeps the proportions and leaves 4% free
    // at either end. The knife is 0.315 long and 0.06 high, so its scale is 0.92 / 0.315, about
    // 2.92. The 1e-3 floor keeps the divisor above zero even for a shape with no parts.
    const float scale = 0.92f / std::max({x1 - x0, y1 - y0, 1e-3f});
    // The middle of the bounds, not the model's origin, goes to the middle of the icon; the
    // knife's origin lies 0.0375 behind it and would leave the drawing off centre.
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    std::vector<eng::SpriteBox> boxes;
    for (const Flat& f : flats) {
      // Lifted towards white a little, so dark steel reads on the dark tiles.
      const eng::Color c{0.35f + 0.65f * f.color.r, 0.35f + 0.65f * f.color.g, 0.35f + 0.65f * f.color.b, 1};
      // Positions and sizes end up as fractions of a unit square. The angle needs no correction
      // because both axes share one scale.
      boxes.push_back({.centre = {0.5f + (f.x - cx) * scale, 0.5f + (f.y - cy) * scale},
                       .size = {f.w * scale, f.h * scale},
                       .angle = f.angle,
                       .color = c});
    }
    book.add(iconName(shape), std::move(boxes));
  }
}

}  // namespace weapon_models

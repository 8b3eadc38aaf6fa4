// Off-mesh links: where a link's ends are, and the link table that the build fills, kept in step
// with each link's switches every frame.
#include "platform/navigation/navigation.h"

#include "platform/core/game_object.h"
#include "platform/navigation/src/internal.h"

namespace eng {

// Worked out on each call, with the named transform taking precedence over the local offset, so a
// moved link reports its new start while the mesh keeps the one it was built with.
Vec3 OffMeshLink::startPos() const {
  if (GameObject* t = startTransform.get()) return t->transform().position();
  return transform().transformPoint(start);
}

Vec3 OffMeshLink::endPos() const {
  if (GameObject* t = endTransform.get()) return t->transform().position();
  return transform().transformPoint(end);
}

bool NavMeshSystem::Impl::linkActive(const nav::LinkEntry& e) const {
  const OffMeshLink* l = e.link.get();
  return l && l->activated && l->isActiveAndEnabled() && e.area != NavArea::NotWalkable;
}

// Writes flags only for a link whose state changed. Flags of 0 share no bit with an include mask,
// so a switched-off link stays in the mesh but passes() rejects it.
void NavMeshSystem::Impl::syncLinks() {
  if (!mesh) return;
  for (nav::LinkEntry& e : links) {
    if (!e.poly) continue;
    const bool on = linkActive(e);
    if (on == e.active) continue;
    e.active = on;
    mesh->setPolyFlags(e.poly, on ? nav::areaFlag(e.area) : 0);
  }
}

// The build stores each link's table index as userId; -1 means no mesh, no such connection or an
// index beyond the table.
int NavMeshSystem::Impl::linkIndexOf(dtPolyRef ref) const {
  const dtOffMeshConnection* con = mesh ? mesh->getOffMeshConnectionByRef(ref) : nullptr;
  return con && con->userId < links.size() ? static_cast<int>(con->userId) : -1;
}

OffMeshLinkData NavMeshSystem::Impl::linkData(int index, Vec3 start, Vec3 end) const {
  OffMeshLinkData d;
  d.valid = true;
  d.startPos = start;
  d.endPos = end;
  if (index >= 0 && static_cast<std::size_t>(index) < links.size()) {
    const nav::LinkEntry& e = links[static_cast<std::size_t>(index)];
    if (OffMeshLink* l = e.link.get()) d.owner = &l->gameObject();
    d.activated = e.active;
  }
  return d;
}

}  // namespace eng

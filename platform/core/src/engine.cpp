/*
 * Runs a scene's objects and components from creation to freed memory, behind thin Engine wrappers
 * that forward to EngineImpl. The frame step loads a pending scene, advances the clocks, runs
 * queued starts, takes fixed physics steps, walks the update and late update lists with routines
 * and delayed calls between them, then carries out queued destroys. Creation and cloning feed
 * activation, which calls awake, then onEnable, then queues start. Destruction clears the anchors
 * behind weak handles first and parks the memory in graveyards, because phase lists and running
 * loops still hold raw pointers. Flags on each component keep its hooks from running twice.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/input/input.h"
#include "platform/base/log.h"
#include "platform/store/settings_store.h"
#include "platform/core/src/recycled_blocks.h"
#include "platform/core/src/engine_impl.h"

namespace eng {

using detail::EngineImpl;

// The parameter is moved into options_, so the seed and the data directory are read from options_
// and not from the parameter. Members initialize in declaration order, so options_ must stay
// declared ahead of random_.
EngineImpl::EngineImpl(Engine& engine, Engine::Options options)
    : engine_(engine),
      time_(engine.time_),
      options_(std::move(options)),
      random_(options_.seed),
      scheduler_(engine),
      settings_(std::make_unique<SettingsStore>()),
      input_(std::make_unique<TouchInput>()),
      device_(std::make_unique<Device>()),
      analytics_(std::make_unique<Analytics>()) {
  // Without a data directory neither the settings nor the analytics file is opened here.
  if (!options_.dataDir.empty()) {
    const std::filesystem::path dir(options_.dataDir);
    settings_->open(dir / SettingsStore::kFileName);
    analytics_->openFile(dir / "analytics.jsonl");
  }
}

EngineImpl::~EngineImpl() = default;

// Runs while the engine is still whole: hooks and destructors of what goes may call it.
void EngineImpl::shutdown() {
  // Scheduled work goes first, since routines and delayed calls point at the components that are
  // cleared further down.
  scheduler_.clear();
  modules_.clear();
  // destroy, destroyNow and killComponent return at once for a component marked dead, so a
  // destructor that calls them does not start a second teardown. This path itself runs no
  // onDisable or onDestroy.
  for (auto& o : objects_)
    for (auto& c : o->components_) c->dead_ = true;
  instances_.clear();
  objects_.clear();
  graveyard_.clear();
  componentGraveyard_.clear();
}

// --- phase lists ---------------------------------------------------------------------------

void EngineImpl::PhaseList::add(Component* c) {
  // The slot keeps its own copy of the class order and creation number, so sorting needs no look
  // into the component.
  Slot s{c->typeInfo().order, c->seq_, c};
  // Inserting into slots now would shift entries under the index of the running walk, and a hook
  // could run twice or be missed. The newcomer waits for mergePending.
  if (walking) {
    pending.push_back(s);
    return;
  }
  // Keeps slots sorted by order, then by creation. With entries (order 0, seq 5) and (order 10,
  // seq 2), a new (0, 7) lands between them.
  auto it = std::upper_bound(slots.begin(), slots.end(), s, [](const Slot& a, const Slot& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  slots.insert(it, s);
}

void EngineImpl::PhaseList::mergePending() {
  if (pending.empty()) return;
  for (const Slot& s : pending) {
    auto it = std::upper_bound(slots.begin(), slots.end(), s, [](const Slot& a, const Slot& b) {
      return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    // Inserted one at a time because pending is in joining order, which need not match the class
    // order.
    slots.insert(it, s);
  }
  pending.clear();
}

// Must run before dead components are freed: the filter reads dead_ through each stored pointer.
// hasDead spares the scan in frames where nothing died.
void EngineImpl::PhaseList::compact() {
  if (!hasDead) return;
  std::erase_if(slots, [](const Slot& s) { return s.c->dead_; });
  std::erase_if(pending, [](const Slot& s) { return s.c->dead_; });
  hasDead = false;
}

void EngineImpl::walk(PhaseList& list, void (Component::*hook)()) {
  list.walking = true;
  // The count is fixed up front, and additions go to pending while walking is set, so a component
  // that joins during the walk gets its first call in a later one.
  const std::size_t n = list.slots.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list.slots[i].c;
    if (c->dead_) {
      list.hasDead = true;
      continue;
    }
    // Components enter the lists before awake, so this test holds a hook back until start has run.
    // It also lets disabled or inactive components keep their place in the list.
    if (!c->started_ || !c->enabled_ || !c->object_->activeInHierarchy_) continue;
    (c->*hook)();
  }
  list.walking = false;
  list.mergePending();
}

// --- objects -------------------------------------------------------------------------------

GameObject& EngineImpl::newObject(std::string name, bool isTemplate) {
  auto* o = new GameObject(engine_, std::move(name));
  o->seq_ = nextSeq_++;
  o->template_ = isTemplate;
  // A template never counts as active, is left out of the name and tag indexes, and is not counted
  // in liveObjects_.
  o->activeInHierarchy_ = !isTemplate;
  // The object remembers its position in objects_, so destroyNow can take it out without a search.
  o->storeIndex_ = objects_.size();
  objects_.emplace_back(o);
  if (!isTemplate) {
    ++liveObjects_;
    indexObject(*o);
  }
  return *o;
}

GameObject& EngineImpl::createObject(std::string name, GameObject* parent) {
  // An object made under a template becomes a template too, which keeps its components out of
  // activation.
  const bool isTemplate = parent && parent->template_;
  GameObject& o = newObject(std::move(name), isTemplate);
  if (parent) o.transform_.setParent(&parent->transform_, false);
  return o;
}

void EngineImpl::registerComponent(Component& c) {
  // Objects and components draw from one counter, so creation numbers are comparable across both.
  // Template components take a number too but are not listed as instances.
  c.seq_ = nextSeq_++;
  if (c.object_->template_) return;
  const std::size_t type = c.typeInfo().index;
  if (type >= instances_.size()) instances_.resize(type + 1);
  instances_[type].push_back(&c);
  // While a scene is being built, activation is postponed. buildScene picks these up and activates
  // them as one sorted batch.
  if (building_) builtComponents_.push_back(&c);
}

void EngineImpl::unregisterComponent(Component& c) {
  if (c.object_->template_) return;
  const std::size_t type = c.typeInfo().index;
  if (type >= instances_.size()) return;
  auto& inst = instances_[type];
  auto it = std::find(inst.begin(), inst.end(), &c);
  // An ordered erase, not a swap with the last entry, so each type's list stays in creation order.
  if (it != inst.end()) inst.erase(it);
}

const std::vector<Component*>& EngineImpl::liveComponents(const TypeInfo& type) const {
  // The empty list is static because the function returns a reference. The reference otherwise
  // points into instances_, so a caller must not create or destroy components while iterating it.
  static const std::vector<Component*> none;
  return type.index < instances_.size() ? instances_[type.index] : none;
}

EngineImpl::BufferLease::BufferLease(EngineImpl& e) : impl_(e) {
  // Activation can nest when a hook activates something else, so each depth has its own buffers.
  // They are held by pointer, so growing the pool does not move buffers an outer call is using.
  if (e.bufferDepth_ == e.bufferPool_.size()) e.bufferPool_.push_back(std::make_unique<ActivationBuffers>());
  buffers_ = e.bufferPool_[e.bufferDepth_++].get();
  buffers_->on.clear();
  buffers_->off.clear();
  buffers_->refs.clear();
}

void EngineImpl::onComponentAttached(Component& c) {
  registerComponent(c);
  // Under an inactive object nothing runs yet; the hooks follow when collectActivation finds the
  // object becoming active.
  if (!building_ && c.object_->activeInHierarchy_) {
    BufferLease lease(*this);
    lease->on.push_back(&c);
    runActivation(lease->on);
  }
}

namespace {
using ObjectIndex = EngineImpl::ObjectIndex;

// Each index entry stays in creation order, so finds return the first-created match.
void insertByCreation(ObjectIndex& index, const std::string& key, GameObject& o) {
  auto& v = index[key];
  // An older object can enter a list late through a rename. With creation numbers 3 and 9 listed,
  // object 5 goes between them, so appending would break the order.
  v.insert(std::upper_bound(v.begin(), v.end(), &o,
                            [](const GameObject* a, const GameObject* b) {
                              return a->creationIndex() < b->creationIndex();
                            }),
           &o);
}

void eraseFromIndex(ObjectIndex& index, const std::string& key, GameObject& o) {
  auto it = index.find(key);
  if (it == index.end()) return;
  std::erase(it->second, &o);
  // Dropping empty entries keeps names that are no longer used from piling up in the index.
  if (it->second.empty()) index.erase(it);
}
}  // namespace

void EngineImpl::indexObject(GameObject& o) {
  insertByCreation(byName_, o.name_, o);
  insertByCreation(byTag_, o.tag_, o);
  o.indexed_ = true;
}

void EngineImpl::unindexObject(GameObject& o) {
  // Templates were never indexed, so they leave here without a lookup.
  if (!o.indexed_) return;
  eraseFromIndex(byName_, o.name_, o);
  eraseFromIndex(byTag_, o.tag_, o);
  o.indexed_ = false;
}

void EngineImpl::reindexName(GameObject& o, const std::string& oldName) {
  // The object already carries its new name at this point, so the caller has to pass the old one
  // for the stale entry to be found.
  eraseFromIndex(byName_, oldName, o);
  insertByCreation(byName_, o.name_, o);
}

void EngineImpl::reindexTag(GameObject& o, const std::string& oldTag) {
  eraseFromIndex(byTag_, oldTag, o);
  insertByCreation(byTag_, o.tag_, o);
}

GameObject* EngineImpl::find(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  // The first active object in creation order wins. If the oldest match is inactive, the next
  // active one is returned.
  for (GameObject* o : it->second)
    if (o->activeInHierarchy_ && !o->dead_) return o;
  return nullptr;
}

GameObject* EngineImpl::findWithTag(std::string_view tag) const {
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return nullptr;
  for (GameObject* o : it->second)
    if (o->activeInHierarchy_ && !o->dead_) return o;
  return nullptr;
}

void EngineImpl::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return;
  for (GameObject* o : it->second)
    if (o->activeInHierarchy_ && !o->dead_) out.push_back(o);
}

void EngineImpl::allObjects(std::vector<GameObject*>& out, bool templates) const {
  // Results are appended, and only the part added here is sorted, so what the caller already had
  // in out stays in place. Sorting is needed because destroyNow fills gaps in objects_ with the
  // last object.
  const std::size_t first = out.size();
  for (const auto& o : objects_)
    if (o->template_ == templates && !o->dead_) out.push_back(o.get());
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
            [](const GameObject* a, const GameObject* b) { return a->seq_ < b->seq_; });
}

// --- activation ----------------------------------------------------------------------------

void EngineImpl::collectActivation(GameObject& o, bool parentActive, std::vector<Component*>& on,
                                   std::vector<Component*>& off) {
  // An object is active only if its parent is and it is switched on itself. Switching off a child
  // of an inactive parent therefore changes nothing, and no hooks are collected.
  const bool now = parentActive && o.activeSelf_ && !o.template_ && !o.dead_;
  if (now == o.activeInHierarchy_) return;  // the subtree below is unchanged too
  // Flags across the whole subtree are updated before any hook runs, so hooks see the final state
  // of the tree and not a half-changed one.
  o.activeInHierarchy_ = now;
  for (auto& c : o.components_)
    if (!c->dead_) (now ? on : off).push_back(c.get());
  for (Transform* ch : o.transform_.children_) collectActivation(*ch->object_, now, on, off);
}

void EngineImpl::refreshActive(GameObject& o, bool parentActive) {
  BufferLease lease(*this);
  collectActivation(o, parentActive, lease->on, lease->off);
  // The flags are already correct here. buildScene later filters its collected components by them.
  if (building_) return;  // hooks run once the scene is complete
  // Hooks of what switches off run before hooks of what switches on.
  if (!lease->off.empty()) runDeactivation(lease->off);
  if (!lease->on.empty()) runActivation(lease->on);
}

void EngineImpl::fillRefs(std::vector<Ref<Component>>& refs, const std::vector<Component*>& comps) {
  refs.clear();
  for (Component* c : comps) refs.emplace_back(c);
}

// Class order first, then creation order: the order of every phase.
static void sortByOrder(std::vector<Component*>& comps) {
  std::sort(comps.begin(), comps.end(), [](const Component* a, const Component* b) {
    const int oa = a->typeInfo().order, ob = b->typeInfo().order;
    return oa != ob ? oa < ob : a->creationIndex() < b->creationIndex();
  });
}

void EngineImpl::runActivation(std::vector<Component*>& comps) {
  // The buffer is sorted in place, so the caller's list comes back reordered.
  sortByOrder(comps);
  // Handles, because a creation hook may destroy what comes later in the batch.
  BufferLease lease(*this);
  std::vector<Ref<Component>>& refs = lease->refs;
  fillRefs(refs, comps);
  for (auto& r : refs) {
    Component* c = r.get();
    // awoken_ makes awake a one-time hook: an object that is switched off and on again skips this
    // pass and only gets onEnable below. enabled_ is not tested, so a disabled component is awoken
    // too.
    if (!c || c->awoken_ || !c->object_->activeInHierarchy_) continue;
    c->awoken_ = true;
    const TypeInfo& t = c->typeInfo();
    // Joined before awake runs, so awake sees the component fully registered. Only phases the type
    // has hooks for are joined, which keeps the walks short.
    if (t.hasUpdate) updateList_.add(c);
    if (t.hasFixedUpdate) fixedList_.add(c);
    if (t.hasLateUpdate) lateList_.add(c);
    c->inLists_ = true;
    c->awake();
  }
  // A separate second pass, so by the time the first onEnable runs, the whole batch has had its
  // awake. State is tested again because an awake may have disabled, deactivated or destroyed a
  // component.
  for (auto& r : refs) {
    Component* c = r.get();
    if (!c || !c->awoken_ || !c->enabled_ || c->enabledHookRan_ || !c->object_->activeInHierarchy_) continue;
    // Set before the hook, so an onEnable that enables its own component again does not re-enter.
    c->enabledHookRan_ = true;
    c->onEnable();
    queueStart(*c);
  }
}

void EngineImpl::runDeactivation(std::vector<Component*>& comps) {
  sortByOrder(comps);
  BufferLease lease(*this);
  std::vector<Ref<Component>>& refs = lease->refs;
  fillRefs(refs, comps);
  for (auto& r : refs) {
    Component* c = r.get();
    if (!c) continue;
    // onDisable is paired with an earlier onEnable. A component that never got onEnable, for
    // example because it was disabled, gets no onDisable either.
    if (c->enabledHookRan_) {
      c->enabledHookRan_ = false;
      c->onDisable();
    }
  }
  // Deactivation ends the routines of everything below.
  for (auto& r : refs)
    if (Component* c = r.get(); c && !c->object_->activeInHierarchy_) scheduler_.stopAll(*c);
}

void EngineImpl::enableComponent(Component& c) {
  // The flag is set even when the object is inactive or not yet awoken. In that case runActivation
  // calls onEnable later.
  c.enabled_ = true;
  if (c.awoken_ && !c.enabledHookRan_ && c.object_->activeInHierarchy_) {
    c.enabledHookRan_ = true;
    c.onEnable();
    queueStart(c);
  }
}

void EngineImpl::disableComponent(Component& c) {
  // Routines are left running: disabling a component does not stop them, unlike deactivating its
  // object.
  c.enabled_ = false;
  if (c.enabledHookRan_) {
    c.enabledHookRan_ = false;
    c.onDisable();
  }
}

void EngineImpl::queueStart(Component& c) {
  // start runs once in a component's life, and startQueued_ keeps repeated enabling from queueing
  // it twice.
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(&c);
}

void EngineImpl::runStarts() {
  // The batch keeps its room from frame to frame; a start that runs the queue again gets its own.
  std::vector<Component*> nested;
  const bool outer = !runningStarts_;
  std::vector<Component*>& batch = outer ? startBatch_ : nested;
  runningStarts_ = true;
  // Starts may create or enable components, which queues more starts. Looping until the queue is
  // empty gives those their start in this same call, as a new batch sorted on its own.
  while (!startQueue_.empty()) {
    batch.clear();
    std::swap(batch, startQueue_);
    sortByOrder(batch);
    for (Component* c : batch) {
      // Cleared before the test below, so a component skipped here because it is disabled can be
      // queued again by a later enable.
      c->startQueued_ = false;
      if (c->dead_ || c->started_ || !c->isActiveAndEnabled()) continue;  // requeued on next enable
      c->started_ = true;
      c->start();
    }
  }
  batch.clear();
  if (outer) runningStarts_ = false;
}

// --- cloning -------------------------------------------------------------------------------

GameObject* EngineImpl::instantiate(const GameObject& source, Transform* parent) {
  GameObject* root = copyTree(source, parent);
  // A copy without a parent hangs under an active root. If the source itself is switched off, the
  // copy stays inactive and its hooks wait until it is activated.
  if (root) refreshActive(*root, parent ? parent->object_->activeInHierarchy_ : true);
  return root;
}

GameObject* EngineImpl::instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent) {
  GameObject* root = copyTree(source, parent);
  if (!root) return nullptr;
  // Placed before activation so creation hooks see the final pose.
  root->transform_.setPosition(position);
  root->transform_.setRotation(rotation);
  refreshActive(*root, parent ? parent->object_->activeInHierarchy_ : true);
  return root;
}

GameObject* EngineImpl::copyTree(const GameObject& source, Transform* parent) {
  if (source.dead_) {
    log::warning("cannot copy a destroyed object");
    return nullptr;
  }
  if (parent && (parent->object_->template_ || parent->object_->dead_)) {
    log::warning("cannot place a copy under a template or destroyed object");
    return nullptr;
  }
  // The source tree in hierarchy order.
  std::vector<const GameObject*> nodes;
  std::vector<const GameObject*> stack{&source};
  while (!stack.empty()) {
    const GameObject* n = stack.back();
    stack.pop_back();
    nodes.push_back(n);
    // Children are pushed in reverse so the stack pops them in their own order. Parents come
    // before their children, which the parent lookup in copyOf relies on.
    for (auto it = n->transform_.children_.rbegin(); it != n->transform_.children_.rend(); ++it)
      stack.push_back((*it)->object_);
  }

  detail::CloneRemap remap;
  std::unordered_map<const GameObject*, GameObject*> copyOf;
  std::vector<std::pair<const Component*, detail::AnchorPtr>> compAnchors;
  for (const GameObject* n : nodes) {
    GameObject& c = newObject(n->name_, false);
    // newObject marks it active. Resetting that lets refreshActive see a change from inactive to
    // active and collect the components for their hooks.
    c.activeInHierarchy_ = false;  // becomes active below, once the whole tree exists
    c.activeSelf_ = n->activeSelf_;
    c.layer_ = n->layer_;
    // newObject has already indexed the copy under its initial tag, so writing the field directly
    // would leave it listed under the wrong one.
    if (c.tag_ != n->tag_) c.setTag(n->tag_);
    c.transform_.localPosition_ = n->transform_.localPosition_;
    c.transform_.localRotation_ = n->transform_.localRotation_;
    c.transform_.localScale_ = n->transform_.localScale_;
    copyOf[n] = &c;
    remap.map[n->anchor_.get()] = c.anchor_;
    if (n != &source) {
      GameObject* p = copyOf[n->transform_.parent_->object_];
      c.transform_.parent_ = &p->transform_;
      p->transform_.children_.push_back(&c.transform_);
    }
    for (const auto& comp : n->components_) {
      if (comp->dead_) continue;
      // Anchors for the copies are made before any component is cloned. A component may hold a
      // handle to one that is cloned later, and its redirect target has to exist by then.
      auto a = detail::newAnchor();
      remap.map[comp->anchor_.get()] = a;
      compAnchors.emplace_back(comp.get(), std::move(a));
    }
  }
  {
    detail::CloneRemap* previous = detail::CloneRemap::current();
    // Handles copy-constructed while clone() runs look themselves up in this map. One pointing
    // inside the source tree is redirected to the matching copy, and one pointing outside keeps
    // its target.
    detail::CloneRemap::current() = &remap;
    for (auto& [orig, anchor] : compAnchors) {
      std::unique_ptr<Component> copy = orig->clone();
      GameObject* owner = copyOf[orig->object_];
      copy->object_ = owner;
      copy->anchor_ = anchor;
      // Until this line, handles redirected to this copy read as empty. A copy constructor
      // therefore cannot reach the copies that are cloned after it.
      anchor->target = copy.get();
      Component& ref = *copy;
      owner->components_.push_back(std::move(copy));
      registerComponent(ref);
    }
    // The previous map is put back, not cleared, so a copy made from inside another copy leaves
    // the outer one working.
    detail::CloneRemap::current() = previous;
  }

  GameObject& root = *copyOf[&source];
  if (parent) {
    // The link is written directly, so the copied local position, rotation and scale now apply
    // relative to the new parent.
    root.transform_.parent_ = parent;
    parent->children_.push_back(&root.transform_);
  }
  return &root;
}

// --- destruction ---------------------------------------------------------------------------

void EngineImpl::destroy(GameObject* obj, float delay) {
  if (!obj || obj->dead_ || obj->dying_) return;
  // Testing isfinite first turns away NaN, which would pass a plain comparison with zero.
  if (!std::isfinite(delay) || delay < 0) {
    log::warning("refused to destroy " + obj->name_ + " after a negative or invalid delay");
    return;
  }
  // A zero delay still waits for processPendingDestroys, so the object stays usable for the rest
  // of the frame. Handles are queued, so asking twice or destroying it sooner leaves a harmless
  // empty entry.
  if (delay > 0) scheduler_.destroyLater(ObjectRef(obj), delay);
  else pendingDestroy_.push_back(ObjectRef(obj));
}

void EngineImpl::destroy(Component* c, float delay) {
  if (!c || c->dead_) return;
  if (!std::isfinite(delay) || delay < 0) {
    log::warning("refused to destroy a component after a negative or invalid delay");
    return;
  }
  if (delay > 0) scheduler_.destroyLater(*c, delay);
  else pendingComponentDestroy_.push_back(Ref<Component>(c));
}

void EngineImpl::killComponent(Component& c) {
  if (c.dead_) return;
  c.dead_ = true;
  // From here on handles to the component read as empty, including in code that runs while its
  // delayed calls and routines are being ended.
  c.anchor_->target = nullptr;
  scheduler_.cancelInvokes(c, {});
  scheduler_.stopAll(c);
  scheduler_.endRoutinesRunningOn(c);
  unregisterComponent(c);
  if (c.inLists_) {
    // All three lists are flagged without checking which ones hold it; compact costs one scan and
    // finds out.
    updateList_.hasDead = fixedList_.hasDead = lateList_.hasDead = true;
  }
}

void EngineImpl::destroyNow(Component* c) {
  if (!c || c->dead_) return;
  GameObject& o = *c->object_;
  if (c->enabledHookRan_) {
    c->enabledHookRan_ = false;
    c->onDisable();
  }
  if (c->awoken_) c->onDestroy();
  // The hooks above may have destroyed this same component, in which case the nested call has
  // already done the rest.
  if (c->dead_) return;
  killComponent(*c);
  auto it = std::find_if(o.components_.begin(), o.components_.end(),
                         [c](const auto& p) { return p.get() == c; });
  if (it != o.components_.end()) {
    // Only ownership moves. The memory stays until flushGraveyard, because phase lists, the start
    // queue and callers up the stack may still point at it.
    componentGraveyard_.push_back(std::move(*it));
    o.components_.erase(it);
  }
}

void EngineImpl::destroyTree(GameObject& o, std::vector<GameObject*>& order) {
  // dying_ makes later destroy calls on this object return early, so a hook cannot start a second
  // teardown of the same tree.
  o.dying_ = true;
  order.push_back(&o);
  for (Transform* ch : o.transform_.children_) destroyTree(*ch->object_, order);
}

void EngineImpl::destroyNow(GameObject* obj) {
  if (!obj || obj->dead_ || obj->dying_) return;
  std::vector<GameObject*> tree;
  destroyTree(*obj, tree);

  std::vector<Component*> comps;
  for (GameObject* o : tree)
    for (auto& c : o->components_)
      if (!c->dead_) comps.push_back(c.get());
  sortByOrder(comps);
  // The whole tree gets onDisable before the first onDestroy. Both loops test dead_ because a hook
  // may destroy single components, which dying_ does not prevent.
  for (Component* c : comps)
    if (!c->dead_ && c->enabledHookRan_) {
      c->enabledHookRan_ = false;
      c->onDisable();
    }
  for (Component* c : comps)
    if (!c->dead_ && c->awoken_) c->onDestroy();
  for (GameObject* o : tree) {
    for (auto& c : o->components_) killComponent(*c);
    // Modules are told while the object's dead_ flag is still unset and its handles still resolve,
    // though its components are dead already.
    for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->objectDestroyed(*o);
    unindexObject(*o);
    o->dead_ = true;
    o->activeInHierarchy_ = false;
    o->anchor_->target = nullptr;
  }
  // Detach the root, then move the whole tree out of the store; memory goes at end of frame.
  if (Transform* p = obj->transform_.parent_) {
    auto& sib = p->children_;
    // Only the root is unlinked. Links inside the tree stay, since all of it moves to the
    // graveyard together.
    sib.erase(std::find(sib.begin(), sib.end(), &obj->transform_));
    obj->transform_.parent_ = nullptr;
  }
  for (GameObject* o : tree) {
    const std::size_t i = o->storeIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects_[i]);
    // The last object fills the gap, so removal takes constant time. From A, B, C, D, removing B
    // at index 1 gives A, D, C, and D's storeIndex_ becomes 1.
    if (i + 1 != objects_.size()) {
      objects_[i] = std::move(objects_.back());
      objects_[i]->storeIndex_ = i;
    }
    objects_.pop_back();
    if (!o->template_) --liveObjects_;
    graveyard_.push_back(std::move(owned));
  }
}

void EngineImpl::processPendingDestroys() {
  // The lists swap with kept ones, so neither loses its room (nested calls use their own).
  std::vector<Ref<Component>> nestedComps;
  std::vector<ObjectRef> nestedObjs;
  const bool outer = !destroyingPending_;
  std::vector<Ref<Component>>& comps = outer ? destroyingComponents_ : nestedComps;
  std::vector<ObjectRef>& objs = outer ? destroyingObjects_ : nestedObjs;
  destroyingPending_ = true;
  // Hooks of what is destroyed may queue more destroys, so this repeats until both queues are
  // empty. Components go before objects within each round.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    comps.clear();
    std::swap(comps, pendingComponentDestroy_);
    // A handle whose target is already gone gives null, which destroyNow ignores.
    for (auto& r : comps) destroyNow(r.get());
    comps.clear();
    objs.clear();
    std::swap(objs, pendingDestroy_);
    for (auto& r : objs) destroyNow(r.get());
    objs.clear();
  }
  if (outer) destroyingPending_ = false;
}

void EngineImpl::flushGraveyard() {
  if (graveyard_.empty() && componentGraveyard_.empty()) return;
  // The lists and the start queue hold raw pointers and are filtered by reading dead_, so this has
  // to happen before the graveyards free the components.
  updateList_.compact();
  fixedList_.compact();
  lateList_.compact();
  std::erase_if(startQueue_, [](const Component* c) { return c->dead_; });
  graveyard_.clear();
  componentGraveyard_.clear();
}

void EngineImpl::keepAcrossLoads(GameObject* obj) {
  if (!obj || obj->dead_) return;
  // Scene teardown looks at roots alone, so the mark goes on the root and the whole tree around
  // the object is kept.
  obj->transform_.root().object_->persistent_ = true;
}

// --- scenes --------------------------------------------------------------------------------

bool EngineImpl::hasScene(std::string_view name) const { return sceneRegistry_.find(name) != sceneRegistry_.end(); }

void EngineImpl::loadScene(std::string_view name) {
  // An unknown name leaves an earlier pending request untouched.
  if (!hasScene(name)) {
    log::warning("scene '" + std::string(name) + "' does not exist; staying in '" + sceneName_ + "'");
    return;
  }
  if (!pendingScene_.empty())
    log::warning("scene '" + pendingScene_ + "' was already going to load; '" + std::string(name) + "' loads instead");
  pendingScene_ = std::string(name);
  // Each request gets a fresh progress object. One handed out for a request that is replaced
  // before loading is dropped with it and does not report completion.
  pendingProgress_ = std::make_shared<SceneLoadProgress>();
}

std::shared_ptr<const SceneLoadProgress> EngineImpl::loadSceneAsync(std::string_view name) {
  loadScene(name);
  // loadScene reports failure only by leaving pendingScene_ as it was, so comparing the names
  // detects it.
  if (pendingScene_ != name) {
    auto failed = std::make_shared<SceneLoadProgress>();
    return failed;  // never completes: the scene does not exist
  }
  return pendingProgress_;
}

void EngineImpl::reloadScene() {
  if (sceneName_.empty()) {
    log::warning("no scene to reload");
    return;
  }
  loadScene(sceneName_);
}

void EngineImpl::loadSceneNow(std::string_view name) {
  if (!hasScene(name)) {
    log::warning("scene '" + std::string(name) + "' does not exist");
    return;
  }
  pendingScene_ = std::string(name);
  // Progress from a request that was still waiting is reused, so its holder sees this load
  // complete.
  if (!pendingProgress_) pendingProgress_ = std::make_shared<SceneLoadProgress>();
  performSceneLoad();
}

void EngineImpl::performSceneLoad() {
  // The request is taken out before any hook runs, so a loadScene call made during teardown or
  // building is kept for a later step and not overwritten here.
  const std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  auto progress = std::move(pendingProgress_);
  for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->sceneUnloading();
  // Tear down every root that is not kept across loads (templates included).
  std::vector<ObjectRef> roots;
  for (const auto& o : objects_)
    if (!o->transform_.parent_ && !o->persistent_ && !o->dead_) roots.push_back(ObjectRef(o.get()));
  // objects_ is not in creation order after removals, so sorting makes the teardown order
  // predictable. Nothing has been destroyed yet, so the handles still resolve here.
  std::sort(roots.begin(), roots.end(), [](const ObjectRef& a, const ObjectRef& b) {
    return a.get()->seq_ < b.get()->seq_;
  });
  for (auto& r : roots) destroyNow(r.get());
  flushGraveyard();
  input_->forgetControls();
  buildScene(name);
  if (progress) {
    progress->progress = 1;
    progress->isDone = true;
  }
}

void EngineImpl::buildScene(const std::string& name) {
  sceneName_ = name;
  time_.timeSinceLevelLoad = 0;
  // While this is set, attaching and activating record state but run no hooks, so awake can count
  // on the whole scene existing.
  building_ = true;
  builtComponents_.clear();
  auto it = sceneRegistry_.find(name);
  if (it != sceneRegistry_.end()) it->second(engine_);
  building_ = false;
  for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->sceneLoaded();
  std::vector<Component*> comps;
  comps.swap(builtComponents_);
  // Builders may destroy or switch off what they made. Inactive components get their awake later,
  // when their object is activated.
  std::erase_if(comps, [](Component* c) { return c->dead_ || !c->object_->activeInHierarchy_; });
  runActivation(comps);
}

// --- frame loop ----------------------------------------------------------------------------

bool EngineImpl::setTimeScale(float s) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(s >= 0 && s <= Engine::kMaxTimeScale)) {
    log::warning("refused time scale " + std::to_string(s) + " (from 0 to " +
                 std::to_string(static_cast<int>(Engine::kMaxTimeScale)) + ")");
    return false;
  }
  time_.timeScale = s;
  return true;
}

void EngineImpl::setFixedDeltaTime(float s) {
  if (!std::isfinite(s) || s <= 0) {
    log::warning("refused physics step " + std::to_string(s));
    return;
  }
  time_.fixedDeltaTime = s;
}

// By index: a module may be created on first use from inside another module's phase.
void EngineImpl::runModules(ModulePhase phase, float dt) {
  for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->runPhase(phase, dt);
}

void EngineImpl::step(float realDt) {
  // The negated comparison turns NaN and negative times into 0, and isfinite does the same for
  // infinity. The frame still runs, just without advancing time.
  if (!(realDt >= 0) || !std::isfinite(realDt)) realDt = 0;
  ++time_.frameCount;
  // Loaded before the clocks move, so the new scene's first frame already adds its delta to the
  // timeSinceLevelLoad that buildScene set to 0.
  if (!pendingScene_.empty()) performSceneLoad();

  time_.unscaledDeltaTime = realDt;
  // The cap applies before scaling. With a maximum of 0.1 and time scale 2, a 0.5 second hitch
  // gives a deltaTime of 0.2, while unscaledTime still advances by 0.5.
  time_.deltaTime = std::min(realDt, time_.maximumDeltaTime) * time_.timeScale;
  time_.unscaledTime += realDt;
  time_.time += time_.deltaTime;
  time_.timeSinceLevelLoad += time_.deltaTime;
  if (!time_.audioClockStalled) time_.audioTime += realDt;

  runStarts();
  input_->sample(realDt);

  runModules(ModulePhase::PhysicsPrepare, time_.deltaTime);
  if (time_.timeScale > 0) {
    fixedAccumulator_ += time_.deltaTime;
    const float frameDt = time_.deltaTime;
    int steps = 0;
    // Whole steps are taken and the rest carries over: with a step of 0.02, a frame of 0.05 runs
    // two and leaves 0.01. The small tolerance keeps rounding from delaying a step that is due.
    while (fixedAccumulator_ + 1e-6 >= time_.fixedDeltaTime) {
      if (steps++ == Engine::kMaxPhysicsStepsPerFrame) {
        // The physics falls behind rather than the frame never ending: what is left over is
        // dropped, keeping only the part of a step that poses are interpolated by.
        const double fixedDt = time_.fixedDeltaTime;
        fixedAccumulator_ = std::isfinite(fixedAccumulator_) ? std::fmod(fixedAccumulator_, fixedDt) : 0.0;
        // A remainder within the tolerance of a full step would count as a due step next frame, so
        // it is dropped as well.
        if (fixedAccumulator_ + 1e-6 >= fixedDt) fixedAccumulator_ = 0;
        break;
      }
      // Held in a local because a hook may change fixedDeltaTime; the same length is then used
      // throughout this step.
      const float step = time_.fixedDeltaTime;
      fixedAccumulator_ -= step;
      time_.fixedTime += step;
      time_.inFixedStep = true;
      time_.deltaTime = step;  // inside a physics step the frame time reads as the fixed step
      walk(fixedList_, &Component::fixedUpdate);
      runModules(ModulePhase::PhysicsSimulate, step);
      runModules(ModulePhase::PhysicsContacts, step);
      scheduler_.runPhysicsStepRoutines();
      time_.inFixedStep = false;
      // Restored after each step, so the modules and update hooks below see the frame's own delta
      // again.
      time_.deltaTime = frameDt;
    }
  }
  runModules(ModulePhase::PhysicsPresent, time_.deltaTime);

  const float dt = time_.deltaTime;
  walk(updateList_, &Component::update);
  scheduler_.runDueRoutines();
  scheduler_.runDueInvokes();
  runModules(ModulePhase::Movement, dt);
  runModules(ModulePhase::Tweens, dt);
  runModules(ModulePhase::Animation, dt);
  walk(lateList_, &Component::lateUpdate);

  // Queued destroys run after the last component hooks of the frame, and their memory is released
  // only after the end-of-frame modules have run.
  processPendingDestroys();
  runModules(ModulePhase::EndOfFrame, dt);
  flushGraveyard();
  // Writes that found the file locked by another program go to the disk once it is free,
  // without waiting for the next write.
  if (settings_->hasWaitingWrites()) settings_->retryWaitingWrites();
}

void EngineImpl::runFor(double seconds, float dt) {
  if (!(seconds > 0) || !(dt > 0)) return;
  // Both clocks are noted because the loop tests the time scale anew before each step, and pausing
  // or resuming midway changes which one is measured. The tolerance avoids an extra step from
  // rounding.
  const double game0 = time_.time, real0 = time_.unscaledTime;
  // Paused games advance by real time, so a wait never hangs.
  while (time_.timeScale > 0 ? time_.time - game0 < seconds - 1e-6 : time_.unscaledTime - real0 < seconds - 1e-6)
    step(dt);
}

// Every live component of the scene, in execution order: a full scan, for quit and pause only.
std::vector<Component*> EngineImpl::sortedLiveComponents() const {
  std::vector<Component*> comps;
  for (const auto& o : objects_)
    if (!o->template_ && !o->dead_)
      for (auto& c : o->components_)
        if (!c->dead_ && c->awoken_) comps.push_back(c.get());
  sortByOrder(comps);
  return comps;
}

void EngineImpl::quit() {
  for (Component* c : sortedLiveComponents()) c->onApplicationQuit();
}

void EngineImpl::applicationPause(bool paused) {
  // A repeated report of the same state is ignored, so hooks see only real changes.
  if (paused == applicationPaused_) return;
  applicationPaused_ = paused;
  for (Component* c : sortedLiveComponents())
    if (!c->dead_) c->onApplicationPause(paused);  // a hook may destroy others
}

// --- the public face ---------------------------------------------------------------------

Engine::Engine() : Engine(Options{}) {}
Engine::Engine(Options options) : impl_(std::make_unique<EngineImpl>(*this, std::move(options))) {}
// Called while impl_ is still set, because the wrappers below go through it and hooks or
// destructors may use them.
Engine::~Engine() { impl_->shutdown(); }

void Engine::step(float realDt) { impl_->step(realDt); }
void Engine::runFor(double seconds, float dt) { impl_->runFor(seconds, dt); }
bool Engine::setTimeScale(float s) { return impl_->setTimeScale(s); }
void Engine::setFixedDeltaTime(float s) { impl_->setFixedDeltaTime(s); }
Random& Engine::random() { return impl_->random_; }
double Engine::fixedStepRemainder() const { return impl_->fixedAccumulator_; }

GameObject& Engine::createObject(std::string name, GameObject* parent) { return impl_->createObject(std::move(name), parent); }
GameObject& Engine::createTemplate(std::string name) { return impl_->newObject(std::move(name), true); }
GameObject* Engine::instantiate(const GameObject& source, Transform* parent) { return impl_->instantiate(source, parent); }
GameObject* Engine::instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent) {
  return impl_->instantiate(source, position, rotation, parent);
}
void Engine::destroy(GameObject* obj, float delay) { impl_->destroy(obj, delay); }
void Engine::destroy(Component* c, float delay) { impl_->destroy(c, delay); }
void Engine::destroyNow(GameObject* obj) { impl_->destroyNow(obj); }
void Engine::destroyNow(Component* c) { impl_->destroyNow(c); }
void Engine::keepAcrossLoads(GameObject* obj) { impl_->keepAcrossLoads(obj); }

GameObject* Engine::find(std::string_view name) const { return impl_->find(name); }
GameObject* Engine::findWithTag(std::string_view tag) const { return impl_->findWithTag(tag); }
void Engine::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const { impl_->findAllWithTag(tag, out); }
const std::vector<Component*>& Engine::liveComponents(const TypeInfo& type) const { return impl_->liveComponents(type); }
void Engine::allObjects(std::vector<GameObject*>& out) const { impl_->allObjects(out); }
void Engine::allTemplates(std::vector<GameObject*>& out) const { impl_->allObjects(out, true); }
std::size_t Engine::objectCount() const { return impl_->liveObjects_; }
// Counts components as well as objects, since both take their numbers from nextSeq_.
uint64_t Engine::creationCount() const { return impl_->nextSeq_ - 1; }

// Registering a name again replaces its builder; a scene already built is not affected.
void Engine::registerScene(std::string name, SceneBuilder builder) { impl_->sceneRegistry_[std::move(name)] = std::move(builder); }
bool Engine::hasScene(std::string_view name) const { return impl_->hasScene(name); }
std::vector<std::string> Engine::sceneNames() const {
  std::vector<std::string> v;
  for (const auto& [k, _] : impl_->sceneRegistry_) v.push_back(k);
  return v;
}
void Engine::loadScene(std::string_view name) { impl_->loadScene(name); }
std::shared_ptr<const SceneLoadProgress> Engine::loadSceneAsync(std::string_view name) { return impl_->loadSceneAsync(name); }
void Engine::reloadScene() { impl_->reloadScene(); }
const std::string& Engine::sceneName() const { return impl_->sceneName_; }
const std::string& Engine::pendingScene() const { return impl_->pendingScene_; }
void Engine::loadSceneNow(std::string_view name) { impl_->loadSceneNow(name); }

SettingsStore& Engine::settings() { return *impl_->settings_; }
TouchInput& Engine::input() { return *impl_->input_; }
Device& Engine::device() { return *impl_->device_; }
Analytics& Engine::analytics() { return *impl_->analytics_; }
Scheduler& Engine::scheduler() { return impl_->scheduler_; }

// A new module joins at the end, so it runs after the earlier ones in each phase. Added during a
// phase, it is still reached by that phase's loop, which rereads the size.
void Engine::adoptModule(std::unique_ptr<EngineModule> m) { impl_->modules_.push_back(std::move(m)); }
const std::vector<std::unique_ptr<EngineModule>>& Engine::modules() const { return impl_->modules_; }

void Engine::quit() { impl_->quit(); }
void Engine::applicationPause(bool paused) { impl_->applicationPause(paused); }
bool Engine::applicationPaused() const { return impl_->applicationPaused_; }

}  // namespace eng

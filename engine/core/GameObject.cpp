/*
 * Creates, finds, wakes, destroys and copies game objects, and passes contact callbacks on to
 * their components. Activity flows down the hierarchy: an object is active only if its own flag
 * and its parent's state both allow it, and each change fires the wake, enable or disable
 * callbacks on the way. Destruction runs the callbacks at once but leaves the memory to the
 * engine's Cleanup. Apart from the lookups and Create, these methods expect a current engine.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    return e->NewObject(name, parent);
}

// Returns the earliest created match; inactive objects are not found.
GameObject* GameObject::Find(const std::string& name) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (GameObject* o : e->AllObjects())
        if (!o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o;
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (GameObject* o : e->AllObjects())
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    Engine* e = Engine::Current();
    if (!e) return out;
    for (GameObject* o : e->AllObjects())
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o);
    return out;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Engine* e = Engine::Current();
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    e->Register(raw);
    // A transform gets no lifecycle callbacks: awoken_ stays false, so DestroyTree skips its
    // OnDestroy too.
    if (dynamic_cast<Transform*>(raw)) return;
    // On an inactive object the component stays asleep until UpdateActiveInHierarchy first
    // activates it.
    if (activeInHierarchy_ && !destroyed_) {
        raw->awoken_ = true;
        raw->Awake();
        // Checked after Awake, which may have destroyed or disabled the component.
        if (raw->IsAlive() && raw->enabled_) e->CallEnable(raw);
    }
}

void GameObject::SetActive(bool active) {
    if (destroyed_ || activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->Parent();
    // The own flag changes in any case, but under an inactive parent the effective state stays
    // false and no callback runs.
    UpdateActiveInHierarchy(p ? p->GetGameObject()->activeInHierarchy_ : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Ends the walk where nothing changes: a child switched off by its own flag stays inactive
    // when its parent wakes, and its whole subtree is left alone.
    if (now == activeInHierarchy_ || destroyed_) return;
    activeInHierarchy_ = now;
    Engine* e = Engine::Current();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_ || c == transform_) continue;
        if (now) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // Awake, or an earlier component's callback, may have switched the object off again,
            // so the state is read anew.
            if (c->IsAlive() && c->enabled_ && activeInHierarchy_) e->CallEnable(c);
        } else {
            e->CallDisable(c);
            // CallDisable only runs OnDisable, so routines have to be stopped separately.
            e->Routines().StopAllFor(c);
        }
    }
    // children may be re-parented from a callback; walk a copy
    auto children = transform_->Children();
    // Children that a callback moved elsewhere are skipped, and the rest get the current state,
    // which a callback may have changed since the call began.
    for (Transform* ch : children)
        if (ch->Parent() == transform_) ch->GetGameObject()->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    object->DestroyTree();
    // Only the top object leaves its parent; its descendants stay attached to it until they are
    // freed together.
    object->transform_->DetachFromParent();
}

// For each object the order is its own OnDisable calls, then the complete destruction of its
// children, then its own OnDestroy calls.
void GameObject::DestroyTree() {
    Engine* e = Engine::Current();
    // first disable the whole tree, then destroy it
    if (activeInHierarchy_) {
        for (size_t i = 0; i < components_.size(); ++i) e->CallDisable(components_[i].get());
    }
    auto children = transform_->Children();
    for (Transform* ch : children) {
        GameObject* go = ch->GetGameObject();
        if (!go->destroyed_) go->DestroyTree();
    }
    // A callback run above may already have destroyed this object.
    if (destroyed_) return;
    // Set before the callbacks, so an OnDestroy that destroys its own object again does nothing.
    destroyed_ = true;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        e->Routines().StopAllFor(c);
        // A component that never woke gets no OnDestroy. The marks follow the call, so the
        // component is not yet flagged as destroyed while its callback runs.
        if (c->awoken_ && c != transform_) c->OnDestroy();
        c->destroyed_ = true;
        c->MarkDestroyed();
    }
    activeInHierarchy_ = false;
    MarkDestroyed();
    e->dirtyObjects_ = true;
}

void GameObject::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    // Other methods use transform_ without a null check, so it has to last as long as its object.
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("[GameObject] a transform cannot be destroyed; destroy its object instead");
        return;
    }
    Engine* e = Engine::Current();
    e->CallDisable(component);
    e->Routines().StopAllFor(component);
    if (component->awoken_) component->OnDestroy();
    component->destroyed_ = true;
    component->MarkDestroyed();
    e->dirtyObjects_ = true;
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->destroyed_) return;
    Engine* e = Engine::Current();
    // A child cannot persist alone, so its root and that root's whole tree are moved.
    GameObject* root = object->transform_->Root()->GetGameObject();
    if (root != object) Log::Warning("[GameObject] only a root object survives scene loads; keeping '" + root->name_ + "'");
    e->MoveToScene(root, &e->PersistentScene());
}

void GameObject::SetSceneRecursive(Scene* s) { Engine::Current()->MoveToScene(this, s); }

void GameObject::SendCollisionEnter(const Collision& c) {
    // The contact senders go by index because a callback may add components; ones destroyed
    // meanwhile stay in the list but fail the activity test.
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->IsActiveAndEnabled()) components_[i]->OnCollisionEnter(c);
}
void GameObject::SendCollisionExit(const Collision& c) {
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->IsActiveAndEnabled()) components_[i]->OnCollisionExit(c);
}
void GameObject::SendTriggerEnter(const Collision& c) {
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->IsActiveAndEnabled()) components_[i]->OnTriggerEnter(c);
}
void GameObject::SendTriggerExit(const Collision& c) {
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->IsActiveAndEnabled()) components_[i]->OnTriggerExit(c);
}

// ---- instantiation ----

static GameObject* CloneTree(const GameObject* src, Transform* parent, CloneMap& map, std::vector<Component*>& made) {
    GameObject* copy = GameObject::Create(src->Name(), parent);
    copy->SetTag(src->Tag());
    copy->SetLayer(src->Layer());
    // Sets only the copy's own flag; the inactive holder made by Instantiate keeps the tree
    // asleep.
    copy->SetActive(src->ActiveSelf());
    Transform* st = src->GetTransform();
    Transform* ct = copy->GetTransform();
    ct->SetLocalPosition(st->LocalPosition());
    ct->SetLocalRotation(st->LocalRotation());
    ct->SetLocalScale(st->LocalScale());
    // Objects and transforms are recorded as well as components, so a handle to any of them can be
    // remapped.
    map.Add(src, copy);
    map.Add(st, ct);
    for (auto& c : src->Components()) {
        // Create already gave the copy its transform, and the values were copied above.
        if (c.get() == st || !c->IsAlive()) continue;
        std::unique_ptr<Component> cc = c->Clone();
        if (!cc) {
            Log::Warning("[Instantiate] a component of '" + src->Name() + "' cannot be copied and is left out");
            continue;
        }
        Component* raw = cc.get();
        map.Add(c.get(), raw);
        made.push_back(raw);
        // the copy's root is inactive while it is built, so nothing wakes before its values are complete
        copy->AttachComponent(std::move(cc));
    }
    for (Transform* ch : st->Children()) CloneTree(ch->GetGameObject(), ct, map, made);
    return copy;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    if (raw) Attach(std::move(c));
    return raw;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original || !original->IsAlive()) {
        Log::Error("[Instantiate] the template object is absent");
        return nullptr;
    }
    // Temporary inactive parent that keeps the copy from waking while it is being built.
    GameObject* holder = GameObject::Create("__instantiate", parent);
    holder->SetActive(false);
    CloneMap map;
    std::vector<Component*> made;
    GameObject* copy = CloneTree(original, holder->GetTransform(), map, made);
    // Waits until the whole tree is copied, because a handle may point to an object cloned later.
    // Handles to things outside the template keep their target.
    for (Component* c : made) c->RemapRefs(map);
    copy->SetName(original->Name() + "(Clone)");
    // From here the copy can wake, so its handles and name are already final.
    copy->GetTransform()->SetParent(parent, false);
    copy->SetActive(original->ActiveSelf());
    // The copy must have left the holder by now, or it would be destroyed along with it.
    GameObject::Destroy(holder);
    return copy;
}

}  // namespace engine

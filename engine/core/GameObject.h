/*
 * Holds an object's name, tag, layer, active flags and owned components, with templates that look
 * components up on the object, down its children and up its parents. AddComponent builds a
 * component, records its phases and passes ownership to Attach; lookups then scan components_ in
 * stored order and skip those marked destroyed. Parent and child links belong to Transform, so
 * wider searches step from transform_ to another transform and back to its object. The constructor
 * is private, which leaves Create and Instantiate as the public ways to get an object.
 */
#pragma once
// A named, tagged thing in a scene with a transform and components.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class Engine;

class GameObject final : public Object {
public:
    // Creates an active object in the active scene (or under `parent`, in the parent's scene).
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    static GameObject* Find(const std::string& name);  // first active object with that name
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
    // Destroys the whole object: its children and components. Handles test false at once.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    static void DontDestroyOnLoad(GameObject* object);

    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int Layer() const { return layer_; }
    // Out-of-range values are clamped to 0..31: -3 is stored as 0 and 40 as 31.
    void SetLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }
    bool ActiveSelf() const { return activeSelf_; }
    // A stored flag, not a walk up the parents, so it holds only while each change of active state
    // refreshes it.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    Transform* GetTransform() const { return transform_; }
    Scene* GetScene() const { return scene_; }
    Ref<GameObject> GetRef() { return Ref<GameObject>(this); }
    bool Destroyed() const { return destroyed_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        // Done here because T is known only in this template; Attach receives a plain Component.
        // raw is kept because c is null after the move.
        static_cast<Component*>(raw)->phases_ = detail::PhasesOf<T>();
        Attach(std::move(c));
        return raw;
    }
    // Attaches a component made elsewhere (a copy); runs its lifecycle like AddComponent.
    Component* AttachComponent(std::unique_ptr<Component> c);
    template <class T>
    T* GetComponent() const {
        // dynamic_cast lets T be a base class too, and the first match wins. Components marked
        // destroyed can still sit in the list.
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object ends the search for its whole branch, its own components included.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* ch : transform_->Children())
            if (auto* t = ch->GetGameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        // Starts at this object, so its own match beats a parent's. Unlike the child searches, it
        // makes no active test.
        for (const Transform* t = transform_; t; t = t->Parent())
            if (auto* c = t->GetGameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Contact notices from physics go to every component of this object.
    void SendCollisionEnter(const Collision& c);
    void SendCollisionExit(const Collision& c);
    void SendTriggerEnter(const Collision& c);
    void SendTriggerExit(const Collision& c);

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend GameObject* Instantiate(const GameObject*, Transform*);
    GameObject() = default;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        // One vector is passed down the tree, so results come parent first: A on this object and B
        // and C on its two children give A, B, C.
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* c : GetComponents<T>()) out.push_back(c);
        for (Transform* ch : transform_->Children()) ch->GetGameObject()->CollectInChildren<T>(out, includeInactive);
    }
    void Attach(std::unique_ptr<Component> c);
    void UpdateActiveInHierarchy(bool parentActive);
    void DestroyTree();
    void SetSceneRecursive(Scene* s);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    uint64_t order_ = 0;
    // The child searches dereference this without a test, so it must be set before they run.
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// Copies an object with its children and component values. The copy is active when the original is.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr) {
    if (!original) return nullptr;
    // The whole object is copied, not just the component; the result is the first T found on the
    // copy.
    GameObject* copy = Instantiate(original->GetGameObject(), parent);
    return copy ? copy->template GetComponent<T>() : nullptr;
}

// Defined here because the body needs the full GameObject type. Gives null while the component has
// no object.
template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace engine

#pragma once
// The engine loop: scenes and their objects, the frame with its fixed steps, routines, systems.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/ServiceRegistry.h"

namespace engine {

class TaskQueue;

// A subsystem hooked into the frame (input, physics, tweens, animators, audio, renderer, network).
class System {
public:
    virtual ~System() = default;
    virtual void OnFrameStart() {}         // after posted tasks, before any fixed step
    virtual void OnFixedStep(float) {}     // after fixed callbacks and fixed routines (physics step, contacts)
    virtual void OnLateFrame(float) {}     // after late callbacks (tweens, animators)
    virtual void OnRender() {}             // last in the frame
    virtual void OnSceneUnload() {}        // the single scene is about to be replaced
};

// The objects of one loaded scene (or of the persistent set that survives loads).
class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const { return objects_.size(); }

private:
    friend class Engine;
    friend class GameObject;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

class AsyncOperation {
public:
    float progress = 0.0f;
    // While false, loading stops at 0.9 and the scene is not activated.
    bool allowSceneActivation = true;
    bool isDone = false;
    Event<> completed;

private:
    friend class Engine;
    std::string sceneName;
    int framesLoaded = 0;
};

class Engine {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // The engine static calls act on: the one stepping or set by a scope, else the most recently
    // made engine still alive, else none. Never an engine that has ended.
    static Engine* Current();
    // The current engine's main-thread queue (a detached queue of the process while none);
    // thread-safe.
    static std::shared_ptr<TaskQueue> CurrentTasks();
    // Engines made and not yet ended (one that is ending still counts until its values are gone).
    static size_t LiveCount();

    // What belongs to this engine and not to the process (singletons, links, service state).
    ServiceRegistry& Services() { return services_; }
    const std::shared_ptr<TaskQueue>& Tasks() const { return tasks_; }

    // One frame of `dt` seconds: tasks, input, fixed steps, updates, routines, late, render.
    void Step(float dt);
    // Runs frames of `frameDt` until `seconds` of simulated time have passed.
    void RunFor(float seconds, float frameDt = 1.0f / 60.0f);
    // Runs frames until `done` is true or `maxSeconds` pass; returns whether `done` became true.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds, float frameDt = 1.0f / 60.0f);

    template <class T>
    T* GetOrAddSystem() {
        auto key = std::type_index(typeid(T));
        for (auto& [k, s] : systems_)
            if (k == key) return static_cast<T*>(s.get());
        auto s = std::make_unique<T>();
        T* raw = s.get();
        systems_.emplace_back(key, std::move(s));
        return raw;
    }
    template <class T>
    T* GetSystem() const {
        auto key = std::type_index(typeid(T));
        for (auto& [k, s] : systems_)
            if (k == key) return static_cast<T*>(s.get());
        return nullptr;
    }

    // time
    float DeltaTime() const { return inFixed_ ? kFixedDeltaTime : deltaTime_; }
    float UnscaledDeltaTime() const { return deltaTime_; }
    double TimeSinceStart() const { return inFixed_ ? fixedTime_ : time_; }
    double FixedTime() const { return fixedTime_; }
    uint64_t FrameCount() const { return frameCount_; }
    uint64_t FixedStepCount() const { return fixedCount_; }
    bool InFixedStep() const { return inFixed_; }

    // scenes
    using SceneBuilder = std::function<void()>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return builders_.count(name) > 0; }
    bool LoadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Gives up a background load that has not activated its scene (loads run one at a time, so a
    // held-back load nobody releases would hold every later one).
    void CancelSceneLoad(const std::shared_ptr<AsyncOperation>& op);
    Scene& ActiveScene() { return *active_; }
    Scene& PersistentScene() { return *persistent_; }
    Event<const std::string&, const std::string&> activeSceneChanged;  // old name, new name
    void SetAsyncLoadFrames(int frames) { asyncLoadFrames_ = frames < 1 ? 1 : frames; }

    RoutineScheduler& Routines() { return routines_; }

    // object registry (creation order)
    const std::vector<GameObject*>& AllObjects() const { return objects_; }
    const std::vector<Component*>& AllComponents() const { return components_; }

    // quit request from the game (the runner ends its loop)
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    // tells every component that the app goes to the background (true) or comes back
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

private:
    friend class GameObject;
    friend class Component;
    GameObject* NewObject(const std::string& name, Transform* parent);
    void Register(Component* c);
    template <class F>
    void ForEachSystem(F&& f);
    void RunPendingStarts();
    void Cleanup();
    void AdvanceAsyncLoads();
    void ActivateScene(const std::string& name);
    void MoveToScene(GameObject* root, Scene* target);
    void CallEnable(Component* c);
    void CallDisable(Component* c);

    std::vector<std::pair<std::type_index, std::unique_ptr<System>>> systems_;
    std::map<std::string, SceneBuilder> builders_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::shared_ptr<AsyncOperation>> loads_;
    std::vector<GameObject*> objects_;
    std::vector<Component*> components_;
    // the components whose type overrides FixedUpdate, Update, LateUpdate, in creation order
    std::vector<Component*> phaseLists_[3];
    std::vector<Component*> pendingStart_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    RoutineScheduler routines_;
    uint64_t nextOrder_ = 0;
    float deltaTime_ = 0;
    double time_ = 0, fixedTime_ = 0;
    double accumulator_ = 0;
    uint64_t frameCount_ = 0, fixedCount_ = 0;
    bool inFixed_ = false;
    bool quitRequested_ = false;
    bool dirtyObjects_ = false;
    int asyncLoadFrames_ = 10;
    ServiceRegistry services_;
    std::shared_ptr<TaskQueue> tasks_;
};

// Makes an engine current for a block (the set-up code of one of several engines) and then
// goes back to the engine current before, or to the latest one alive if that one has ended.
class EngineScope {
public:
    explicit EngineScope(Engine& engine);
    ~EngineScope();
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

private:
    Engine* saved_;
};

class Time {
public:
    static float DeltaTime();
    static float FixedDeltaTime() { return Engine::kFixedDeltaTime; }
    static double TimeSinceStart();
    static uint64_t FrameCount();
};

class SceneManager {
public:
    static void Register(const std::string& name, Engine::SceneBuilder builder) {
        Engine::Current()->RegisterScene(name, std::move(builder));
    }
    static bool LoadScene(const std::string& name) { return Engine::Current()->LoadScene(name); }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name) {
        return Engine::Current()->LoadSceneAsync(name);
    }
    static void CancelSceneLoad(const std::shared_ptr<AsyncOperation>& op) { Engine::Current()->CancelSceneLoad(op); }
    static Scene& ActiveScene() { return Engine::Current()->ActiveScene(); }
    static Event<const std::string&, const std::string&>& activeSceneChanged() {
        return Engine::Current()->activeSceneChanged;
    }
};

// First component of type T on an active object, in creation order.
template <class T>
T* FindObjectOfType() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (Component* c : e->AllComponents())
        if (c->IsAlive() && c->GetGameObject()->ActiveInHierarchy())
            if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType() {
    std::vector<T*> out;
    Engine* e = Engine::Current();
    if (!e) return out;
    for (Component* c : e->AllComponents())
        if (c->IsAlive() && c->GetGameObject()->ActiveInHierarchy())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

}  // namespace engine

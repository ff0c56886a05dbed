/*
 * Runs the frame loop, keeps track of which engine is current, and owns scenes, objects, systems
 * and pending loads. Step drives everything: posted tasks, scene loads, Start calls, fixed steps,
 * Update, routines, LateUpdate and rendering, then Cleanup. Scenes own their objects, while the
 * engine's other lists hold raw pointers in creation order. Destroying only marks things dead, so
 * the loops here skip dead entries and Cleanup must drop the raw pointers before the owners are
 * released.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace engine {
namespace {
// Which engines are alive and which is current. Written on the main thread; read there, and by
// workers that post to the current queue.
std::mutex g_mutex;
std::vector<Engine*> g_live;  // in order of making
std::atomic<Engine*> g_current{nullptr};

bool LiveLocked(Engine* e) { return e && std::find(g_live.begin(), g_live.end(), e) != g_live.end(); }

// `e` if it is alive, else the latest engine alive, else none.
void SetCurrent(Engine* e) {
    std::lock_guard lock(g_mutex);
    if (!LiveLocked(e)) e = g_live.empty() ? nullptr : g_live.back();
    g_current.store(e);
}

std::shared_ptr<TaskQueue>& DetachedTasks() {
    static auto tasks = std::make_shared<TaskQueue>();
    return tasks;
}
}  // namespace

// Returns a separate list, so callers can destroy the roots while walking it.
std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->Destroyed() && !o->GetTransform()->Parent()) out.push_back(o.get());
    return out;
}

Engine::Engine()
    : active_(std::make_unique<Scene>("Untitled")),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")),
      tasks_(std::make_shared<TaskQueue>()) {
    std::lock_guard lock(g_mutex);
    g_live.push_back(this);
    g_current.store(this);
}

Engine::~Engine() {
    Engine* saved = g_current.load();
    g_current.store(this);  // the objects' last callbacks see their own engine
    for (Scene* s : {persistent_.get(), active_.get()})
        for (GameObject* root : s->RootObjects()) GameObject::Destroy(root);
    // Destroy only marked the objects; this frees them while the systems and services their
    // destructors may use still exist.
    Cleanup();
    systems_.clear();
    services_.Clear();
    // CurrentTasks hands out shared ownership, so a worker can still hold this queue after the
    // engine is gone.
    tasks_->Close();
    {
        std::lock_guard lock(g_mutex);
        g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
    }
    // The block above must release g_mutex first, since SetCurrent locks it again and std::mutex
    // is not recursive.
    SetCurrent(saved == this ? nullptr : saved);
}

Engine* Engine::Current() { return g_current.load(std::memory_order_relaxed); }

std::shared_ptr<TaskQueue> Engine::CurrentTasks() {
    // The destructor needs this same lock to replace g_current, so the engine read here cannot
    // lose its queue before the pointer is copied.
    std::lock_guard lock(g_mutex);
    Engine* e = g_current.load();
    return e ? e->tasks_ : DetachedTasks();
}

size_t Engine::LiveCount() {
    std::lock_guard lock(g_mutex);
    return g_live.size();
}

EngineScope::EngineScope(Engine& engine) : saved_(Engine::Current()) { SetCurrent(&engine); }
EngineScope::~EngineScope() { SetCurrent(saved_); }

GameObject* Engine::NewObject(const std::string& name, Transform* parent) {
    // A child joins its parent's scene, which may be the persistent one; without a parent the
    // object goes to the active scene.
    Scene* scene = parent ? parent->GetGameObject()->GetScene() : active_.get();
    auto obj = std::unique_ptr<GameObject>(new GameObject());
    GameObject* raw = obj.get();
    raw->name_ = name;
    raw->scene_ = scene;
    raw->order_ = ++nextOrder_;
    scene->objects_.push_back(std::move(obj));
    objects_.push_back(raw);
    raw->transform_ = raw->AddComponent<Transform>();
    if (parent) raw->transform_->SetParent(parent, false);
    return raw;
}

// Files the component under the phases it overrides: phases_ 6 has bits 2 and 4 set, so it enters
// lists 1 and 2 and gets Update and LateUpdate but no FixedUpdate.
void Engine::Register(Component* c) {
    c->order_ = ++nextOrder_;
    components_.push_back(c);
    for (int phase = 0; phase < 3; ++phase)
        if (c->phases_ & (1 << phase)) phaseLists_[phase].push_back(c);
}

void Engine::CallEnable(Component* c) {
    if (c->enabledCalled_ || c->destroyed_) return;
    // Set before the callback, so that an OnEnable which disables its own component still gets the
    // matching OnDisable.
    c->enabledCalled_ = true;
    c->OnEnable();
    // Re-enabling before Start can list a component twice; RunPendingStarts skips the second entry
    // because started_ is set by then.
    if (!c->started_) pendingStart_.push_back(c);
}

void Engine::CallDisable(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->OnDisable();
}

void Engine::RunPendingStarts() {
    if (pendingStart_.empty()) return;
    std::vector<Component*> waiting;
    // The size is read again on each turn because Start may enable other components, and those are
    // started in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c->IsAlive() || c->started_) continue;
        if (!c->IsActiveAndEnabled()) {
            // an enabled component on an active object is listed again by CallEnable; only one
            // that is enabled and active but not yet woken by its object has to wait here
            if (c->enabledCalled_) waiting.push_back(c);
            continue;
        }
        // Set before the call, so a component that toggles itself inside Start is not queued for a
        // second one.
        c->started_ = true;
        c->Start();
    }
    pendingStart_.swap(waiting);
}

// By index: a callback may add a system (a first tween started from a contact callback, say),
// which would move the list under a range loop.
template <class F>
void Engine::ForEachSystem(F&& f) {
    for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i].second);
}

void Engine::Step(float dt) {
    Engine* saved = Current();
    if (saved != this) SetCurrent(this);
    ++frameCount_;
    // After a long stall the game slows down instead of catching up: a 2 second gap counts as a
    // third of a second, which bounds the fixed steps below to about 17.
    deltaTime_ = std::clamp(dt, 0.0f, kMaxDeltaTime);
    time_ += deltaTime_;

    tasks_->Drain();
    ForEachSystem([](System& s) { s.OnFrameStart(); });
    AdvanceAsyncLoads();
    RunPendingStarts();

    accumulator_ += deltaTime_;
    // Spends the time in fixed slices and keeps the rest for the next frame: 0.05 s on an empty
    // accumulator gives two steps and leaves about 0.01. The small tolerance lets a step run when
    // rounding leaves the sum a hair short.
    while (accumulator_ >= kFixedDeltaTime - 1e-7) {
        accumulator_ -= kFixedDeltaTime;
        ++fixedCount_;
        fixedTime_ += kFixedDeltaTime;
        // While this is set, DeltaTime and TimeSinceStart report the fixed clock, also to the
        // routines and systems run below.
        inFixed_ = true;
        RunPendingStarts();
        // The count is taken once, so a component added by a callback waits for the next pass.
        // Destroyed ones stay listed until Cleanup, which keeps the indexes valid.
        for (size_t i = 0, n = phaseLists_[0].size(); i < n; ++i) {
            Component* c = phaseLists_[0][i];
            if (c->started_ && c->IsAlive() && c->IsActiveAndEnabled()) c->FixedUpdate();
        }
        routines_.RunFixedPass();
        ForEachSystem([](System& s) { s.OnFixedStep(kFixedDeltaTime); });
        inFixed_ = false;
    }

    // Components enabled during the fixed steps get their Start here, before their first Update.
    RunPendingStarts();
    for (size_t i = 0, n = phaseLists_[1].size(); i < n; ++i) {
        Component* c = phaseLists_[1][i];
        if (c->started_ && c->IsAlive() && c->IsActiveAndEnabled()) c->Update();
    }
    routines_.RunFramePass();
    for (size_t i = 0, n = phaseLists_[2].size(); i < n; ++i) {
        Component* c = phaseLists_[2][i];
        if (c->started_ && c->IsAlive() && c->IsActiveAndEnabled()) c->LateUpdate();
    }
    ForEachSystem([this](System& s) { s.OnLateFrame(deltaTime_); });
    ForEachSystem([](System& s) { s.OnRender(); });
    // Comes after the last callback of the frame, so pointers to things destroyed during it stay
    // valid until now.
    Cleanup();
    if (saved != this) SetCurrent(saved);
}

// Needs a positive frameDt, or time_ never reaches the end. Step clamps large values, so one
// second at a frameDt of 0.5 takes three frames, not two.
void Engine::RunFor(float seconds, float frameDt) {
    double end = time_ + seconds;
    while (time_ + 1e-9 < end && !quitRequested_) Step(frameDt);
}

bool Engine::RunUntil(const std::function<bool()>& done, float maxSeconds, float frameDt) {
    double end = time_ + maxSeconds;
    while (!done()) {
        // On timeout or quit the condition is asked once more, and that answer is the result.
        if (time_ >= end || quitRequested_) return done();
        Step(frameDt);
    }
    return true;
}

void Engine::Cleanup() {
    if (!dirtyObjects_) return;
    // Reset before anything is freed, so a destroy made from a destructor sets it again for the
    // next Cleanup.
    dirtyObjects_ = false;
    auto deadObj = [](GameObject* o) { return !o->IsAlive(); };
    auto deadComp = [](Component* c) { return !c->IsAlive(); };
    // The raw lists are filtered while the dead objects still exist, because the tests read them.
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), deadObj), objects_.end());
    components_.erase(std::remove_if(components_.begin(), components_.end(), deadComp), components_.end());
    for (auto& list : phaseLists_) list.erase(std::remove_if(list.begin(), list.end(), deadComp), list.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), deadComp), pendingStart_.end());
    for (Scene* s : {active_.get(), persistent_.get()}) {
        auto& v = s->objects_;
        for (auto& o : v) {
            if (!o->IsAlive()) {
                // Moving leaves a null pointer in the list; the erase after the loop removes
                // those.
                graveyard_.push_back(std::move(o));
                continue;
            }
            auto& comps = o->components_;
            for (auto& c : comps)
                if (!c->IsAlive()) componentGraveyard_.push_back(std::move(c));
            comps.erase(std::remove(comps.begin(), comps.end(), nullptr), comps.end());
        }
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    }
    // freeing may run destructors that destroy more; keep going until quiet
    while (!graveyard_.empty() || !componentGraveyard_.empty()) {
        // Works on local lists, so destructors that add to the graveyards do not change a vector
        // being cleared.
        auto objs = std::move(graveyard_);
        auto comps = std::move(componentGraveyard_);
        graveyard_.clear();
        componentGraveyard_.clear();
        comps.clear();
        objs.clear();
    }
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("[SceneManager] the scene '" + name + "' is not registered");
        return false;
    }
    // Switches at once, even in the middle of a frame; LoadSceneAsync waits for AdvanceAsyncLoads
    // instead.
    ActivateScene(name);
    return true;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("[SceneManager] the scene '" + name + "' is not registered");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    loads_.push_back(op);
    return op;
}

void Engine::CancelSceneLoad(const std::shared_ptr<AsyncOperation>& op) {
    if (!op) return;
    // A cancelled operation never becomes done and its completed event does not fire. One that has
    // already activated is no longer listed, so this changes nothing for it.
    loads_.erase(std::remove(loads_.begin(), loads_.end(), op), loads_.end());
}

void Engine::AdvanceAsyncLoads() {
    if (loads_.empty()) return;
    // one load at a time, in the order asked
    auto op = loads_.front();
    if (op->framesLoaded < asyncLoadFrames_) ++op->framesLoaded;
    // With the default of 10 frames, progress is 0.45 after the fifth and 0.9 after the tenth,
    // which also activates the scene if that is allowed.
    op->progress = 0.9f * static_cast<float>(op->framesLoaded) / static_cast<float>(asyncLoadFrames_);
    if (op->framesLoaded >= asyncLoadFrames_ && op->allowSceneActivation) {
        // Taken off the list first, because the scene builder may itself request or cancel loads;
        // the local pointer keeps the operation alive.
        loads_.erase(loads_.begin());
        ActivateScene(op->sceneName);
        op->progress = 1.0f;
        op->isDone = true;
        op->completed.Invoke();
    }
}

// Tells the systems, destroys the old objects, then builds the new scene. The name must be
// registered, which both load paths check beforehand. Persistent objects are not touched.
void Engine::ActivateScene(const std::string& name) {
    std::string old = active_->Name();
    ForEachSystem([](System& s) { s.OnSceneUnload(); });
    for (GameObject* root : active_->RootObjects()) GameObject::Destroy(root);
    // objects of the old scene are freed at the end of the frame, after every callback of this frame
    for (auto& o : active_->objects_) graveyard_.push_back(std::move(o));
    active_->objects_.clear();
    // Has to be in place before the builder runs, since NewObject puts parentless objects into the
    // active scene.
    active_ = std::make_unique<Scene>(name);
    // Cleanup returns early without this flag and would leave the graveyard full.
    dirtyObjects_ = true;
    builders_[name]();
    activeSceneChanged.Invoke(old, name);
}

void Engine::MoveToScene(GameObject* root, Scene* target) {
    Scene* from = root->scene_;
    // Also protects the loop below, which appends to the target while walking the source list.
    if (from == target) return;
    // Collects the object and all its descendants first, so one pass over the scene moves them
    // together and keeps their relative order.
    std::unordered_set<GameObject*> subtree;
    std::vector<Transform*> stack{root->transform_};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        subtree.insert(t->GetGameObject());
        for (Transform* c : t->Children()) stack.push_back(c);
    }
    auto& v = from->objects_;
    for (auto& o : v)
        if (o && subtree.count(o.get())) {
            o->scene_ = target;
            target->objects_.push_back(std::move(o));
        }
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
}

void Engine::SendApplicationPause(bool paused) {
    // By index, because a callback may add components and so move the list.
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->IsAlive() && components_[i]->IsActiveAndEnabled()) components_[i]->OnApplicationPause(paused);
}

void Engine::SendApplicationQuit() {
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->IsAlive() && components_[i]->IsActiveAndEnabled()) components_[i]->OnApplicationQuit();
}

float Time::DeltaTime() { return Engine::Current() ? Engine::Current()->DeltaTime() : 0.0f; }
double Time::TimeSinceStart() { return Engine::Current() ? Engine::Current()->TimeSinceStart() : 0.0; }
uint64_t Time::FrameCount() { return Engine::Current() ? Engine::Current()->FrameCount() : 0; }

}  // namespace engine

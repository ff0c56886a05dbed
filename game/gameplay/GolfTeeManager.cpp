/*
 * Keeps the list of a course's tees, shows the chosen one, plays its peg's knock-away and measures
 * distances against the field guide. Awake gathers and hides the tees; choosing one goes through
 * MakeCurrent, and SetActive and GetRespawnTr end in FinishActivation, which prepares the guide
 * points that GetDistance needs. currentIndex links the choice to the peg: PlayAnimation and
 * ResetGolfTee act on the tee it names.
 */
#include "game/gameplay/GolfTeeManager.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/gameplay/GameplayLinks.h"

namespace golf {

using engine::Log;
using engine::Vector3;

namespace {

// A guide point's name as yards, when it is a plain finite decimal number.
std::optional<float> GuideYards(const std::string& name) {
    if (name.empty()) return std::nullopt;
    const char* begin = name.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // The whole name must be a number: "150" passes, "150yd" stops at the y and "abc" reads
    // nothing. The finite test is needed because strtod also accepts "inf" and "nan".
    if (end == begin || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return static_cast<float>(v);
}

}  // namespace

// ---- FieldSpot

void FieldSpot::Start() { originPos = GetTransform()->Position(); }

void FieldSpot::Update() {
    if (runTime > 360.0f) runTime = 0;
    runTime += engine::Time::DeltaTime();
    // Worked out from the start position each frame, so errors do not add up. With speed 2 and
    // length 0.5, sin(2 * 0.785) is about 1 and the spot stands 0.5 above its origin.
    GetTransform()->SetPosition(originPos + Vector3{0, std::sin(speed * runTime) * length, 0});
}

// ---- GolfTee

void GolfTee::Start() {
    // PlayAnimation may call this before the engine does. A second run could record a half-shrunk
    // peg as its rest scale.
    if (started_) return;
    anim = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
    originScale = GetTransform()->LocalScale();
    originEulerAngle = GetTransform()->EulerAngles();
    started_ = true;
}

void GolfTee::RemapRefs(const engine::CloneMap& map) {
    map.Remap(teeObject);
    map.Remap(anim);
}

void GolfTee::PlayAnimation(bool isPlayAnim) {
    if (!started_) Start();
    if (anim && anim->HasParameter("isShooting")) anim->SetBool("isShooting", isPlayAnim);
    if (isPlayAnim) {
        const int index = engine::Random::Range(0, 3);
        GetTransform()->SetRotation(engine::Quaternion::Euler(0, teeAngle[static_cast<size_t>(index)], 0));
        StartRoutine(UpdateReduceScale());
    } else {
        GetTransform()->SetLocalScale(originScale);
        GetTransform()->SetRotation(engine::Quaternion::Euler(originEulerAngle));
    }
}

engine::Routine GolfTee::UpdateReduceScale() {
    const Vector3 target{};
    // Each frame takes a share of what is left, so the scale nears zero without reaching it: at
    // 0.02 s a frame, 3 becomes 2.88. Hence the end at 1, where the peg is hidden. A peg of scale
    // 1 or less skips the loop.
    while (GetTransform()->LocalScale().x > target.x + 1.0f) {
        GetTransform()->SetLocalScale(
            Vector3::Lerp(GetTransform()->LocalScale(), target, 2.0f * engine::Time::DeltaTime()));
        co_await engine::NextFrame();
    }
    if (teeObject) teeObject->SetActive(false);
    StartRoutine(WaitForReset());
}

engine::Routine GolfTee::WaitForReset() {
    co_await engine::WaitForSeconds(3.0f);
    if (teeObject) teeObject->SetActive(true);
    PlayAnimation(false);
}

void GolfTee::Reset() {
    // back to rest at once: a knock-away still under way must not hide the peg afterwards
    StopAllRoutines();
    if (teeObject) teeObject->SetActive(true);
    PlayAnimation(false);
}

// ---- GolfTeeManager

void GolfTeeManager::Awake() {
    SingletonComponent<GolfTeeManager>::Awake();
    if (GetGameObject()->Destroyed() || IsDuplicate()) return;
    // A list filled beforehand is kept; the search by tag is only for an empty one, and its
    // entries have no name to match.
    if (golfTeeList.empty())
        for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("GolfTee"))
            golfTeeList.push_back(TeeInfo{engine::Ref<engine::GameObject>(go), "", false});
    std::vector<TeeInfo> kept;
    for (auto& t : golfTeeList) {
        if (!t.teeObj) continue;
        // Read before the tee is hidden on the next line; afterwards each tee would count as
        // unusable.
        t.Usable = t.teeObj->ActiveSelf();
        t.teeObj->SetActive(false);
        kept.push_back(t);
    }
    // Dropping entries without an object shifts the rest, so an index is valid only after Awake.
    golfTeeList = std::move(kept);
}

bool GolfTeeManager::IsUsable(int index) const {
    if (index < 0 || index >= MaxTeeNum()) return false;
    // The current tee is excluded, so a draw moves on to a different one.
    return index != currentIndex && golfTeeList[static_cast<size_t>(index)].Usable;
}

int GolfTeeManager::GetStartTeeIndex() const {
    int drawn = 0;
    for (int i = 0; i < 10; ++i) {
        drawn = engine::Random::Range(0, MaxTeeNum());
        if (IsUsable(drawn)) return drawn;
    }
    // Reached when ten draws all missed: with one usable tee in five and even draws, 0.8^10 or
    // about 11% of the time. This scan may return the current tee, and if none is usable the last
    // draw is returned, so the result is no proof of a usable tee.
    for (int i = 0; i < MaxTeeNum(); ++i)
        if (golfTeeList[static_cast<size_t>(i)].Usable) return i;
    return drawn;
}

// The index is not checked here, so callers must pass one within the list. The tee shown before is
// not hidden.
void GolfTeeManager::MakeCurrent(int index) {
    currentIndex = index;
    TeeInfo& t = golfTeeList[static_cast<size_t>(index)];
    currentTeeName_ = t.teeName;
    if (t.teeObj) t.teeObj->SetActive(true);
}

std::string GolfTeeManager::GetMatchTee(const std::string& teeName) {
    int index = -1;
    if (teeName == "All In") {
        if (MaxTeeNum() > 0) index = 0;
    } else {
        for (int i = 0; i < MaxTeeNum() && index < 0; ++i)
            if (golfTeeList[static_cast<size_t>(i)].teeName == teeName) index = i;
    }
    // An unknown name changes nothing, and the caller sees it by the empty result.
    if (index < 0) return "";
    MakeCurrent(index);
    return currentTeeName_;
}

// Hides the other tees as it goes, so an unknown name leaves no tee of the list showing while
// currentIndex keeps its old value.
engine::Transform* GolfTeeManager::GetRespawnTr(const std::string& teeName) {
    for (int i = 0; i < MaxTeeNum(); ++i) {
        TeeInfo& t = golfTeeList[static_cast<size_t>(i)];
        if (t.teeName == teeName) {
            MakeCurrent(i);
            fieldSopt = engine::Ref<FieldSpot>(t.teeObj ? t.teeObj->GetComponentInChildren<FieldSpot>(true) : nullptr);
        } else if (t.teeObj) {
            t.teeObj->SetActive(false);
        }
    }
    return FinishActivation();
}

engine::Transform* GolfTeeManager::SetActive(const std::string& teeName) {
    if (!teeName.empty()) return GetRespawnTr(teeName);
    for (int i = 0; i < MaxTeeNum(); ++i)
        if (IsUsable(i)) MakeCurrent(i);
    return FinishActivation();
}

engine::Transform* GolfTeeManager::FinishActivation() {
    if (IRoundLink::Current().GameType() == EGameType::AIPlay)
        fieldGuide_ = engine::Ref<engine::GameObject>(engine::GameObject::FindWithTag("FieldGuide"));
    SetupFieldGuideTransform();
    // Looked up after the tees have been switched. Without such an object the result is null,
    // which callers must expect.
    engine::GameObject* respawn = engine::GameObject::FindWithTag("Respawn");
    respawnTr_ = engine::Ref<engine::Transform>(respawn ? respawn->GetTransform() : nullptr);
    return respawnTr_.Get();
}

void GolfTeeManager::SetupFieldGuideTransform() {
    // zeroPoint marks the set-up as done. If the guide is not there yet, nothing is stored and the
    // next activation tries again.
    if (zeroPoint) return;
    engine::GameObject* guide = engine::GameObject::FindWithTag("FieldGuide");
    if (!guide) return;
    engine::Transform* root = guide->GetTransform();
    guideTrArr.clear();
    // The root holds slot 0 and is no distance mark, so GetDistance starts at 1 and needs at least
    // two entries.
    guideTrArr.emplace_back(root);
    // Only direct children named by a number are guide points: anything else could not be read as
    // a distance at the end of a turn, so it is left out here once.
    for (engine::Transform* child : root->Children()) {
        engine::GameObject* go = child->GetGameObject();
        if (!go->ActiveInHierarchy()) continue;
        if (!GuideYards(go->Name())) {
            Log::Warning("[GolfTeeManager] field guide point '" + go->Name() + "' is not a number of yards; skipped");
            continue;
        }
        guideTrArr.emplace_back(child);
    }
    engine::GameObject* zero = engine::GameObject::Create("ZeroPoint", root);
    zeroPoint = engine::Ref<engine::Transform>(zero->GetTransform());
}

// Takes the nearest guide point, whose name is its yards, and corrects that by how far b lies
// before or behind it. At a point named 100 with an offset of 4, the side its Up axis points to
// gives |4 + 100| = 104, the other |4 - 100| = 96.
float GolfTeeManager::GetDistance(const Vector3& b) {
    if (guideTrArr.size() < 2 || !zeroPoint) return 0.0f;
    engine::Transform* g = nullptr;
    float best = 0;
    for (size_t i = 1; i < guideTrArr.size(); ++i) {
        engine::Transform* t = guideTrArr[i].Get();
        if (!t) continue;
        const float d = Vector3::Distance(t->Position(), b);
        if (!g || d < best) {
            g = t;
            best = d;
        }
    }
    if (!g) return 0.0f;
    auto yards = GuideYards(g->GetGameObject()->Name());
    if (!yards) return 0.0f;  // renamed since set-up
    const Vector3 p = g->Position();
    const float s = Vector3::Dot((b - p).Normalized(), g->Up()) > 0 ? 1.0f : -1.0f;
    zeroPoint->SetPosition(p);
    zeroPoint->SetLocalRotation(engine::Quaternion::Euler(g->LocalEulerAngles()));
    const Vector3 r = zeroPoint->Right().Normalized();
    // b is flattened to the guide point's height, so a slope does not lengthen the offset.
    const Vector3 o = Vector3{b.x, p.y, b.z} - p;
    // With r of length 1, the cross product leaves only the part of the offset square to the right
    // axis; a shift sideways adds nothing.
    const float m = Vector3::Cross(r, o).Magnitude();
    return std::fabs(m + s * *yards);
}

GolfTee* GolfTeeManager::CurrentTee() const {
    if (currentIndex < 0 || currentIndex >= MaxTeeNum()) return nullptr;
    const TeeInfo& t = golfTeeList[static_cast<size_t>(currentIndex)];
    return t.teeObj ? t.teeObj->GetComponentInChildren<GolfTee>(true) : nullptr;
}

void GolfTeeManager::PlayAnimation() {
    if (GolfTee* tee = CurrentTee()) tee->PlayAnimation(true);
    else Log::Error("[GolfTeeManager] Find not golf tee component");
}

void GolfTeeManager::ResetGolfTee() {
    // GolfBall::DoStop comes through here on every stop, so a missing tee is passed over without
    // the error PlayAnimation logs.
    if (GolfTee* tee = CurrentTee()) tee->Reset();
}

void GolfTeeManager::SetActiveFieldSpot(bool value) {
    // fieldSopt is set only by GetRespawnTr; a tee chosen another way does not change which spot
    // this switches.
    if (fieldSopt) fieldSopt->GetGameObject()->SetActive(value);
}

}  // namespace golf

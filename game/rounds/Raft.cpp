/*
 * Moves lanes of pooled rafts across the river. Start copies each lane's weights, fills its pool
 * with hidden rafts and starts a routine that scatters the first ones over the water. Update then
 * drifts the shown rafts, hides those past the finish point and at intervals starts a routine that
 * brings a hidden raft back at the spawn point. The active flag is the pool's state: active is on
 * the water, inactive is free to be placed. prevRaftIndex names the raft from which the gap for
 * the next launch is measured.
 */
#include "game/rounds/Raft.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"

namespace golf {

using engine::Vector3;

// Compares the distance between centres with this raft's full width: at a width of 10, a centre 9
// away overlaps and one 10 away is clear.
bool Raft::IsOverlap(float positionX) const { return std::fabs(positionX - GetTransform()->Position().x) < size.x; }

bool Raft::IsOverlap(const std::vector<Raft*>& others) const {
    const Vector3 me = GetTransform()->Position();
    for (Raft* o : others) {
        if (!o || o == this || !o->GetGameObject()->ActiveSelf()) continue;
        const Vector3 p = o->GetTransform()->Position();
        // Half the sum of both sizes is the centre distance at which the boxes touch, so widths of
        // 10 and 6 meet below 8. All three axes must be below their limit; boxes that only touch
        // do not overlap.
        const Vector3 s = (size + o->size) * 0.5f;
        if (std::fabs(p.x - me.x) < s.x && std::fabs(p.y - me.y) < s.y && std::fabs(p.z - me.z) < s.z) return true;
    }
    return false;
}

int RaftManager::GetRandomIndex(const std::vector<float>& values) {
    return GetRandomIndex(values, engine::Random::Range(0.0f, 1.0f));
}

// Scales uniform, expected from 0 to 1, by the sum of the weights and takes weights off until the
// rest falls inside one. For weights 1, 3 and 0.5, a uniform of 0.5 gives 2.25; taking off 1
// leaves 1.25, which is below 3, so the index is 1.
int RaftManager::GetRandomIndex(const std::vector<float>& values, float uniform) {
    if (values.empty()) return -1;
    float sum = 0;
    for (float v : values) sum += v;
    float r = sum * uniform;
    for (size_t j = 0; j < values.size(); ++j) {
        if (r < values[j]) return static_cast<int>(j);
        r -= values[j];
    }
    // Reached when uniform is 1, when rounding leaves a rest, or when the weights are all zero,
    // since 0 is not less than 0.
    return static_cast<int>(values.size()) - 1;
}

// Behind means further against the direction of travel. In a lane moving towards larger x with its
// previous raft at 20, a raft at 5 is behind and one at 30 is not. A lane without a previous raft
// gives false, so DoScatterOverWater tests for that case itself.
bool RaftManager::IsBack(const SpawnInfo& lane, int index) {
    Raft* prev = lane.PrevRaft();
    if (lane.prevRaftIndex < 0 || !prev || index < 0 || index >= static_cast<int>(lane.floatingRaftList.size())) return false;
    Raft* r = lane.floatingRaftList[static_cast<size_t>(index)].Get();
    if (!r) return false;
    const float x = r->GetTransform()->Position().x, px = prev->GetTransform()->Position().x;
    if (lane.movementDirection >= 0) return x < px;
    return x > px;
}

bool RaftManager::ReadyToLaunch(const SpawnInfo& lane) {
    Raft* prev = lane.PrevRaft();
    if (!lane.spawnPoint) return false;
    // A lane without a raft on the water launches at once.
    if (!prev || !prev->GetGameObject()->ActiveSelf()) return true;
    // The distance is taken along the direction of travel. With a spawn point at -100, an interval
    // of 5 and movement to the right, a raft at -94 has gone 6 and lets the next one launch, while
    // one at -95 still holds it back.
    const float d = prev->GetTransform()->Position().x - lane.spawnPoint->Position().x;
    return lane.movementDirection >= 0 ? d > static_cast<float>(lane.minDistanceInterval)
                                       : -d > static_cast<float>(lane.minDistanceInterval);
}

// The river's edges along x serve both as the range of the scatter and as the line past which
// Update hides a raft.
float RaftManager::LeftX() const { return leftFinishPoint ? leftFinishPoint->Position().x : -100.0f; }
float RaftManager::RightX() const { return rightFinishPoint ? rightFinishPoint->Position().x : 100.0f; }

std::vector<Raft*> RaftManager::ShownRafts() const {
    std::vector<Raft*> out;
    for (const auto& lane : spawnInfoList)
        for (const auto& r : lane.floatingRaftList)
            if (r && r->GetGameObject()->ActiveSelf()) out.push_back(r.Get());
    return out;
}

void RaftManager::Start() {
    for (auto& lane : spawnInfoList) {
        // Rebuilt in the order of raftInfoList, so that an index drawn from the weights is also
        // the index of a raft kind. CreateRaftObject draws from this list and must run after it is
        // filled.
        lane.raftSpawnProbabilites.clear();
        for (const auto& k : lane.raftInfoList) lane.raftSpawnProbabilites.push_back(k.spawnProbability);
        // Names the first raft of a pool that is not filled yet. Its copies start hidden, and a
        // hidden previous raft counts as an empty lane.
        lane.prevRaftIndex = 0;
    }
    CreateRaftObject();
    StartRoutine(DoScatterOverWater());
}

void RaftManager::CreateRaftObject() {
    for (size_t li = 0; li < spawnInfoList.size(); ++li) {
        SpawnInfo& lane = spawnInfoList[li];
        if (lane.raftInfoList.empty() || !lane.spawnPoint) {
            engine::Log::Warning("[RaftManager] lane " + std::to_string(li) + " has no raft kinds or no spawn point; it stays empty");
            lane.prevRaftIndex = -1;
            continue;
        }
        for (int i = 0; i < spawnRaftNum; ++i) {
            const int kind = GetRandomIndex(lane.raftSpawnProbabilites);
            Raft* templ = kind >= 0 ? lane.raftInfoList[static_cast<size_t>(kind)].raftObject.Get() : nullptr;
            // A kind without a template adds nothing, so a pool may hold fewer than spawnRaftNum
            // rafts.
            if (!templ) continue;
            Raft* copy = engine::Instantiate(templ, GetTransform());
            if (!copy) continue;
            copy->GetGameObject()->SetActive(false);
            lane.floatingRaftList.emplace_back(copy);
        }
        if (lane.floatingRaftList.empty()) lane.prevRaftIndex = -1;
    }
}

engine::Routine RaftManager::DoScatterOverWater() {
    // Only lanes with a pool are drawn from. The spawn point read below relies on this, because
    // CreateRaftObject fills no lane without one.
    std::vector<size_t> usable;
    for (size_t i = 0; i < spawnInfoList.size(); ++i)
        if (!spawnInfoList[i].floatingRaftList.empty()) usable.push_back(i);
    if (usable.empty()) co_return;
    int placed = 0;
    for (int tries = 0; placed < spawnRaftNum; ++tries) {
        if (tries >= maxScatterTries) {
            engine::Log::Warning("[RaftManager] the river holds only " + std::to_string(placed) + " scattered rafts");
            co_return;
        }
        SpawnInfo& lane = spawnInfoList[usable[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(usable.size())))]];
        // Taken before a new raft is switched on, and anew for each try because Update moves the
        // rafts during the pause. It covers all lanes, so neighbouring lanes are tested too.
        const auto shown = ShownRafts();
        for (size_t i = 0; i < lane.floatingRaftList.size(); ++i) {
            Raft* r = lane.floatingRaftList[i].Get();
            if (!r || r->GetGameObject()->ActiveSelf()) continue;
            const Vector3 sp = lane.spawnPoint->Position();
            r->GetTransform()->SetPosition({engine::Random::Range(LeftX(), RightX()), sp.y, sp.z});
            r->GetGameObject()->SetActive(true);
            if (!r->IsOverlap(shown)) {
                // The raft furthest back becomes the previous one, since launches measure their
                // gap from it; a hidden previous raft gives way to the one just placed.
                if (IsBack(lane, static_cast<int>(i)) || !lane.PrevRaft() || !lane.PrevRaft()->GetGameObject()->ActiveSelf())
                    lane.prevRaftIndex = static_cast<int>(i);
                ++placed;
                break;
            }
            r->GetGameObject()->SetActive(false);
        }
        co_await engine::WaitForSeconds(0.05f);
    }
}

engine::Routine RaftManager::OnFloatingInWater(size_t laneIndex) {
    // Moves past each raft that was tried and hidden again, so the search does not pick the same
    // one twice and comes to an end.
    size_t from = 0;
    while (true) {
        if (laneIndex >= spawnInfoList.size()) co_return;
        SpawnInfo* lane = &spawnInfoList[laneIndex];
        Raft* r = nullptr;
        size_t index = 0;
        for (size_t i = from; i < lane->floatingRaftList.size(); ++i)
            if (Raft* c = lane->floatingRaftList[i].Get(); c && !c->GetGameObject()->ActiveSelf()) {
                r = c;
                index = i;
                break;
            }
        if (!r || !lane->spawnPoint) co_return;
        r->GetTransform()->SetPosition(lane->spawnPoint->Position());
        r->GetGameObject()->SetActive(true);
        co_await engine::WaitForSeconds(0.05f);
        // A pointer into the list may not outlast the wait, so the lane is looked up again.
        lane = &spawnInfoList[laneIndex];
        Raft* prev = lane->PrevRaft();
        // The raft keeps its place if no other shown raft is the previous one, or if that raft is
        // at least this one's width away. It then becomes the raft the next launch is measured
        // from.
        if (!prev || prev == r || !prev->GetGameObject()->ActiveSelf() || !r->IsOverlap(prev->GetTransform()->Position().x)) {
            lane->prevRaftIndex = static_cast<int>(index);
            co_return;
        }
        const int c = engine::Random::Range(lane->minDistanceInterval, lane->maxDistanceInterval);
        const float dir = lane->movementDirection >= 0 ? 1.0f : -1.0f;
        Vector3 p = r->GetTransform()->Position();
        p.x -= dir * (static_cast<float>(c) + prev->ColliderSize().x * 0.5f);
        r->GetTransform()->SetPosition(p);
        const float sx = lane->spawnPoint->Position().x;
        // A raft pushed back past its spawn point is hidden again and the next one is tried.
        // Moving right from -100, a raft that drifted 0.3 and is set back by 5 plus half a width
        // of 10 lies at -109.7, so it is hidden.
        if ((dir > 0 && p.x < sx) || (dir < 0 && p.x > sx)) {
            r->GetGameObject()->SetActive(false);
            from = index + 1;
            continue;
        }
        lane->prevRaftIndex = static_cast<int>(index);
        co_return;
    }
}

void RaftManager::Update() {
    const float dt = engine::Time::DeltaTime();
    for (size_t li = 0; li < spawnInfoList.size(); ++li) {
        SpawnInfo& lane = spawnInfoList[li];
        if (lane.floatingRaftList.empty()) continue;
        lane.spawnTime += dt;
        if (lane.spawnTime > lane.spawnTimeInterval) {
            // The timer restarts even when the lane is not ready, so a blocked launch waits for
            // another full interval.
            lane.spawnTime = 0;
            if (ReadyToLaunch(lane)) StartRoutine(OnFloatingInWater(li));
        }
        if (engine::Random::Range(0.0f, 100.0f) > 0.3f)
            lane.speed = static_cast<float>(engine::Random::Range(lane.minSpeed, lane.maxSpeed));
        const float dir = lane.movementDirection >= 0 ? 1.0f : -1.0f;
        // The rafts of a lane share one speed and direction, so drifting keeps the gaps between
        // them.
        for (auto& ref : lane.floatingRaftList) {
            Raft* r = ref.Get();
            if (!r || !r->GetGameObject()->ActiveSelf()) continue;
            engine::Transform* tr = r->GetTransform();
            tr->SetPosition(tr->Position() + Vector3{1, 0, 0} * (lane.speed * dir * dt));
            const float x = tr->Position().x;
            // Only the edge ahead counts. Hiding the raft returns it to the pool for a later
            // launch.
            if ((dir > 0 && x > RightX()) || (dir < 0 && x < LeftX())) r->GetGameObject()->SetActive(false);
        }
    }
}

// Points a cloned river at its own copies of the points, templates and rafts. A new reference in a
// lane needs its line here too.
void RaftManager::RemapRefs(const engine::CloneMap& map) {
    map.Remap(rightFinishPoint);
    map.Remap(leftFinishPoint);
    for (auto& lane : spawnInfoList) {
        map.Remap(lane.spawnPoint);
        for (auto& k : lane.raftInfoList) map.Remap(k.raftObject);
        for (auto& r : lane.floatingRaftList) map.Remap(r);
    }
}

}  // namespace golf

#pragma once
// The rafts of the river course: lanes of rafts drifting across the river as moving obstacles a
// ball can land on. Each machine moves its own rafts with its own random draws.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"

namespace golf {

class Raft : public engine::CloneableComponent<Raft> {
public:
    engine::Vector3 size{10, 1, 6};  // the raft's box, full extents
    engine::Vector3 ColliderSize() const { return size; }
    // Clear of a raft at `positionX` along x: |positionX - x| < the raft's width.
    bool IsOverlap(float positionX) const;
    // Whether the raft's box meets another shown raft of `others`.
    bool IsOverlap(const std::vector<Raft*>& others) const;
};

class RaftManager : public engine::CloneableComponent<RaftManager> {
public:
    struct RaftObjectInfo {
        engine::Ref<Raft> raftObject;  // the template of a raft kind
        float spawnProbability = 1;
    };
    struct SpawnInfo {
        engine::Ref<engine::Transform> spawnPoint;
        std::vector<RaftObjectInfo> raftInfoList;
        int minSpeed = 3, maxSpeed = 6;
        float movementDirection = 1;
        int minDistanceInterval = 5, maxDistanceInterval = 15;
        float spawnTimeInterval = 2;
        std::vector<float> raftSpawnProbabilites;
        std::vector<engine::Ref<Raft>> floatingRaftList;
        float spawnTime = 0;
        float speed = 0;
        int prevRaftIndex = -1;
        Raft* PrevRaft() const {
            return prevRaftIndex >= 0 && prevRaftIndex < static_cast<int>(floatingRaftList.size())
                       ? floatingRaftList[static_cast<size_t>(prevRaftIndex)].Get()
                       : nullptr;
        }
    };

    engine::Ref<engine::Transform> rightFinishPoint, leftFinishPoint;
    std::vector<SpawnInfo> spawnInfoList;
    int spawnRaftNum = 10;
    // The scatter gives up after this many tries (a river that cannot hold the rafts).
    int maxScatterTries = 500;

    // A weighted draw; the last index when no weight is positive; -1 for no values.
    static int GetRandomIndex(const std::vector<float>& values);
    static int GetRandomIndex(const std::vector<float>& values, float uniform);
    static bool IsBack(const SpawnInfo& lane, int index);
    // Whether a lane launches at this try: its rearmost raft is clear of the spawn point.
    static bool ReadyToLaunch(const SpawnInfo& lane);
    std::vector<Raft*> ShownRafts() const;

    void Start() override;
    void Update() override;
    void RemapRefs(const engine::CloneMap& map) override;

private:
    void CreateRaftObject();
    engine::Routine DoScatterOverWater();
    engine::Routine OnFloatingInWater(size_t laneIndex);
    float LeftX() const;
    float RightX() const;
};

}  // namespace golf

/*
 * Declares the parts that place and animate the tees. GolfTeeManager is a singleton that keeps the
 * tee list, the current index and the guide points; outside code reads its respawn point, field
 * guide and tee name through getters. GolfTee holds one peg with its animator and starting pose,
 * and FieldSpot holds the origin and running time of its bobbing.
 */
#pragma once
// The tees of a course, the bobbing landing marker, the tee peg's knock-away, and distances
// measured along the course's field guide.
#include <array>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "game/core/Singleton.h"

namespace golf {

class FieldSpot : public engine::CloneableComponent<FieldSpot> {
public:
    float length = 7.0f;  // bobbing height
    float speed = 2.0f;   // radians per second
    engine::Vector3 originPos;
    float runTime = 0;
    void Start() override;
    void Update() override;
};

class GolfTee : public engine::CloneableComponent<GolfTee> {
public:
    engine::Ref<engine::GameObject> teeObject;  // the peg's visible part
    engine::Ref<engine::Animator> anim;
    engine::Vector3 originScale;
    engine::Vector3 originEulerAngle;
    std::array<float, 3> teeAngle{-15.0f, 0.0f, 15.0f};

    void Start() override;
    void PlayAnimation(bool isPlayAnim);
    void Reset();
    void RemapRefs(const engine::CloneMap& map) override;

private:
    engine::Routine UpdateReduceScale();
    engine::Routine WaitForReset();
    bool started_ = false;
};

class GolfTeeManager : public SingletonComponent<GolfTeeManager> {
public:
    struct TeeInfo {
        engine::Ref<engine::GameObject> teeObj;
        std::string teeName;
        // False by default, so an entry stays unusable until its flag is set.
        bool Usable = false;
    };

    std::vector<TeeInfo> golfTeeList;
    // -1 lies outside golfTeeList, so check the range before indexing with it.
    int currentIndex = -1;
    engine::Ref<FieldSpot> fieldSopt;
    // With the root in slot 0, measuring points start at index 1: five entries mean four points.
    std::vector<engine::Ref<engine::Transform>> guideTrArr;  // the guide's root, then its points
    engine::Ref<engine::Transform> zeroPoint;

    // Null while respawnTr_ is empty, so callers must test it.
    engine::Transform* RespawnTr() const { return respawnTr_.Get(); }
    engine::GameObject* FieldGuide() const { return fieldGuide_.Get(); }
    // Returns a reference to the member: copy the string if the name must outlive a change of tee.
    const std::string& CurrentTeeName() const { return currentTeeName_; }

    // Cast to int so that comparing the count with a signed index of -1 does not wrap to a huge
    // unsigned value.
    int MaxTeeNum() const { return static_cast<int>(golfTeeList.size()); }
    bool IsUsable(int index) const;
    int GetStartTeeIndex() const;
    std::string GetMatchTee(const std::string& teeName);
    engine::Transform* GetRespawnTr(const std::string& teeName);
    engine::Transform* SetActive(const std::string& teeName);
    void SetupFieldGuideTransform();
    float GetDistance(const engine::Vector3& ballPosition);
    void PlayAnimation();
    void ResetGolfTee();
    void SetActiveFieldSpot(bool value);

protected:
    void Awake() override;

private:
    GolfTee* CurrentTee() const;
    void MakeCurrent(int index);
    engine::Transform* FinishActivation();
    engine::Ref<engine::Transform> respawnTr_;
    engine::Ref<engine::GameObject> fieldGuide_;
    std::string currentTeeName_;
};

}  // namespace golf

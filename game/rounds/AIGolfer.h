#pragma once
// The computer golfer: a golfer that drives the same aiming input and shot controller a person
// uses, so that its shots are simulated, mirrored and scored like a person's. Each time its turn
// begins it turns the camera toward a point of the course's field guide, predicts where a shot
// would land, picks the ball whose statistics suit the wind best, pulls the ball back and lets go
// at a moment drawn by chance around the arrow's centre.
//
// The choices are pure functions (the static members below) so that they can be checked without a
// round; the component only walks its steps and feeds them what the round shows.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "game/gameplay/Golfer.h"

namespace golf {

class GameManager;
class Player;

class AIGolfer : public engine::CloneableComponent<AIGolfer, Golfer> {
public:
    enum class EState { None = 0, Ready = 1, Idle = 2, Pregame = 3, Focus = 4, SelectItem = 5, Aim = 6, Pull = 7, Shooting = 8 };
    static const char* ToString(EState s);

    // ---- the rules --------------------------------------------------------------------------
    struct Weights {
        float distanceWeight = 0;
        float windWeight = 0;
    };
    // The course and wind weights: up to three guide points after the aimed one add their sideways
    // offset from it when it is under 50 units and take it away otherwise; the wind weight is
    // 10 x power x |sideways direction| (the round's wind vector: x direction in x, power in y).
    static Weights EnviormentWeight(const std::vector<engine::Vector3>& guidePoints, int targetIndex,
                                    const engine::Vector3& wind);
    // A ball's catalog value for a statistic key ("WIND", "DISTANCE", ...); 0 when it has none.
    using StatLookup = std::function<float(const std::string& itemId, const std::string& key)>;
    static const std::vector<std::string>& StatKeys();
    // How well a ball suits the turn (larger is better).
    static float BallScore(const std::string& itemId, const StatLookup& stat, const Weights& w);
    // The ball with the strictly best score above 0 (the earlier one on a tie; empty ids skipped);
    // `previous` when no ball scores above 0.
    static std::string ChooseBall(const std::vector<std::string>& ballIds, const StatLookup& stat, const Weights& w,
                                  const std::string& previous);
    // The pull's goal as a screen fraction: straight down to the bottom, stopping short by `draw`
    // (0 to 0.1) when the wind outweighs the course.
    static engine::Vector2 TargetPullPosition(const Weights& w, float draw);
    // Whether the golfer lets go with the arrow at `arrowAngle` degrees, sideways wind `windX`
    // (-1, 0, 1) of `windPower`, and `draw` from [20, 50]: near the centre it always does, far
    // from it never.
    static bool ShouldRelease(float arrowAngle, float windX, float windPower, float draw);
    // The guide points in the driver's range (distance v -100 <= d < v + 100 from the tee), as
    // indices into `points` (index 0, the guide's root, is never one); the first three points when
    // none is in range.
    static std::vector<int> GuidePointsInRange(const std::vector<engine::Vector3>& points, const engine::Vector3& tee,
                                               float driverDistance);
    // The index of the point nearest `landPos` (the earlier on a tie); -1 for no points.
    static int NearestPoint(const std::vector<engine::Vector3>& points, const engine::Vector3& landPos);
    // A landing check's next step: the fairways go on to the ball choice, as does the tenth check.
    static bool LandingAccepted(bool hitSomething, int layer, int fieldCheckCount);

    static constexpr int kMaxFieldChecks = 10;
    // The camera turns toward a guide point for at most this long; then the golfer aims where it
    // looks (a point the camera's orbit cannot reach would otherwise hold the turn to its end).
    static constexpr float kMaxTurnSeconds = 4.0f;

    // ---- state (public for the round's reports and tests) -----------------------------------
    EState state = EState::None;
    engine::Vector2 currentPullingPos{0.5f, 0.5f};
    engine::Vector2 targetPullingPos;
    std::vector<engine::Ref<engine::Transform>> listGuideTr;
    engine::Ref<engine::Transform> targetGuideTr;
    int targetGuideIndex = -1;
    std::string selectedItemId;
    std::string newSelectedItemId;
    float distanceWeight = 0;
    float windWeight = 0;
    int fieldCheckCount = 0;
    std::vector<std::string> listBallId;
    // What the last release let go with (for reports).
    float releaseArrowAngle = 0;
    float releasePullRate = 0;

    AIGolfer() = default;
    AIGolfer(const AIGolfer& o) : engine::CloneableComponent<AIGolfer, Golfer>(o) {}

    void Setup() override;
    void ResetControl() override;
    // The golfer's turn begins (its object is shown): in state Ready it starts its steps.
    void WakeUp();
    void OnChangeState(EState s) { state = s; }
    engine::Transform* GetFieldPointIndex();
    void SetupFieldGuideList();
    void SetEnviormentWeight();
    engine::Transform* GetResearchTargetGuide(const engine::Vector3& landPos) const;
    // The balls the opponent side of the in-match ball list offers (the computer seat's list).
    void ReadBallList();
    // The ball of `listBallId` that suits this turn's weights best (into `newSelectedItemId`).
    void ChooseBallForTurn();
    // Picks the ball for the shot as a person's pick in the ball list does.
    void SetSelectedItemList(const std::string& itemId);
    // The computer seat whose golfer this is (null outside a network game).
    Player* Seat() const;

    void OnEnable() override;
    void OnDisable() override;
    // The golfer reads no touches: the pointer belongs to the person watching.
    void Update() override {}

private:
    engine::Routine OnUpdate();
    engine::Routine OnRotateCamera();
    void OnPregame();
    engine::Routine OnSelectItem();
    engine::Routine OnPulling();
    engine::Routine OnShooting();
    GameManager* Round() const;
    std::vector<engine::Vector3> GuidePositions() const;
    void CloseBallList();
    engine::RoutineHandle updateRoutine_;
    bool ballListOpen_ = false;
};

}  // namespace golf

// The shot controller's arithmetic: the pull rate from the vertical pull, the swing's phase speed.
#include <gtest/gtest.h>

#include <cmath>

#include "game/gameplay/ShotController.h"

namespace golf {
namespace {

// Checks the shot arithmetic through static functions, without an engine or a scene. The rows fit
// a straight line, 0.415 + 0.0017 * |pullY|, held between 0.5 and 1.2: a pull of 200 gives 0.415 +
// 0.34 = 0.755, and 900 stays at 1.2. The sign of the pull does not matter, as the last row shows.
TEST(ControllerMathTest, PullRateFromTheVerticalPull) {
    const struct {
        float pullY, rate;
    } cases[] = {{0, 0.5f},     {-50, 0.5f},   {-79.4118f, 0.55f}, {-79.0f, 0.5493f}, {-200, 0.755f},
                 {-344.1176f, 1.0f}, {-461.7647f, 1.2f}, {-900, 1.2f}, {79.4118f, 0.55f}};
    for (auto c : cases) EXPECT_NEAR(UIController::PullRate(c.pullY), c.rate, 5e-4f) << c.pullY;
}

TEST(ControllerMathTest, ShotRateThresholdIsInclusive) {
    // The two pulls lie just either side of the threshold, at rates of about 0.5493 and 0.55001.
    EXPECT_LT(UIController::PullRate(-79.0f), UIController::kShotRate);
    EXPECT_GE(UIController::PullRate(-79.42f), UIController::kShotRate);
}

// The speed is the arrow speed less the concentration, held at a floor and then multiplied by the
// rate. With 0.6 A and 0.2 A that leaves 0.4 A. The last row shows that the floor applies before
// the rate, since it is scaled by 1.2 too.
TEST(ControllerMathTest, PhaseSpeedFromArrowSpeedConcentrationAndPull) {
    const float A = 3.0f;
    const struct {
        const char* name;
        float rotSpeed, concStat, rate, perSecond;
    } cases[] = {
        {"no items, full pull", A, 0, 1.2f, 3.6f},
        {"no items, rate 1", A, 0, 1.0f, 3.0f},
        // 40 % on avatar and driver slows the map's speed to 0.6 A; a 20 % ball takes 0.2 A more
        {"items 40 % and ball 20 %", A * 0.6f, A * 0.2f, 1.0f, 0.4f * A},
        {"a ball slower than the arrow keeps a floor", A * 0.5f, A, 1.0f, UIController::kMinNetSwingSpeed},
        {"equal speeds keep the floor", A, A, 1.2f, UIController::kMinNetSwingSpeed * 1.2f},
    };
    for (auto c : cases) EXPECT_NEAR(UIController::PhaseSpeed(c.rotSpeed, c.concStat, c.rate), c.perSecond, 1e-5f) << c.name;
}

TEST(ControllerMathTest, AFullPullSwingsThereAndBackInAboutOneAndThreeQuarterSeconds) {
    // A swing there and back is a full turn of 2 pi in phase, so at 3.0 * 1.2 = 3.6 per second it
    // takes 6.2832 / 3.6 = 1.745 s.
    const float speed = UIController::PhaseSpeed(3.0f, 0.0f, 1.2f);
    EXPECT_NEAR(2.0f * 3.14159265f / speed, 1.745f, 0.001f);
}

}  // namespace
}  // namespace golf

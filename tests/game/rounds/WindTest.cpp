// The wind draw and its display.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Graphic.h"
#include "game/ui/UIWind.h"

namespace golf {
namespace {

using engine::Vector3;

// The engine member is constructed before SetUp runs, so the objects made there have an engine to
// belong to. wind, arrow and text are plain pointers that the fixture does not delete.
class WindTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeding again before each test keeps its draws independent of the tests that ran
        // earlier.
        engine::Random::InitState(7);
        auto* go = engine::GameObject::Create("Wind");
        wind = go->AddComponent<UIWind>();
        arrow = engine::GameObject::Create("Arrow");
        auto* textObject = engine::GameObject::Create("Text");
        text = textObject->AddComponent<engine::Text>();
        wind->windArrow = engine::Ref<engine::GameObject>(arrow);
        wind->windText = engine::Ref<engine::Text>(text);
    }
    engine::Engine engine;
    UIWind* wind = nullptr;
    engine::GameObject* arrow = nullptr;
    engine::Text* text = nullptr;
};

TEST_F(WindTest, PowersCoverTheRangeInclusive) {
    wind->Prepare(true);
    std::set<int> seen;
    // 2000 draws over 21 possible powers give about 95 of each if they are even, so a missing end
    // of the range points to the draw and not to chance.
    for (int i = 0; i < 2000; ++i) seen.insert(static_cast<int>(wind->CreateWindDirection().y));
    EXPECT_EQ(*seen.begin(), 5);
    EXPECT_EQ(*seen.rbegin(), 25);
    EXPECT_EQ(seen.size(), 21u);
}

TEST_F(WindTest, AnEqualRangeAlwaysGivesItsPower) {
    wind->minPower = 10;
    wind->maxPower = 10;
    wind->Prepare(true);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(wind->CreateWindDirection().y, 10);
}

TEST_F(WindTest, APowerUnitOfZeroDividesNothing) {
    wind->powerUnit = 0;
    engine::LogCapture log;
    wind->Prepare(true);
    EXPECT_TRUE(log.Contains("power unit of 0"));
    EXPECT_EQ(wind->minPower, 5);
    // 26 is one above 25, the greatest power the default range yields, which fits a draw whose
    // upper end is exclusive. With a unit of 0 the range is left undivided.
    EXPECT_EQ(wind->maxPower, 26);
}

TEST_F(WindTest, TwoWindsInARowNeverShareTheirSideAndNeverStandStill) {
    wind->Prepare(true);
    float prev = -1;
    for (int i = 0; i < 300; ++i) {
        Vector3 w = wind->CreateWindDirection();
        EXPECT_NE(UIWind::GetType(w), UIWind::EDirectionType::None);
        // The first wind is never a left wind unless the fallback chose it; after that the side changes.
        EXPECT_NE(w.x, prev) << i;
        prev = w.x;
    }
}

TEST_F(WindTest, OnlyUpAndDownFallBackToOneOfThem) {
    wind->usableDirection = UsableWindDirection{};
    auto& u = wind->usableDirection;
    // Only Up and Down stay allowed. Both have x = 0, so neither can differ from a previous x of
    // 0.
    u.LeftUp = u.LeftDown = u.Left = u.RightUp = u.Right = u.RightDown = false;
    wind->Prepare(true);
    wind->prevWindDirX = 0;  // after a wind with x = 0 every try fails the side test
    std::set<float> zs;
    for (int i = 0; i < 100; ++i) {
        wind->prevWindDirX = 0;
        Vector3 w = wind->CreateWindDirection();
        EXPECT_EQ(w.x, 0);
        zs.insert(w.z);
    }
    // Both signs of z must turn up, so a fallback that kept picking the first allowed direction
    // would fail.
    EXPECT_EQ(zs, (std::set<float>{-1, 1}));
}

TEST_F(WindTest, TheFallbackListKeepsItsOrderAndNoAllowedDirectionUsesAll) {
    auto order = wind->UsableDirections();
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(UIWind::GetType(order[0]), UIWind::EDirectionType::LeftUp);
    EXPECT_EQ(UIWind::GetType(order[1]), UIWind::EDirectionType::LeftDown);
    EXPECT_EQ(UIWind::GetType(order[3]), UIWind::EDirectionType::Up);
    EXPECT_EQ(UIWind::GetType(order[7]), UIWind::EDirectionType::RightDown);
    auto& u = wind->usableDirection;
    u.Up = u.Down = u.LeftUp = u.LeftDown = u.Left = u.RightUp = u.Right = u.RightDown = false;
    // The capture has to exist before Prepare, which logs the message.
    engine::LogCapture log;
    wind->Prepare(true);
    Vector3 w = wind->CreateWindDirection();
    EXPECT_TRUE(log.Contains("allows no wind direction"));
    EXPECT_NE(UIWind::GetType(w), UIWind::EDirectionType::None);
}

TEST_F(WindTest, TheDisplayShowsThePowerAndTurnsTheArrow) {
    // The wind holds its direction in x and z and its power in y. The backward diagonals turn the
    // arrow by 125 and not 135 degrees, so the angles do not follow plain geometry. A power of
    // 12.6 is shown rounded, as 13.
    const struct {
        Vector3 wind;
        const char* text;
        float angle;
    } cases[] = {{{1, 12, -1}, "12 %", -125}, {{-1, 5, 1}, "5 %", 45}, {{0, 20, 1}, "20 %", 0},
                 {{0, 7, -1}, "7 %", 180},    {{-1, 9, -1}, "9 %", 125}, {{1, 12.6f, 0}, "13 %", -90}};
    for (auto c : cases) {
        wind->SetUIWind(c.wind);
        EXPECT_TRUE(arrow->ActiveSelf());
        EXPECT_EQ(text->GetText(), c.text);
        EXPECT_FLOAT_EQ(wind->ShownArrowAngle(), c.angle);
    }
    // The loop leaves arrow and text visible, so this call with power 0 has to hide them both.
    wind->SetUIWind({0, 0, 1});
    EXPECT_FALSE(arrow->ActiveSelf());
    EXPECT_FALSE(text->GetGameObject()->ActiveSelf());
}

}  // namespace
}  // namespace golf

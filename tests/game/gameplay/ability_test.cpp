// Ball ability: carry, wind force, surface friction factors, backspin and the item statistics.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Engine.h"
#include "game/core/GameSetting.h"
#include "game/core/ItemDefine.h"
#include "game/gameplay/BallAbility.h"
#include "game/gameplay/GameplayLinks.h"

namespace golf {
namespace {

using engine::Vector3;

// Item data in memory, keyed by item id and statistic name. An absent pair gives nullopt, which
// differs from a stored text that cannot be read as a number.
class Catalog final : public IItemStats {
public:
    std::map<std::pair<std::string, std::string>, std::string> data;
    std::optional<std::string> GetCatalogCustomData(const std::string& id, const std::string& key) const override {
        auto it = data.find({id, key});
        if (it == data.end()) return std::nullopt;
        return it->second;
    }
};

// A round whose answers the test sets directly. Unchanged, it is single play on this player's own
// turn with no computer opponent.
class Round final : public IRoundLink {
public:
    EGameType type = EGameType::Singleplay;
    bool myTurn = true;
    std::optional<OpponentDriver> driver;
    std::string avatar;
    EGameType GameType() const override { return type; }
    bool IsMyTurn() const override { return myTurn; }
    std::optional<OpponentDriver> OtherComputerDriver() const override { return driver; }
    std::string OtherAvatarID() const override { return avatar; }
};

// Wind resistance is split between driver (10) and avatar (5), so a total of 15 shows that both
// were read. The avatar alone adds distance, 3 percent.
class Equipped final : public PlayerItemSource {
public:
    std::optional<float> EquippedStatValue(ItemDefine::ECategory c, const std::string& key) const override {
        if (c == ItemDefine::ECategory::driver && key == "WIND") return 10.0f;
        if (c == ItemDefine::ECategory::avatar && key == "WIND") return 5.0f;
        if (c == ItemDefine::ECategory::avatar && key == "DISTANCE") return 3.0f;
        return std::nullopt;
    }
    std::optional<float> EquippedDriverDistance() const override { return distance; }
    // Reset by a test to act as a player with no driver equipped.
    std::optional<float> distance = 600.0f;
};

class AbilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed by pointer to a fixture member, so TearDown has to clear it before that member
        // is destroyed.
        IItemStats::Install(&catalog);
        link = std::make_unique<ScopedRoundLink>(&round);
    }
    void TearDown() override {
        IItemStats::Install(nullptr);
        PlayerItemSource::Install(nullptr);
    }
    // Start has not run on the returned component. A test that depends on it must step the engine
    // first.
    BallAbility* MakeAbility() {
        return engine::GameObject::Create("Ball")->AddComponent<BallAbility>();
    }
    engine::Engine engine;
    Catalog catalog;
    Round round;
    // Declared after round, so it is destroyed first and the link never points at a dead round.
    std::unique_ptr<ScopedRoundLink> link;
};

TEST_F(AbilityTest, CarryFromDriverDistancePullAndBonuses) {
    BallAbility* a = MakeAbility();
    // The expected carry is D times pull plus the bonuses, with D at its default of 570. Bonuses
    // are percentages of D, added together and not scaled by pull. The second row is 684 + 28.5 =
    // 712.5, where scaling the whole shot would give 718.2. The last row is 570 * (1 + 0.05 + 0.10
    // + 0.04) = 678.3.
    struct Case {
        float pull;
        bool perfect;
        float ballBonus, avatarBonus;
        float carry;
    } cases[] = {
        {1.2f, false, 0, 0, 684.0f},
        {1.2f, true, 0, 0, 712.5f},  // + 5 % of 570 (items usable without a map)
        {0.5f, false, 0, 0, 285.0f},
        {1.0f, false, 10, 0, 627.0f},
        {1.0f, true, 10, 4, 678.3f},
    };
    for (const auto& c : cases) {
        a->ballDistanceBonusPercent = c.ballBonus;
        a->avatarDistancePercent = c.avatarBonus;
        EXPECT_NEAR(a->GetShootingDistance(c.pull, c.perfect), c.carry, 1e-3f) << c.pull << c.perfect;
    }
}

TEST_F(AbilityTest, NoPerfectBonusWhenTheMapForbidsItems) {
    GameSetting* settings = GameSetting::Instance();
    auto row = std::make_shared<MapDetaile>();
    row->mapName = "NoItems";
    row->IsUsableItem = false;
    row->driverDistance = 406;
    settings->singleMapInfoList.push_back(row);
    settings->SetMapDetaile("NoItems", EGameType::Singleplay);
    BallAbility* a = MakeAbility();
    // A perfect shot at full pull gives plain 570, without the 28.5 that the perfect bonus would
    // add.
    EXPECT_NEAR(a->GetShootingDistance(1.0f, true), 570.0f, 1e-3f);
    a->SetItemStat();
    // With items forbidden, SetItemStat takes the distance from the map row, replacing the default
    // 570.
    EXPECT_EQ(a->driverDistance, 406.0f);
    EXPECT_EQ(a->itemWindResistPercent, 0.0f);
}

TEST_F(AbilityTest, ItemStatsFromTheEquippedDriverAndAvatar) {
    Equipped equipped;
    PlayerItemSource::Install(&equipped);
    BallAbility* a = MakeAbility();
    a->SetItemStat();
    EXPECT_EQ(a->driverDistance, 600.0f);
    EXPECT_EQ(a->itemWindResistPercent, 15.0f);
    EXPECT_EQ(a->avatarDistancePercent, 3.0f);
    // items usable but no driver: D is 0 and a shot carries only the bonuses
    equipped.distance.reset();
    BallAbility* b = MakeAbility();
    b->SetItemStat();
    EXPECT_EQ(b->driverDistance, 0.0f);
    // The 3 percent avatar bonus is a share of the driver distance, so with D at 0 it adds nothing
    // either.
    EXPECT_NEAR(b->GetShootingDistance(1.2f, false), 0.0f, 1e-4f);
}

TEST_F(AbilityTest, TestPlayRaisesBackspinAndReadsNoItems) {
    round.type = EGameType::Testplay;
    Equipped equipped;
    PlayerItemSource::Install(&equipped);
    BallAbility* a = MakeAbility();
    engine.Step(0.02f);  // Start
    EXPECT_EQ(a->backspinPercent, 180.0f);
    // The default stays although a driver of 600 is equipped, which shows that the item source was
    // not consulted.
    EXPECT_EQ(a->driverDistance, 570.0f);
    EXPECT_EQ(a->itemWindResistPercent, 0.0f);
}

struct WindCase {
    Vector3 wind;
    float resist;  // ball + items, percent
    Vector3 force;
};

// Inherits the ability fixture, so the catalogue and the round link are in place for the table
// cases too.
class WindTest : public AbilityTest, public ::testing::WithParamInterface<WindCase> {};

TEST_P(WindTest, WindForceForResistance) {
    const WindCase& c = GetParam();
    BallAbility* a = MakeAbility();
    a->ballWindResistPercent = c.resist;
    // Ball and item resistance are added together; clearing this part leaves exactly the table's
    // figure.
    a->itemWindResistPercent = 0;
    Vector3 f = a->GetWindPower(c.wind);
    EXPECT_NEAR(f.x, c.force.x, 1e-7f);
    EXPECT_NEAR(f.y, c.force.y, 1e-7f);
    EXPECT_NEAR(f.z, c.force.z, 1e-7f);
}

// y carries the wind strength: it passes through unchanged and also scales the other axes. Before
// resistance the side force is x * y * 0.0035 and the force along z is z * y * 0.002. For {-1, 2,
// 0} at 50 percent that is -0.007, halved to -0.0035. In the last row the strength is 0, so no
// force is left whatever the direction.
INSTANTIATE_TEST_SUITE_P(
    Table, WindTest,
    ::testing::Values(WindCase{{1, 2, 0}, 0, {0.007f, 2, 0}}, WindCase{{-1, 2, 0}, 50, {-0.0035f, 2, 0}},
                      WindCase{{0, 3, -1}, 0, {0, 3, -0.006f}}, WindCase{{0, 3, -1}, 50, {0, 3, -0.003f}},
                      WindCase{{0, 3, 1}, 50, {0, 3, 0.006f}},  // a following wind is never reduced
                      WindCase{{1, 2, -1}, 100, {0, 2, 0}},     // 100 % cancels side and head wind
                      WindCase{{1, 2, -1}, 250, {0, 2, 0}},     // more never turns them round
                      WindCase{{-1, 0, 0}, 10, {0, 0, 0}}));

TEST_F(AbilityTest, FrictionFactorsBySurfaceAndBackspinArming) {
    BallAbility* a = MakeAbility();
    a->backspinPercent = 80;
    struct Case {
        int layer;
        float factor;
        bool arms;
    } cases[] = {{4, 3.0f, false},  {12, 0.5f, true},  {13, 0.6f, true},  {14, 0.2f, false},
                 {15, 2.1f, false}, {16, 1.5f, false}, {17, 0.05f, false}, {18, 2.0f, false},
                 {19, 0.0f, false}, {20, 1.5f, true},  {0, 0.05f, false},  {31, 0.05f, false}};
    for (const auto& c : cases) {
        // Put back before each layer, so an untouched 7 can be told from the 80 that an arming
        // surface copies from backspinPercent. Only layers 12, 13 and 20 arm it.
        a->backspinValue = 7;
        EXPECT_NEAR(a->GetPrictionFactor(c.layer), c.factor, 1e-6f) << c.layer;
        EXPECT_EQ(a->backspinValue, c.arms ? 80.0f : 7.0f) << c.layer;
    }
    // Ignoring half the bunker gives 1.1 and not 1.05, so the percentage does not simply halve the
    // whole 2.1.
    a->bunkerIgnorePercent = 50;
    EXPECT_NEAR(a->GetPrictionFactor(15), 1.1f, 1e-6f);
}

TEST_F(AbilityTest, BackspinKeepsItsValueOnLaterSurfaces) {
    BallAbility* a = MakeAbility();
    a->backspinPercent = 180;
    a->GetPrictionFactor(12);
    a->GetPrictionFactor(15);  // rolled on into a bunker
    EXPECT_EQ(a->backspinValue, 180.0f);
    // 180 percent multiplies the vector by 1.8, so z goes from -2 to -3.6.
    EXPECT_EQ(a->GetBackspinFactor({1, 0, -2}), (Vector3{1.8f, 0, -3.6f}));
}

TEST_F(AbilityTest, BallItemStatisticsFromTheCatalog) {
    // Statistics are stored as text and parsed. Wind, distance and bunker values are taken as they
    // are, while backspin is added to 100, so "30" becomes 130.
    catalog.data[{"ball1", "WIND"}] = "20";
    catalog.data[{"ball1", "DISTANCE"}] = "5.5";
    catalog.data[{"ball1", "BACKSPIN"}] = "30";
    catalog.data[{"ball1", "BUNKERIGNORE"}] = "40";
    catalog.data[{"ball2", "WIND"}] = "not a number";
    BallAbility* a = MakeAbility();
    a->SetAbility("ball1");
    EXPECT_EQ(a->ballWindResistPercent, 20.0f);
    EXPECT_EQ(a->ballDistanceBonusPercent, 5.5f);
    EXPECT_EQ(a->backspinPercent, 130.0f);
    EXPECT_EQ(a->bunkerIgnorePercent, 40.0f);
    a->SetAbility("ball2");  // no usable data: all four are 0, backspin included
    EXPECT_EQ(a->ballWindResistPercent, 0.0f);
    EXPECT_EQ(a->ballDistanceBonusPercent, 0.0f);
    EXPECT_EQ(a->backspinPercent, 0.0f);
    EXPECT_EQ(a->bunkerIgnorePercent, 0.0f);
}

TEST_F(AbilityTest, TheComputersBallUsesItsDriverAndTheOpponentAvatar) {
    round.type = EGameType::AIPlay;
    round.myTurn = false;
    round.driver = OpponentDriver{"driverA", 3};
    round.avatar = "avatarB";
    // The key ends in the opponent driver's level, here the 3 given in OpponentDriver above.
    catalog.data[{"driverA", "upgradeleveldistance-3"}] = "640";
    catalog.data[{"driverA", "WIND"}] = "12";
    catalog.data[{"avatarB", "DISTANCE"}] = "2";
    catalog.data[{"avatarB", "WIND"}] = "3";
    BallAbility* a = MakeAbility();
    a->itemWindResistPercent = 99;  // assigned, not added
    a->SetAbility("none");
    EXPECT_EQ(a->driverDistance, 640.0f);
    // 12 from the driver plus 3 from the avatar.
    EXPECT_EQ(a->itemWindResistPercent, 15.0f);
    EXPECT_EQ(a->avatarDistancePercent, 2.0f);
    // on this player's own turn nothing of the computer applies
    round.myTurn = true;
    // A fresh component, so the 640 assigned above cannot be mistaken for a value read on this
    // turn.
    BallAbility* b = MakeAbility();
    b->SetAbility("none");
    EXPECT_EQ(b->driverDistance, 570.0f);
}

}  // namespace
}  // namespace golf

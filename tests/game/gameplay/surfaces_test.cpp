// The one table of physics layers and surfaces: every reader finds the same row for a layer.
#include <gtest/gtest.h>

#include <set>

#include "game/gameplay/GolfBall.h"
#include "game/gameplay/ShotMath.h"
#include "game/gameplay/Surfaces.h"

namespace golf {
namespace {

TEST(SurfaceTableTest, EachLayerHasOneRowAndTheFieldTypesAreTheirLayers) {
    std::set<int> seen;
    for (const SurfaceInfo& s : Surfaces()) {
        EXPECT_TRUE(seen.insert(s.layer).second) << s.layer;
        EXPECT_EQ(&SurfaceOf(s.layer), &s) << s.layer;
        EXPECT_EQ(std::string(shot::FieldName(s.layer)), s.name);
    }
    struct Case {
        EFieldType field;
        const char* name;
    } cases[] = {{EFieldType::None, "None"},   {EFieldType::Hazard, "Hazard"}, {EFieldType::Fairway, "Fairway"},
                 {EFieldType::Rough, "Rough"}, {EFieldType::Road, "Road"},     {EFieldType::Bunker, "Bunker"},
                 {EFieldType::Fairway2, "Fairway2"}};
    for (const Case& c : cases) EXPECT_STREQ(SurfaceOf(static_cast<int>(c.field)).name, c.name);
    // the ball's own layer and layers without a row are no surface: the fallback row
    for (int l : {layers::Ball, 1, 31, -1, 32, 1000}) {
        EXPECT_FALSE(IsSurface(l)) << l;
        EXPECT_STREQ(SurfaceOf(l).name, "Other") << l;
        EXPECT_EQ(SurfaceFriction(SurfaceOf(l), Priction{}, 0), 0.05f) << l;
        EXPECT_STREQ(GolfBall::BallSoundName(l), "BallRoadLand") << l;
    }
}

// A scene's friction record reaches exactly the surfaces that read it: each value set apart in
// turn moves its own layer's factor and no other.
TEST(SurfaceTableTest, EachFrictionValueOfTheRecordMovesOnlyItsOwnSurface) {
    struct Case {
        float Priction::*member;
        int layer;
    } cases[] = {{&Priction::fairway, layers::Fairway}, {&Priction::rough, layers::Rough},
                 {&Priction::road, layers::Road},       {&Priction::grass, layers::Grass},
                 {&Priction::leaf, layers::Leaf},       {&Priction::bunker, layers::Bunker},
                 {&Priction::asphalt, layers::Asphalt}, {&Priction::fairway2, layers::Fairway2}};
    const Priction defaults;
    for (const Case& c : cases) {
        Priction p;
        p.*c.member = 9.0f;
        for (const SurfaceInfo& s : Surfaces()) {
            const float before = SurfaceFriction(s, defaults, 0), after = SurfaceFriction(s, p, 0);
            if (s.layer == c.layer) EXPECT_NE(before, after) << s.name;
            else EXPECT_EQ(before, after) << s.name << " moved with the value of layer " << c.layer;
        }
    }
    // the fixed factors: water, the plain layer and the default layer
    EXPECT_EQ(SurfaceFriction(SurfaceOf(layers::Hazard), defaults, 0), 3.0f);
    EXPECT_EQ(SurfaceFriction(SurfaceOf(layers::Plain), defaults, 0), 0.05f);
    EXPECT_EQ(SurfaceFriction(SurfaceOf(layers::None), defaults, 0), 0.05f);
    // only the bunker takes the bunker bonus
    for (const SurfaceInfo& s : Surfaces())
        EXPECT_EQ(SurfaceFriction(s, defaults, 50) != SurfaceFriction(s, defaults, 0), s.layer == layers::Bunker)
            << s.name;
}

}  // namespace
}  // namespace golf

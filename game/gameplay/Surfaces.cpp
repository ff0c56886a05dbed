/*
 * Holds the surface table and answers lookups by layer through an index of 32 pointers built at
 * compile time. Callers take a row from SurfaceOf and pass it to SurfaceFriction with the ball's
 * friction record. Rows are constants handed out by reference, so a row's address also serves as
 * its identity.
 */
#include "game/gameplay/Surfaces.h"

#include <array>

namespace golf {
namespace {

using engine::Color;

// clang-format off
constexpr std::array<SurfaceInfo, 11> kSurfaces{{
    // layer           name        landing sound       crowd              friction              fixed  backspin bunker scores colour
    {layers::None,     "None",     "BallRoadLand",     CheerKind::Out,     nullptr,              0.05f, false, false, false, Color::clear()},
    {layers::Hazard,   "Hazard",   "BallWaterDrop",    CheerKind::Out,     nullptr,              3.0f,  false, false, false, Color::FromBytes(40, 110, 200)},
    {layers::Fairway,  "Fairway",  "BallFairwayLand",  CheerKind::InField, &Priction::fairway,   0,     true,  false, true,  Color::FromBytes(90, 190, 70)},
    {layers::Rough,    "Rough",    "BallRoughLand",    CheerKind::Out,     &Priction::rough,     0,     true,  false, false, Color::FromBytes(40, 120, 40)},
    {layers::Road,     "Road",     "BallRoadLand",     CheerKind::Out,     &Priction::road,      0,     false, false, false, Color::FromBytes(120, 120, 120)},
    {layers::Bunker,   "Bunker",   "BallBunkerLand",   CheerKind::Out,     &Priction::bunker,    0,     false, true,  false, Color::FromBytes(230, 210, 150)},
    {layers::Grass,    "Grass",    "BallGrassDetect",  CheerKind::Silent,  &Priction::grass,     0,     false, false, false, Color::FromBytes(60, 140, 50)},
    {layers::Plain,    "Layer17",  "BallRoadLand",     CheerKind::Out,     nullptr,              0.05f, false, false, false, Color::FromBytes(100, 100, 90)},
    {layers::Leaf,     "Leaf",     "BallGrassDetect",  CheerKind::Out,     &Priction::leaf,      0,     false, false, false, Color::FromBytes(150, 120, 40)},
    {layers::Asphalt,  "Asphalt",  "BallRoadLand",     CheerKind::Out,     &Priction::asphalt,   0,     false, false, false, Color::FromBytes(60, 60, 65)},
    {layers::Fairway2, "Fairway2", "BallFairwayLand",  CheerKind::InField, &Priction::fairway2,  0,     true,  false, true,  Color::FromBytes(110, 200, 90)},
}};
// Kept out of kSurfaces so that it is not listed as a surface; its address marks a layer without a
// row.
constexpr SurfaceInfo kOther{-1, "Other", "BallRoadLand", CheerKind::Out, nullptr, 0.05f, false, false, false, Color::clear()};
// clang-format on

// The row of each of the 32 layers, found once.
constexpr std::array<const SurfaceInfo*, 32> MakeIndex() {
    std::array<const SurfaceInfo*, 32> index{};
    // Every slot gets the fallback first, so no pointer in the index is null. A row added with a
    // layer outside 0 to 31 fails to compile, and of two rows with one layer the later wins.
    for (auto& p : index) p = &kOther;
    for (const SurfaceInfo& s : kSurfaces) index[static_cast<size_t>(s.layer)] = &s;
    return index;
}
constexpr std::array<const SurfaceInfo*, 32> kIndex = MakeIndex();

}  // namespace

std::span<const SurfaceInfo> Surfaces() { return kSurfaces; }

const SurfaceInfo& SurfaceOf(int l) {
    // Checked before the cast: -1 would become a huge index, and 32 is one past the end.
    if (l < 0 || l >= static_cast<int>(kIndex.size())) return kOther;
    return *kIndex[static_cast<size_t>(l)];
}

// Compares addresses, not contents: the row of layers::Plain has the same friction and landing
// sound as kOther, yet it counts as a surface.
bool IsSurface(int l) { return &SurfaceOf(l) != &kOther; }

float SurfaceFriction(const SurfaceInfo& s, const Priction& p, float bunkerIgnorePercent) {
    // `friction` is a pointer to a member, so the row names the field and `p` supplies its value:
    // with the default record, Rough reads 0.6. A row with a null pointer uses its own number,
    // such as 3.0 for Hazard.
    const float base = s.friction ? p.*s.friction : s.fixedFriction;
    // 0.1 above the bunker value reduced by the bonus: 2.1 with no bonus, 1.1 with a bonus of 50
    if (s.bunker) return base - (base * bunkerIgnorePercent * 0.01f - 0.1f);
    return base;
}

}  // namespace golf

#pragma once
// The physics layers of a course and what each surface means to a ball: its name, its friction,
// the sounds of a landing on it and its colour in the 3D view. The ball, its ability, the shot
// arithmetic and the course builder all read this one table; no other code spells a layer number.
#include <span>

#include "engine/ui/Sprite.h"
#include "game/core/GameTypes.h"
#include "game/core/Json.h"

namespace golf {

// Physics layer numbers. A surface's layer is its `EFieldType` value where it has one.
namespace layers {
inline constexpr int None = static_cast<int>(EFieldType::None);
inline constexpr int Hazard = static_cast<int>(EFieldType::Hazard);  // water: the pond bed and its volume
inline constexpr int Ball = 8;                                       // the golf balls themselves
inline constexpr int Fairway = static_cast<int>(EFieldType::Fairway);
inline constexpr int Rough = static_cast<int>(EFieldType::Rough);
inline constexpr int Road = static_cast<int>(EFieldType::Road);
inline constexpr int Bunker = static_cast<int>(EFieldType::Bunker);
inline constexpr int Grass = 16;
inline constexpr int Plain = 17;  // no surface of its own
inline constexpr int Leaf = 18;
inline constexpr int Asphalt = 19;
inline constexpr int Fairway2 = static_cast<int>(EFieldType::Fairway2);
}  // namespace layers

// Friction factors of the surfaces whose friction a scene may set (the others are fixed in the
// table below). One rolling step keeps 1 - 0.3 x factor x (1 + backspin / 100) of the speed.
struct Priction {
    float fairway = 0.5f;   // layers::Fairway
    float rough = 0.6f;     // layers::Rough
    float road = 0.2f;      // layers::Road
    float grass = 1.5f;     // layers::Grass
    float leaf = 2.0f;      // layers::Leaf
    float bunker = 2.0f;    // layers::Bunker (before the ball's bunker bonus)
    float asphalt = 0.0f;   // layers::Asphalt
    float fairway2 = 1.5f;  // layers::Fairway2
    Priction Copy() const { return *this; }
    bool operator==(const Priction&) const = default;
    GOLF_JSON_FIELDS(Priction, fairway, rough, road, grass, leaf, bunker, asphalt, fairway2)
};

// Which crowd sound a landing on a surface asks for.
enum class CheerKind {
    InField,  // "PerfectScream": the ball is on a fairway
    Silent,   // the empty sound, and the in-field flag keeps its value
    Out,      // "OBCrowd": anywhere else
};

struct SurfaceInfo {
    int layer;
    const char* name;       // as results and logs show it
    const char* landSound;  // played when the ball lands on it or drops into it
    CheerKind cheer;
    // The friction factor: the scene's value in Priction when `friction` is set, else `fixedFriction`.
    float Priction::*friction;
    float fixedFriction;
    bool armsBackspin;  // a landing here puts the ball's backspin in force
    bool bunker;        // the ball's bunker bonus lowers the factor
    bool scores;        // a ball at rest here is measured along the field guide
    engine::Color color;  // of the surface in the 3D view
};

// Every surface a course may use, by layer.
std::span<const SurfaceInfo> Surfaces();
// The row of a layer; a layer without one gets the row of an unknown surface (name "Other",
// friction 0.05, the road's landing sound).
const SurfaceInfo& SurfaceOf(int layer);
// Whether the layer has a row of its own.
bool IsSurface(int layer);

// The friction factor of a surface for a ball with this friction record and bunker bonus (percent).
float SurfaceFriction(const SurfaceInfo& s, const Priction& p, float bunkerIgnorePercent);

}  // namespace golf

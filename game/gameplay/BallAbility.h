#pragma once
// The statistics that shape one ball's shots and the friction of the surfaces it rolls on.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "game/gameplay/Surfaces.h"

namespace golf {

class BallAbility : public engine::CloneableComponent<BallAbility> {
public:
    float driverDistance = 570.0f;        // yards carried at pull rate 1
    float ballDistanceBonusPercent = 0;   // of driverDistance
    float perfectBonusPercent = 5.0f;     // of driverDistance, perfect shots with items usable
    float ballWindResistPercent = 1.0f;
    float backspinPercent = 80.0f;        // armed by fairway, rough and fairway2
    float bunkerIgnorePercent = 0;
    Priction prictions;
    float windHorizontalPower = 0.0035f;
    float avatarDistancePercent = 0;
    float itemWindResistPercent = 0;      // driver and avatar together
    float backspinValue = 0;              // the backspin in force
    std::array<std::string, 7> arrDesc{"WIND", "DISTANCE", "CONCENTRATION", "COINBONUS", "TIME", "BACKSPIN",
                                        "BUNKERIGNORE"};

    void Start() override;
    void SetItemStat();
    void SetAbility(const std::string& itemId);

    // Carry in yards of a pull rate (0.5 to 1.2).
    float GetShootingDistance(float pullingPower, bool bPerfect) const;
    // Per-step velocity additions of a turn's wind (x side, y power, z forward); y passes through.
    engine::Vector3 GetWindPower(const engine::Vector3& windDir) const;
    // Friction factor of a physics layer (the surface table with this ball's friction record and
    // bunker bonus); the surfaces that arm the backspin put it in force.
    float GetPrictionFactor(int layer);
    engine::Vector3 GetBackspinFactor(const engine::Vector3& friction) const {
        return friction * (backspinValue * 0.01f);
    }

    float DriverDistance() const { return driverDistance; }
    float PerfectBonusPercent() const { return perfectBonusPercent; }
    const Priction& PrictionInfo() const { return prictions; }
    float WindHorizontalPower() const { return windHorizontalPower; }
    void SetAttribute(float driverDist, float perfectBonus, float windHoriPower, const Priction& prictionInfo);
};

}  // namespace golf

/*
 * Combines driver, avatar and ball statistics into carry distance, felt wind and surface friction.
 * Start loads the local player's equipment; SetAbility replaces the ball's own values for a given
 * item and, on the computer's turn, the driver and avatar values too. Backspin takes two steps:
 * GetPrictionFactor puts it in force on certain surfaces, and GetBackspinFactor scales by what was
 * last put in force.
 */
#include "game/gameplay/BallAbility.h"

#include <algorithm>

#include "game/core/GameSetting.h"
#include "game/gameplay/GameplayLinks.h"

namespace golf {

void BallAbility::Start() {
    // Test play skips the equipment and keeps the preset numbers, lifting a positive backspin by
    // 100 as SetAbility does: 80 becomes 180.
    if (IRoundLink::Current().IsTestPlay()) {
        if (backspinPercent > 0) backspinPercent += 100.0f;
        return;
    }
    SetItemStat();
}

void BallAbility::SetItemStat() {
    GameSetting* settings = GameSetting::Instance();
    if (settings->IsUsableItem()) {
        driverDistance = settings->GetDriverStateDistanceValue();
        itemWindResistPercent += settings->GetDriverStatValue("WIND");
        avatarDistancePercent = settings->GetAvatarStatValue("DISTANCE");
        itemWindResistPercent += settings->GetAvatarStatValue("WIND");
    } else {
        driverDistance = settings->GetDriverDistance();
    }
}

void BallAbility::SetAbility(const std::string& itemId) {
    ballWindResistPercent = 0;
    ballDistanceBonusPercent = 0;
    backspinPercent = 0;
    bunkerIgnorePercent = 0;
    const IItemStats& stats = IItemStats::Current();
    for (const std::string& key : arrDesc) {
        float v = stats.GetCatalogCustomDataFloat(itemId, key);
        // Skipping 0 matters for BACKSPIN: a value of 0 leaves the percentage at 0 instead of 100,
        // while 30 is stored as 130.
        if (v == 0.0f) continue;
        if (key == "WIND") ballWindResistPercent = v;
        else if (key == "DISTANCE") ballDistanceBonusPercent = v;
        else if (key == "BACKSPIN") backspinPercent = v + 100.0f;
        else if (key == "BUNKERIGNORE") bunkerIgnorePercent = v;
    }
    IRoundLink& round = IRoundLink::Current();
    if (round.IsAIPlay() && !round.IsMyTurn()) {
        // the computer's ball plays with the computer's driver and the opponent's avatar
        if (auto driver = round.OtherComputerDriver()) {
            driverDistance = stats.GetItemUpgradeLevelDistance(driver->driverId, driver->level);
            itemWindResistPercent = stats.GetCatalogCustomDataFloat(driver->driverId, "WIND");
        }
        std::string avatar = round.OtherAvatarID();
        if (!avatar.empty()) {
            avatarDistancePercent = stats.GetCatalogCustomDataFloat(avatar, "DISTANCE");
            itemWindResistPercent += stats.GetCatalogCustomDataFloat(avatar, "WIND");
        }
    }
}

// With 570 yards, pull rate 1, a 5 percent perfect bonus and no other bonus this gives 28.5 + 570
// = 598.5. The percentages are taken of the full driver distance, so a weak pull does not shrink
// them.
float BallAbility::GetShootingDistance(float pullingPower, bool bPerfect) const {
    const float d = driverDistance;
    float bonus = 0;
    if (bPerfect && GameSetting::Instance()->IsUsableItem()) bonus = d * perfectBonusPercent * 0.01f;
    return bonus + (d * pullingPower + d * ballDistanceBonusPercent * 0.01f + d * avatarDistancePercent * 0.01f);
}

engine::Vector3 BallAbility::GetWindPower(const engine::Vector3& windDir) const {
    const float power = windDir.y;
    // The resisted part never exceeds the power itself, so more than 100 % resistance calms the
    // wind instead of turning it round.
    float resisted = std::max(0.0f, power * (ballWindResistPercent + itemWindResistPercent) * 0.01f);
    // Power 10 with 30 and 20 percent resistance leaves 5 felt; at 150 percent the 15 resisted is
    // cut to 10 and nothing is felt.
    resisted = std::min(resisted, std::max(power, 0.0f));
    const float felt = power - resisted;
    engine::Vector3 r;
    r.x = windDir.x * (felt * windHorizontalPower);
    // Only a z of exactly 1 or -1 is scaled; 1 takes the full power and -1 what is left after
    // resistance.
    if (windDir.z == 1.0f) r.z = power * 0.002f;
    else if (windDir.z == -1.0f) r.z = -(felt * 0.002f);
    else r.z = windDir.z;
    r.y = power;
    return r;
}

float BallAbility::GetPrictionFactor(int layer) {
    const SurfaceInfo& surface = SurfaceOf(layer);
    if (surface.armsBackspin) backspinValue = backspinPercent;
    return SurfaceFriction(surface, prictions, bunkerIgnorePercent);
}

void BallAbility::SetAttribute(float driverDist, float perfectBonus, float windHoriPower, const Priction& prictionInfo) {
    driverDistance = driverDist;
    perfectBonusPercent = perfectBonus;
    windHorizontalPower = windHoriPower;
    prictions = prictionInfo;
}

}  // namespace golf

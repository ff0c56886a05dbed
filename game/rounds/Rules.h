#pragma once
// The two scoring rules: LongHit keeps the last turn's and the longest turn's distance, AddOn
// the longest turn's and the sum of the turns.
#include "game/core/ModeBase.h"

namespace golf {

class BrennickRule : public engine::CloneableComponent<BrennickRule, Rule> {
public:
    void SetBrennick(TurnInfo& playerTurnInfo, float ballDistance) override;
};

class TotalDriveRule : public engine::CloneableComponent<TotalDriveRule, Rule> {
public:
    void SetBrennick(TurnInfo& playerTurnInfo, float ballDistance) override;
};

}  // namespace golf

#pragma once
// What the settings need of a round's mode and scoring rule; the rounds code derives the real ones.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace golf {

// A golfer's scores in a round: the two counters mean what the scoring rule says.
class TurnInfo {
public:
    std::vector<bool> IsFields;  // one per ended turn, true when the turn succeeded
    int totalDistance = 0;
    int bestDistance = 0;
    int TotalDistance() const { return totalDistance; }
    int BestDistance() const { return bestDistance; }

    // Nearest whole number, a half going to the even neighbour (250.5 -> 250, 251.5 -> 252).
    static int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }
    // The last turn's distance, and the longest so far.
    void SetBestDistance(float distance) {
        const int a = RoundHalfEven(distance);
        bestDistance = a;
        totalDistance = totalDistance > a ? totalDistance : a;
    }
    // The longest turn's distance, and the sum of the turns.
    void SetTotalDistance(float distance) {
        const int a = RoundHalfEven(distance);
        if (a >= bestDistance) bestDistance = a;
        totalDistance += a;
    }
    void Reset() {
        IsFields.clear();
        totalDistance = 0;
        bestDistance = 0;
    }
};

// A scoring rule, found by its object's name ("LongHit", "AddOn").
class Rule : public engine::CloneableComponent<Rule> {
public:
    virtual void Setup() {}
    virtual void SetBrennick(TurnInfo& /*playerTurnInfo*/, float /*ballDistance*/) {}
    virtual int GetWinnerPlayerNum() { return 0; }
    virtual void OnTurnEnd() {}
    virtual void SetupNextTurn() {}
};

// The part of a mode object that the game settings handle: its rule.
class ModeBase : public engine::Component {
public:
    ModeBase() = default;
    ModeBase(const ModeBase& o) : engine::Component(o), rule(o.rule) {}
    engine::Ref<Rule> rule;
    void SetRule(Rule* gameRule) { rule = engine::Ref<Rule>(gameRule); }
};

}  // namespace golf

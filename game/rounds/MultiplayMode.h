#pragma once
// The mode of one-against-one games, against a person or the computer: four turns alternating
// between the two golfers, a new wind before the third turn, the current player's name shown at
// each turn, the surface effect after each shot, and at the end the winner by total distance.
#include <functional>

#include "game/rounds/Mode.h"

namespace golf {

class MultiplayMode : public engine::CloneableComponent<MultiplayMode, Mode> {
public:
    MultiplayMode() { maxTurnCount = 4; }
    MultiplayMode(const MultiplayMode& o)
        : engine::CloneableComponent<MultiplayMode, Mode>(o),
          waitNextTurnTime(o.waitNextTurnTime),
          playerNamePopupDuration(o.playerNamePopupDuration) {}

    float waitNextTurnTime = 2.0f;
    float playerNamePopupDuration = 2.0f;
    int changeTurnInfoCount = 2;

    // The winner rule: a drop of the other player wins; otherwise only a strictly longer total
    // wins, so equal totals are a win for neither machine.
    static bool IsMyWin(float my, float other, bool isDrop) { return isDrop || my > other; }
    // "{0}'s turn" with the player's name.
    static std::string TurnText(const std::string& name) { return name + "'s turn"; }

    void Initialize(GameManager* newGameManager, GameHUD* newGameInfo) override;
    void Reset() override;
    void OnStartGame(std::function<void()> onStart) override;
    void OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool isTimeOut) override;
    void GameEnd() override;
    engine::Routine SetupNextTurn(float waitTime) override;

    // The end of the last game: both totals and whether this machine won.
    struct Outcome {
        float my = 0, other = 0;
        bool isMyWin = false, isDrop = false;
    };
    const Outcome& LastOutcome() const { return outcome_; }
    bool Ended() const { return ended_; }

private:
    void ShowTurnPlayerName();
    void ShowFieldTypeEffect(EFieldType type);
    engine::Ref<UIPopup> currentTunrPlayerPopup;
    Outcome outcome_;
    bool ended_ = false;
};

}  // namespace golf

#pragma once
// The mode of one-against-one games, against a person or the computer: four turns alternating
// between the two golfers, a new wind before the third turn, the current player's name shown at
// each turn, the surface effect after each shot, and at the end the winner by total distance.
#include <functional>
#include <optional>

#include "game/network/MatchEconomy.h"
#include "game/rounds/Mode.h"
#include "game/ui/MatchResultScreen.h"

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
    // The pips of a match: each player's row follows that player's own turns. At a turn's end
    // the golfer's pip for it (its turns so far, less one) shows the result, on the panel of the
    // player whose turn it was; as a turn starts, the new golfer's row is drawn from its turns and
    // its next pip marked.
    static void DrawTurnEndPip(GameHUD& hud, const std::vector<bool>& isFields);
    static void DrawTurnStartPips(GameHUD& hud, const std::vector<bool>& isFields);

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
    // The result claimed for this machine: a win, a draw only for equal totals without a drop,
    // else a loss.
    static MatchEconomy::EOutcome OutcomeOf(float my, float other, bool isDrop);
    // The backend's answer to the last game's result (or the old scores when it was lost or the
    // game had no stake); empty while it is awaited, and for a player who left.
    const std::optional<MatchEconomy::Settlement>& LastReward() const { return reward_; }
    // Wall seconds the result screen waits for the backend's answer before it shows the old scores.
    float rewardReplyTimeout = 15.0f;

    engine::Routine WaitForGameEnd(float waitTime) override;
    void DoRematch() override;

private:
    engine::Routine WaitForRewardScreen(int generation);
    engine::Ref<UIRewardScreen> rewardScreen;
    bool endWaitDone_ = false;
    void SetReward(bool isDrop);
    std::optional<MatchEconomy::Settlement> reward_;
    int rewardGeneration_ = 0;
    void ShowTurnPlayerName();
    void ShowFieldTypeEffect(EFieldType type);
    engine::Ref<UIPopup> currentTunrPlayerPopup;
    Outcome outcome_;
    bool ended_ = false;
};

}  // namespace golf

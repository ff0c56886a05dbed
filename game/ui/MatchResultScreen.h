#pragma once
// The result screen of a one-against-one game (UI id "reward"): it decides the winner from the two
// total distances (a drop of the other player wins for the stayer), counts both scores from their
// old to their new values panel by panel, lets the pot fly to the winner, shows the chest of a won
// match and then the back and rematch buttons. A draw keeps the old scores and shows only the
// coins the backend gave back. What it shows and writes comes through its links.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/core/GameTypes.h"
#include "game/ui/UIBase.h"

namespace golf {

class UIRewardScreen : public UIBase {
public:
    static constexpr const char* kId = "reward";
    static constexpr const char* BEST = "BEST";
    static constexpr const char* TOTAL = "TOTAL";
    static constexpr float kWinBadgeOwnX = -243.0f;
    static constexpr float kWinBadgeOtherX = 290.0f;

    // The stages the screen passes through once shown, in order.
    enum class EStage { Hidden = 0, Profile = 1, Scores = 2, Line = 3, Coins = 4, Chest = 5, Buttons = 6 };

    // One seat as the screen draws it, in the connected-player order.
    struct Side {
        std::string name;
        std::shared_ptr<engine::Sprite> picture, frame, trophy;
        int prevScore = 0;
        float distance = 0;
        bool own = false;  // this machine's player
    };
    struct Game {
        std::vector<Side> players;
        bool vsComputer = false;
        std::string teeName;
        ERuleType rule = ERuleType::AddOn;
        int pot = 0;         // the coins the winner is paid
        int rewardCoin = 0;  // the coins the backend's reward reply gave this player
    };
    struct Links {
        std::function<Game()> game;
        std::function<void()> hideBall;
        // The writes of a decided game: the reward box of a win, the score and statistics, the
        // leaderboard (total for AddOn, best for LongHit).
        std::function<void(bool myWin, int score, int distance, ERuleType rule)> onDecided;
        // Asks the backend to give back the fee of a drawn game; `given` receives the coins it gave.
        std::function<void(const std::string& teeName, std::function<void(int given)> given)> refundEntryFee;
        std::function<bool()> isRewardBoxFull;
        std::function<bool()> canPayRematch;
        std::function<void()> sendCoinEmpty;  // the other machine hides its rematch button
        std::function<void()> sendRematch;    // this player wants a rematch
        std::function<void()> back;
    };
    Links links;

    struct PlayerUIProp {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::Image> pictureImage, pictureFrame, trophyImage;
        engine::Ref<engine::Text> nameText, scoreText, ruleText, distanceText;
        engine::Ref<engine::GameObject> coinFX, pictureFX;
    };
    std::array<PlayerUIProp, 2> playerUIProp;  // 0 the own player, 1 the opponent
    engine::Ref<engine::GameObject> speechBubbleObj;
    engine::Ref<engine::Text> speechText;
    engine::Ref<engine::GameObject> basicTitleObj, AllInTitleObj;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Image> winImage, drawImage;
    engine::Ref<engine::Text> rewardCoinText, rewardCoinLabel;
    engine::Ref<engine::GameObject> bottomButtonObj, rematchButtonObj, lineObj;
    engine::Ref<engine::RectTransform> backButtonRectTr;
    engine::Ref<engine::Image> rewardChestImage;
    engine::Ref<engine::GameObject> rewardChestFullMessageObj;
    std::array<std::shared_ptr<engine::Sprite>, 2> listRewardChestSprite;
    // The scene's animations, as times: the profile's entry, the line between the stages, the chest.
    float profileAnimTime = 0.6f, lineAnimTime = 0.5f, chestAnimTime = 0.6f;

    bool bRematchRequest = false;
    int winnerPlayerIndex = 0;
    bool isDraw = false, isMyWin = false;
    int resultMyScore = 0, prevMyScore = 0, resultOtherScore = 0, prevOtherScore = 0;

    // One frame of a score count: t grows by dt / 3 and the value moves by lerp towards the
    // target; the count goes on while the value is more than 0.5 from the target.
    static float CountStep(float value, float target, float& t, float dt);
    static bool CountGoesOn(float value, float target, float from);
    // Frames a count from `from` to `to` takes at a steady frame time.
    static int CountFrames(float from, float to, float dt);

    void Initialize() override;
    void OnEnable() override;
    // Hidden again (the next game of a rematch starts): its stages and waits stop.
    void OnDisable() override;
    void OnUpdateScreen(int score1, int score2, bool isDropPlayer);
    // The rematch button goes (a drop, a loser who cannot pay, the other player's report that it
    // cannot pay) for the rest of this game's result, also when the report arrives before the
    // screen shows.
    void OnHideRematchButton();
    // Asks for a rematch: only with the rematch button offered, once per result, never against
    // the computer.
    void OnRematchButtonClick();
    // The other player asked for a rematch ("TRY AGAIN?"); kept, like the hidden button, when it
    // arrives before the screen shows.
    void OnShowRematchUI();
    void OnDisconnectUI();
    // The other player left after the game's end: "I'M BUSY", and no rematch can be played.
    void OnOpponentGone();
    void ReciveRematchRequest() { bRematchRequest = true; }
    void OnBackButtonClick();
    void SetActiveBottomButtons();

    // For reports and tests.
    EStage Stage() const { return stage_; }
    bool RematchShown() const;
    int OwnPanelOfWinner() const { return isDraw ? -1 : (isMyWin ? 0 : 1); }
    // The coins the pot text counted from: the pot of a decided game, the fee given back in a draw.
    int PotShown() const { return potShown_; }
    bool RefundAsked() const { return refundAsked_; }
    // A rematch may still be asked for on this result (the button is not taken away).
    bool RematchOffered() const { return !rematchClosed_ && !game_.vsComputer; }
    bool RematchSent() const { return rematchSent_; }
    bool Decided() const { return decided_; }
    int Refunded() const { return refunded_; }

private:
    void Reset();
    void SetResultCoinCheck();
    void OnShowProfileComplete();
    engine::Routine Run(uint64_t generation);
    engine::Routine CountPanel(int panel, float from, float to, uint64_t generation);
    engine::Routine WaitForAIExit(uint64_t generation);
    void ShowBadge(const engine::Ref<engine::Image>& img, bool on, float x);
    int OwnIndex(const Game& g) const;
    Game game_;
    float backButtonOriginX_ = 0;
    EStage stage_ = EStage::Hidden;
    uint64_t generation_ = 0;
    int potShown_ = 0, refunded_ = 0;
    bool refundAsked_ = false, decided_ = false, rematchSent_ = false;
    // What the other machine said about this game's end; forgotten when the screen hides for the
    // next game.
    bool rematchClosed_ = false, otherWantsRematch_ = false, opponentGone_ = false;
    engine::RoutineHandle run_, aiExit_;
    engine::RandomSource waitRandom_{11u};
};

}  // namespace golf

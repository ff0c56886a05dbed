// The match result screen: the winner rule (a drop wins for the stayer, equal totals draw), the
// writes of a decided game, the draw's refund shown only as the backend gives it, the rematch
// button rules, the score count, and the order of the stages.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/MatchResultScreen.h"

namespace {

using namespace engine;
using golf::ERuleType;
using golf::UIRewardScreen;
using Stage = UIRewardScreen::EStage;

TEST(ResultScoreCount, EndsWithinThreeSecondsAndNotAtAllForAnUnchangedScore) {
    // At 1/60 s a frame, 180 frames are the limit of 3 s. It holds for a change of 33 as for one
    // of 5000, so the pace has to follow the size of the change. A difference of 0.4 counts as
    // unchanged and takes no frames.
    struct Case {
        float from, to;
        int maxFrames;
    } cases[] = {{1000, 1033, 180}, {1033, 1000, 180}, {0, 5000, 180}, {1000, 1000, 0}, {1000, 1000.4f, 0}};
    for (const auto& c : cases) {
        const int frames = UIRewardScreen::CountFrames(c.from, c.to, 1.0f / 60.0f);
        EXPECT_LE(frames, c.maxFrames) << c.from << " -> " << c.to;
        if (c.maxFrames == 0) EXPECT_EQ(frames, 0);
        else EXPECT_GT(frames, 10) << "the count is seen";
    }
    // It eases out: most of the way is covered in the first second.
    float v = 1000, t = 0;
    // Each step goes on from the value the last one returned. After 60 steps, more than 200 of the
    // 300 points have to be covered.
    for (int i = 0; i < 60; ++i) v = UIRewardScreen::CountStep(v, 1300, t, 1.0f / 60.0f);
    EXPECT_GT(v, 1200.0f);
}

// Builds a result screen with its texts, images and buttons, and answers its questions to the game
// with lambdas. Entry 0 of playerUIProp is the own panel, entry 1 the other player's. A test sets
// game and canPay, calls Open, and then reads the recorded writes, the refund request and the
// messages sent.
class ResultScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        go = GameObject::Create("reward", canvas->GetTransform());
        EnsureRect(go);
        screen = go->AddComponent<UIRewardScreen>();
        auto child = [&](const char* name) {
            GameObject* c = GameObject::Create(name, go->GetTransform());
            EnsureRect(c);
            return c;
        };
        auto text = [&](const char* name) { return Ref<Text>(child(name)->AddComponent<Text>()); };
        for (auto& p : screen->playerUIProp) {
            p.nameText = text("Name");
            p.scoreText = text("Score");
            p.distanceText = text("Distance");
            p.ruleText = text("Rule");
            p.coinFX = Ref<GameObject>(child("Coins"));
        }
        screen->winImage = Ref<Image>(child("Win")->AddComponent<Image>());
        screen->drawImage = Ref<Image>(child("Draw")->AddComponent<Image>());
        screen->rewardCoinText = text("Pot");
        screen->speechText = text("Speech");
        screen->speechBubbleObj = Ref<GameObject>(child("Bubble"));
        screen->rewardChestImage = Ref<Image>(child("Chest")->AddComponent<Image>());
        buttons = child("Buttons");
        screen->bottomButtonObj = Ref<GameObject>(buttons);
        GameObject* rematch = GameObject::Create("Rematch", buttons->GetTransform());
        screen->rematchButtonObj = Ref<GameObject>(rematch);
        GameObject* back = GameObject::Create("Back", buttons->GetTransform());
        screen->backButtonRectTr = Ref<RectTransform>(EnsureRect(back));
        // This is the back button's place beside the rematch button. The tests expect it at x = 0
        // when the rematch button is hidden and at -230 again when it is shown.
        screen->backButtonRectTr->anchoredPosition.x = -230;
        // The screen gets the fixture's game as it is at the time of the call, so a test has to
        // change it before Open.
        screen->links.game = [this] { return game; };
        screen->links.onDecided = [this](bool win, int score, int distance, ERuleType) {
            writes.push_back({win, score, distance});
        };
        // The request is not answered here. The callback is kept, so a test can play the backend's
        // answer later and with an amount of its choice.
        screen->links.refundEntryFee = [this](const std::string& tee, std::function<void(int)> given) {
            refundTee = tee;
            pendingRefund = std::move(given);
        };
        screen->links.canPayRematch = [this] { return canPay; };
        screen->links.sendCoinEmpty = [this] { ++coinEmptySent; };
        screen->links.sendRematch = [this] { ++rematchSent; };
        screen->links.isRewardBoxFull = [] { return false; };
        screen->Initialize();
    }
    // Shows the screen as the mode does and fills it.
    void Open(float own, float other, bool drop, int my = 1033, int theirs = 970) {
        game.players = {UIRewardScreen::Side{"host", nullptr, nullptr, nullptr, 1000, own, true},
                        UIRewardScreen::Side{"joiner", nullptr, nullptr, nullptr, 1000, other, false}};
        go->SetActive(true);
        screen->OnUpdateScreen(my, theirs, drop);
    }
    // Steps the engine until the buttons stage, with a limit of 30 s of game time so that a stuck
    // stage cannot hang the test.
    void RunToButtons() { engine.RunUntil([&] { return screen->Stage() == Stage::Buttons; }, 30, 1.0f / 60.0f); }

    struct Write {
        bool win;
        int score, distance;
    };
    Engine engine;
    GameObject* go = nullptr;
    GameObject* buttons = nullptr;
    UIRewardScreen* screen = nullptr;
    // The pot is 400 and the backend's reward is 0 until a test sets it. "Rookie" is the tee that
    // a draw's refund is asked for.
    UIRewardScreen::Game game{{}, false, "Rookie", ERuleType::AddOn, 400, 0};
    std::vector<Write> writes;
    std::string refundTee;
    std::function<void(int)> pendingRefund;
    bool canPay = true;
    int coinEmptySent = 0, rematchSent = 0;
};

TEST_F(ResultScreenTest, WinnerDrawAndTheirWrites) {
    // A drop beats the totals: with 300 against 512 the own side still wins, because the other one
    // left, and no rematch is offered. Not being able to pay hides the button from a loser only; a
    // winner who cannot pay still sees it.
    struct Case {
        const char* what;
        float own, other;
        bool drop, vsComputer, canPay;
        int winnerPanel;  // -1 draw
        bool rematchShown;
        float badgeX;
    } cases[] = {
        {"longer own total", 512, 480, false, false, true, 0, true, UIRewardScreen::kWinBadgeOwnX},
        {"shorter own total", 480, 512, false, false, true, 1, true, UIRewardScreen::kWinBadgeOtherX},
        {"equal totals", 500, 500, false, false, true, -1, true, 0},
        {"the other dropped, shorter", 300, 512, true, false, true, 0, false, UIRewardScreen::kWinBadgeOwnX},
        {"the other dropped, longer", 600, 512, true, false, true, 0, false, UIRewardScreen::kWinBadgeOwnX},
        {"a loser who cannot pay", 480, 512, false, false, false, 1, false, UIRewardScreen::kWinBadgeOtherX},
        {"a winner who cannot pay", 512, 480, false, false, false, 0, true, UIRewardScreen::kWinBadgeOwnX},
    };
    for (const auto& c : cases) {
        writes.clear();
        refundTee.clear();
        coinEmptySent = 0;
        canPay = c.canPay;
        game.vsComputer = c.vsComputer;
        // Hiding the screen ends the last case, so that the next Open starts a new result on the
        // same object.
        go->SetActive(false);
        Open(c.own, c.other, c.drop);
        // The winner is given as a panel index, 0 for the own side and 1 for the other, with -1
        // for a draw. No frame has run since Open, so the winner, the writes and the refund
        // request must all be settled within OnUpdateScreen.
        EXPECT_EQ(screen->OwnPanelOfWinner(), c.winnerPanel) << c.what;
        EXPECT_EQ(screen->isDraw, c.winnerPanel < 0) << c.what;
        if (c.winnerPanel < 0) {
            EXPECT_TRUE(writes.empty()) << c.what << ": a draw writes no score or leaderboard";
            EXPECT_EQ(refundTee, "Rookie") << c.what;
            EXPECT_TRUE(screen->drawImage->GetGameObject()->ActiveSelf());
            EXPECT_FALSE(screen->winImage->GetGameObject()->ActiveSelf());
        } else {
            // Exactly one write belongs to a decided game, for a loss as well as for a win. It
            // carries the own score and the own distance, whoever won.
            ASSERT_EQ(writes.size(), 1u) << c.what;
            EXPECT_EQ(writes[0].win, c.winnerPanel == 0) << c.what;
            EXPECT_EQ(writes[0].score, 1033);
            EXPECT_EQ(writes[0].distance, static_cast<int>(c.own));
            EXPECT_TRUE(refundTee.empty()) << c.what;
            EXPECT_FLOAT_EQ(screen->winImage->GetComponent<RectTransform>()->anchoredPosition.x, c.badgeX) << c.what;
        }
        // Only the loser who cannot pay tells the other machine, and does so as soon as the result
        // opens. Comparing with a std::string compares the characters, not the two pointers.
        EXPECT_EQ(coinEmptySent, c.what == std::string("a loser who cannot pay") ? 1 : 0) << c.what;
        RunToButtons();
        EXPECT_EQ(screen->RematchShown(), c.rematchShown) << c.what;
        if (!c.rematchShown) EXPECT_FLOAT_EQ(screen->backButtonRectTr->anchoredPosition.x, 0.0f) << c.what;
        else EXPECT_FLOAT_EQ(screen->backButtonRectTr->anchoredPosition.x, -230.0f) << c.what;
        // The scores end at the backend's values, or stay in a draw.
        EXPECT_EQ(screen->playerUIProp[0].scoreText->text, c.winnerPanel < 0 ? "1000" : "1033") << c.what;
        EXPECT_EQ(screen->playerUIProp[1].scoreText->text, c.winnerPanel < 0 ? "1000" : "970") << c.what;
    }
}

TEST_F(ResultScreenTest, ADrawShowsOnlyTheCoinsTheBackendGaveBack) {
    // The pot of 400 must not appear in a draw. The amount shown is what came back, either as the
    // reward already in the game data or through the refund callback, and 0 if neither gave
    // anything.
    struct Case {
        int rewardCoin, refundGiven;
        int shown;
    } cases[] = {{0, 0, 0}, {0, 200, 200}, {200, 0, 200}};
    for (const auto& c : cases) {
        go->SetActive(false);
        game.rewardCoin = c.rewardCoin;
        Open(500, 500, false);
        ASSERT_TRUE(pendingRefund);
        // The answer is played before any frame runs, so the amount is in place when the coins
        // stage is reached.
        pendingRefund(c.refundGiven);
        EXPECT_EQ(screen->PotShown(), c.shown) << c.rewardCoin << "+" << c.refundGiven;
        EXPECT_EQ(screen->rewardCoinText->text, std::to_string(c.shown));
        RunToButtons();
        EXPECT_EQ(screen->rewardCoinText->text, "0") << "the coins went to the players";
    }
}

TEST_F(ResultScreenTest, StagesRunInOrderAndTheChestOnlyForAWin) {
    for (bool win : {true, false}) {
        go->SetActive(false);
        Open(win ? 512 : 480, win ? 480 : 512, false);
        // The list starts with the stage right after Open, so Profile is checked as the first one.
        // After that, a stage is added only when it differs from the last, which gives one entry
        // for each stage however many frames it takes.
        std::vector<Stage> seen{screen->Stage()};
        bool chestSeen = false;
        engine.RunUntil(
            [&] {
                if (seen.back() != screen->Stage()) seen.push_back(screen->Stage());
                chestSeen = chestSeen || screen->rewardChestImage->GetGameObject()->ActiveSelf();
                return screen->Stage() == Stage::Buttons;
            },
            30, 1.0f / 60.0f);
        // A loss runs through the same stages, Chest included. What differs is the chest image,
        // which becomes active only for a win.
        EXPECT_EQ(seen, (std::vector<Stage>{Stage::Profile, Stage::Scores, Stage::Line, Stage::Coins, Stage::Chest,
                                            Stage::Buttons}));
        EXPECT_EQ(chestSeen, win);
        EXPECT_TRUE(buttons->ActiveSelf());
        // The pot keeps its amount of 400 to the end, for a win and for a loss alike.
        EXPECT_EQ(screen->PotShown(), 400);
    }
}

TEST_F(ResultScreenTest, RematchAsksOnceAndNeverAgainstTheComputer) {
    Open(512, 480, false);
    RunToButtons();
    screen->OnRematchButtonClick();
    screen->OnRematchButtonClick();
    EXPECT_EQ(rematchSent, 1);
    go->SetActive(false);
    // The count is not reset, so it has to stay at 1: against the computer the button can be
    // pressed but sends nothing.
    game.vsComputer = true;
    Open(512, 480, false);
    RunToButtons();
    screen->OnRematchButtonClick();
    EXPECT_EQ(rematchSent, 1);
    // The computer leaves after a while: its bubble says so.
    engine.RunFor(10.5f, 1.0f / 60.0f);
    EXPECT_TRUE(screen->speechBubbleObj->ActiveSelf());
    EXPECT_EQ(screen->speechText->text, "I'M BUSY");
}

TEST_F(ResultScreenTest, TheOtherPlayersRematchWishShowsInTheBubble) {
    Open(480, 512, false);
    // The wish is shown at once, with no frame run and the buttons stage not yet reached.
    screen->OnShowRematchUI();
    EXPECT_TRUE(screen->speechBubbleObj->ActiveSelf());
    EXPECT_EQ(screen->speechText->text, "TRY AGAIN?");
    EXPECT_FALSE(screen->winImage->GetGameObject()->ActiveSelf()) << "the loser's screen hides the winner's badge";
}

}  // namespace

namespace {

// Who may ask for a rematch: only while the rematch button is offered on a shown result, once.
// The other machine's reports (it cannot pay, it wants a rematch, it left) count also when they
// arrive before this screen shows, and are forgotten when the screen hides for the next game.
TEST_F(ResultScreenTest, WhoMayAskForARematchAndTheOtherMachinesReports) {
    struct Case {
        const char* what;
        float own, other;
        bool drop, vsComputer, canPay;
        // Reports from the other machine are played through these callbacks, one before Open and
        // one after the buttons have come up. A null callback means that no report comes at that
        // point.
        std::function<void(UIRewardScreen&)> beforeShown, afterShown;
        bool shown, offered;  // the button shows; a press asks
        const char* bubble;  // "" when no bubble shows; nothing: not looked at
    } cases[] = {
        {"a decided game", 512, 480, false, false, true, nullptr, nullptr, true, true, ""},
        // (a draw's bubble "I'M BUSY" comes after a random wait)
        {"a draw", 500, 500, false, false, true, nullptr, nullptr, true, true, nullptr},
        {"the other dropped in the game", 300, 512, true, false, true, nullptr, nullptr, false, false, ""},
        {"a loser who cannot pay", 480, 512, false, false, false, nullptr, nullptr, false, false, ""},
        // Against the computer the button shows but asks nothing (its bubble comes after a random wait).
        {"the computer", 512, 480, false, true, true, nullptr, nullptr, true, false, nullptr},
        {"the other cannot pay, told before the result shows", 512, 480, false, false, true,
         [](UIRewardScreen& s) { s.OnHideRematchButton(); }, nullptr, false, false, ""},
        {"the other cannot pay, told on the result", 512, 480, false, false, true, nullptr,
         [](UIRewardScreen& s) { s.OnHideRematchButton(); }, false, false, ""},
        {"the other wants a rematch, told before the result shows", 480, 512, false, false, true,
         [](UIRewardScreen& s) { s.OnShowRematchUI(); }, nullptr, true, true, "TRY AGAIN?"},
        {"the other left before the result shows", 512, 480, false, false, true,
         [](UIRewardScreen& s) { s.OnOpponentGone(); }, nullptr, false, false, "I'M BUSY"},
        {"the other left on the result", 512, 480, false, false, true, nullptr,
         [](UIRewardScreen& s) { s.OnOpponentGone(); }, false, false, "I'M BUSY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rematchSent = 0;
        canPay = c.canPay;
        game.vsComputer = c.vsComputer;
        // Hiding has to come before beforeShown, because it makes the screen forget earlier
        // reports and would wipe out the one that the case is about.
        go->SetActive(false);
        // Asking before the result shows sends nothing.
        screen->OnRematchButtonClick();
        EXPECT_EQ(rematchSent, 0);
        if (c.beforeShown) c.beforeShown(*screen);
        Open(c.own, c.other, c.drop);
        RunToButtons();
        if (c.afterShown) c.afterShown(*screen);
        EXPECT_EQ(screen->RematchShown(), c.shown);
        // Shown and offered are checked apart, since the button against the computer is visible
        // but asks nothing.
        EXPECT_EQ(screen->RematchOffered(), c.offered);
        // A null bubble skips the check where the time of the bubble is random, an empty text
        // demands that no bubble shows, and any other text must match.
        if (c.bubble) {
            EXPECT_EQ(screen->speechBubbleObj->ActiveSelf(), std::string(c.bubble) != "");
            if (std::string(c.bubble) != "") {
                EXPECT_EQ(screen->speechText->text, c.bubble);
            }
        }
        screen->OnRematchButtonClick();
        screen->OnRematchButtonClick();  // a second request is ignored
        EXPECT_EQ(rematchSent, c.offered ? 1 : 0);
    }
    // The next game's result starts afresh: the reports of the last one are forgotten.
    game.vsComputer = false;
    canPay = true;
    go->SetActive(false);
    // The last case ended with the other player gone, the button hidden and the back button at x =
    // 0. A plain win must now bring the rematch button back, without a bubble and with the back
    // button at -230.
    Open(512, 480, false);
    RunToButtons();
    EXPECT_TRUE(screen->RematchShown());
    EXPECT_FALSE(screen->speechBubbleObj->ActiveSelf());
    EXPECT_FLOAT_EQ(screen->backButtonRectTr->anchoredPosition.x, -230.0f);
}

}  // namespace

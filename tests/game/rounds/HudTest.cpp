// The HUD's turn timer, labels and pips.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/rounds/MultiplayMode.h"
#include "game/ui/GameHUD.h"

namespace golf {
namespace {

// Gives every profile of the HUD its own labels, timer ring and four pips, so the tests can read
// back what a turn draws. A turn starts with SetCurrentTurnProfile, which chooses the profile that
// later timer and pip calls write to: index 0 is the own player and 1 the opponent. The timer
// remembers the number it last showed, and hiding it or starting a turn has to clear that. Reset
// brings the pips and distances back to their starting values.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* go = engine::GameObject::Create("gameInfo");
        hud = go->AddComponent<GameHUD>();
        for (auto& p : hud->profileList) {
            // The frame comes first because the lambda below parents each label to it.
            p.profileFrame = engine::Ref<engine::GameObject>(engine::GameObject::Create("Frame"));
            auto text = [&](const char* n) {
                return engine::Ref<engine::Text>(engine::GameObject::Create(n, p.profileFrame->GetTransform())->AddComponent<engine::Text>());
            };
            p.textDistance1 = text("L1");
            p.textDistance2 = text("L2");
            p.textDistanceValue1 = text("V1");
            p.textDistanceValue2 = text("V2");
            p.timerText = text("T");
            p.timerImage = engine::Ref<engine::Image>(engine::GameObject::Create("Ring")->AddComponent<engine::Image>());
            // A base colour other than red, set before Initialize, so the tests can tell the
            // warning from the resting state and see it fade back.
            p.timerImage->color = engine::Color{0.2f, 0.6f, 1.0f, 1};
            for (int k = 0; k < 4; ++k) p.ballCountImages.emplace_back(engine::GameObject::Create("Pip")->AddComponent<engine::Image>());
        }
        hud->Initialize();
        hud->Reset();
    }
    engine::Engine engine;
    GameHUD* hud = nullptr;
};

TEST_F(HudTest, TheRuleGivesTheLabels) {
    // A rule of None gets the same labels as AddOn. Each row reads the first label on one profile
    // and the second on the other, so both profiles must be written.
    const struct {
        ERuleType rule;
        const char *a, *b;
    } cases[] = {{ERuleType::LongHit, "DIST", "BEST"}, {ERuleType::AddOn, "BEST", "TOTAL"}, {ERuleType::None, "BEST", "TOTAL"}};
    for (auto c : cases) {
        hud->SetRuleLabels(c.rule);
        EXPECT_EQ(hud->profileList[0].textDistance1->GetText(), c.a);
        EXPECT_EQ(hud->profileList[1].textDistance2->GetText(), c.b);
    }
}

TEST_F(HudTest, TheTimerShowsWholeSecondsFromTenAndTurnsRedFromFive) {
    EXPECT_FLOAT_EQ(hud->SetCurrentTurnProfile(true), 60.0f);
    auto& p = hud->profileList[0];
    struct Step {
        float t;
        const char* text;
        bool red;
    };
    // The numbers fit rounding to the nearest second with halves going to the even one: 10.5 shows
    // 10 and 2.5 shows 2, while 10.6 rounds to 11 and stays blank. Each row with a number moves to
    // a new second, so its scale starts again at 1.5.
    const Step steps[] = {{10.6f, "", false}, {10.5f, "10", false}, {6.0f, "6", false}, {5.0f, "5", true}, {2.5f, "2", true}};
    for (auto s : steps) {
        hud->OnUpdateTimer(s.t);
        EXPECT_EQ(p.timerText->GetText(), s.text) << s.t;
        // A blank text has no pulse to check.
        if (*s.text) {
            EXPECT_FLOAT_EQ(p.timerText->GetTransform()->LocalScale().x, 1.5f) << s.t;
        }
        EXPECT_EQ(p.timerImage->color == engine::Color(1, 0, 0, 1), s.red) << s.t;
    }
    // Within the same second the number shrinks towards 0.6 and the red fades back.
    hud->OnUpdateTimer(2.4f);
    EXPECT_LT(p.timerText->GetTransform()->LocalScale().x, 1.5f);
    EXPECT_LT(p.timerImage->color.r, 1.0f);
    EXPECT_GT(p.timerImage->color.b, 0.0f);
}

TEST_F(HudTest, TheRingFillsAsTimeRunsOutAndATurnTimeOfZeroNeverDivides) {
    hud->SetCurrentTurnProfile(true);
    // Half of the 60 second turn is left, so the ring is half full.
    hud->OnUpdateTimer(30.0f);
    EXPECT_FLOAT_EQ(hud->profileList[0].timerImage->fillAmount, 0.5f);
    // With no turn length, 3 / 0 would be infinite; the ring has to show full instead.
    hud->SetMaxTurnTime(0);
    hud->OnUpdateTimer(3.0f);
    EXPECT_FLOAT_EQ(hud->profileList[0].timerImage->fillAmount, 1.0f);
}

TEST_F(HudTest, EachTurnShowsItsFirstWarningSecondAgain) {
    hud->SetCurrentTurnProfile(true);
    hud->OnUpdateTimer(7.0f);
    // The second turn shows 7 again. If the last number were still remembered, it would count as
    // the same second and shrink from 1.5 instead of starting there.
    hud->HideTimer();
    hud->SetCurrentTurnProfile(true);
    hud->OnUpdateTimer(7.0f);
    EXPECT_EQ(hud->profileList[0].timerText->GetText(), "7");
    EXPECT_FLOAT_EQ(hud->profileList[0].timerText->GetTransform()->LocalScale().x, 1.5f);
}

TEST_F(HudTest, SinglePlayerPipsColourEachShotAndMarkTheNext) {
    using C = GameHUD::ECountColor;
    hud->SetCurrentTurnProfile(true);
    hud->DrawBallCount(true);
    // A shot colours its own pip and turns the next one yellow. After the fourth shot no pip is
    // left to mark, so the row below holds results only.
    EXPECT_EQ(hud->PipColors(0), (std::vector<C>{C::Green, C::Yellow, C::Gray, C::Gray}));
    hud->DrawBallCount(false);
    hud->DrawBallCount(true);
    hud->DrawBallCount(false);
    EXPECT_EQ(hud->PipColors(0), (std::vector<C>{C::Green, C::Red, C::Green, C::Red}));
    hud->OnUpdateDistanceUI(250, 450);
    EXPECT_EQ(hud->profileList[0].textDistanceValue1->GetText(), "250");
    EXPECT_EQ(hud->profileList[0].textDistanceValue2->GetText(), "450");
    hud->Reset();
    // Parentheses make this four grey entries; braces would make a list of the values themselves.
    EXPECT_EQ(hud->PipColors(0), (std::vector<C>(4, C::Gray)));
    EXPECT_EQ(hud->profileList[0].textDistanceValue1->GetText(), "0");
}

// A match's turns alternate between the two players; each player's row of pips follows its own
// turns: its first turn is its first pip, whatever the round's turn number.
TEST_F(HudTest, MatchPipsFollowEachPlayersOwnTurns) {
    using C = GameHUD::ECountColor;
    struct Turn {
        bool own;  // whose turn it is
        bool inField;
    };
    struct Case {
        const char* what;
        std::vector<Turn> turns;
        std::vector<C> own, other;  // the rows as the next turn starts (after the last, as it ended)
    } cases[] = {
        {"the own player first", {{true, true}, {false, false}, {true, false}},
         {C::Green, C::Red, C::Gray, C::Gray}, {C::Red, C::Yellow, C::Gray, C::Gray}},
        {"the opponent first", {{false, true}, {true, true}, {false, true}},
         {C::Green, C::Yellow, C::Gray, C::Gray}, {C::Green, C::Green, C::Gray, C::Gray}},
        {"a whole match", {{true, false}, {false, true}, {true, true}, {false, false}},
         {C::Red, C::Green, C::Gray, C::Gray}, {C::Green, C::Red, C::Gray, C::Gray}},
        {"one turn", {{false, false}}, {C::Yellow, C::Gray, C::Gray, C::Gray}, {C::Red, C::Gray, C::Gray, C::Gray}},
    };
    for (const auto& c : cases) {
        hud->Reset();
        std::vector<bool> fields[2];  // the own golfer's and the opponent's recorded turns
        for (size_t i = 0; i < c.turns.size(); ++i) {
            const Turn& t = c.turns[i];
            // The turn starts (the round controller's turn change), then its pips are drawn.
            hud->SetCurrentTurnProfile(t.own);
            // Called before this turn is recorded, so the number of earlier turns is the index of
            // the pip to mark.
            MultiplayMode::DrawTurnStartPips(*hud, fields[t.own ? 0 : 1]);
            auto& mine = fields[t.own ? 0 : 1];
            // Recorded before the end pip is drawn: the last entry is the turn just played, and
            // its position is the pip to colour.
            mine.push_back(t.inField);
            MultiplayMode::DrawTurnEndPip(*hud, mine);
        }
        // The next turn is the other player's.
        if (c.turns.size() < 4) {
            const bool next = !c.turns.back().own;
            hud->SetCurrentTurnProfile(next);
            MultiplayMode::DrawTurnStartPips(*hud, fields[next ? 0 : 1]);
        }
        EXPECT_EQ(hud->PipColors(0), c.own) << c.what;
        EXPECT_EQ(hud->PipColors(1), c.other) << c.what;
    }
}

}  // namespace
}  // namespace golf

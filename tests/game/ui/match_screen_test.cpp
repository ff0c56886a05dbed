// The matchmaking screen: the pot's count-up time and texts, the roulette, the pairing hand-over
// to the course load, the back button and the restart of the search.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/ui/MatchScreen.h"

namespace {

using namespace engine;
using golf::MatchProfileView;
using golf::UIMatch;

// A row is the pot divided by 500, then clamped to 0..3: 360 gives 0.72, 1500 reaches the limit
// exactly, 5400 would be 10.8 and becomes 3. A negative pot gives 0, so the count can't be handed
// a duration below zero.
TEST(MatchPot, CountUpTimeIsASecondPer500CoinsUpToThree) {
    struct Case {
        int pot;
        float seconds;
    } cases[] = {{1000, 2.0f}, {2000, 3.0f}, {1500, 3.0f}, {200, 0.4f}, {0, 0.0f}, {-50, 0.0f}, {360, 0.72f}, {5400, 3.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(UIMatch::PotCountUpDuration(c.pot), c.seconds) << c.pot;
}

// The value is target * elapsed / duration, so 1000 coins one second into two show 500. The row
// with 5 is the one that fixes the rounding rule: 2.5 must become 2, where rounding halves up
// would give 3. The rows for 1.5 and 3.5 come out as 2 and 4 under either rule.
TEST(MatchPot, ShownValueIsTheLinearStepRoundedHalvesToEven) {
    struct Case {
        float target, elapsed, duration;
        int shown;
    } cases[] = {
        {1000, 0, 2, 0},       {1000, 1, 2, 500},   {1000, 2, 2, 1000},  {1000, 5, 2, 1000},  // clamped at the end
        {5, 1, 2, 2},          {3, 1, 2, 2},        {7, 1, 2, 4},        // 2.5 -> 2, 1.5 -> 2, 3.5 -> 4
        {0, 0.016f, 0, 0},     {180, 0.1f, 0, 180},  // a zero duration shows the target at once
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIMatch::PotShown(0, c.target, c.elapsed, c.duration), c.shown)
            << c.target << " " << c.elapsed << "/" << c.duration;
}

// Builds a match screen by hand under a canvas, with its links answered by the fixture's own
// members. A test steers the screen by changing those members and reads back what the screen
// called through the counters.
class MatchScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) sprites.push_back(Sprite::Solid("P" + std::to_string(i), 2, 2, Color::white()));
        // Kept out of the roulette's own sprites, so finding it in a slot means that the pairing
        // put it there.
        opponentPicture = Sprite::Solid("Opponent", 2, 2, Color::black());
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("match", canvas->GetTransform());
        EnsureRect(go);
        screen = go->AddComponent<UIMatch>();
        auto text = [&](const char* name) {
            GameObject* t = GameObject::Create(name, go->GetTransform());
            EnsureRect(t);
            return Ref<Text>(t->AddComponent<Text>());
        };
        screen->textCoin = text("Pot");
        for (int p = 0; p < 2; ++p) {
            screen->profiles[p].nameText = text("Name");
            screen->profiles[p].scoreText = text("Score");
        }
        back = GameObject::Create("Back", go->GetTransform());
        screen->backButtonObj = Ref<GameObject>(back);
        search = GameObject::Create("Searching", go->GetTransform());
        screen->playerSearchObj = Ref<GameObject>(search);
        GameObject* strip = GameObject::Create("Strip", go->GetTransform());
        screen->scrollRectTr = Ref<RectTransform>(EnsureRect(strip));
        // Six slots share three sprites, so a slot is told apart by its index on the strip and not
        // by its picture.
        for (int i = 0; i < 6; ++i) {
            GameObject* slot = GameObject::Create("Slot", strip->GetTransform());
            EnsureRect(slot);
            screen->pictureImages.emplace_back(slot->AddComponent<Image>());
        }
        screen->pictureSpriteArr = sprites;
        // The pairing test divides the strip's resting height by this 100 to find the slot that is
        // showing, so the two numbers must change together.
        screen->slotHeight = 100;
        screen->scrollSpeed = 600;
        screen->links.ownProfile = [] { return MatchProfileView{nullptr, nullptr, nullptr, "me", 1200}; };
        screen->links.isQuickMatch = [] { return false; };
        screen->links.teeName = [] { return std::string("Rookie"); };
        // Reads the member at the time of the call, so a test can change the pot after SetUp and
        // before a restart.
        screen->links.pot = [this] { return pot; };
        screen->links.disconnect = [this] { ++disconnects; };
        screen->links.onClosed = [this] { ++closed; };
        screen->Initialize();
        // Shown as the home screen shows it, with its links in place.
        go->SetActive(false);
        // The component was added to an active object before it had any links. Switching the
        // object off and on gives it a fresh enable that can use them.
        go->SetActive(true);
    }
    // Takes seconds, not a number of frames, and steps the engine at 60 frames a second.
    void Frames(float seconds) { engine.RunFor(seconds, 1.0f / 60.0f); }
    std::string PotText() const { return screen->textCoin->text; }

    Engine engine;
    std::vector<std::shared_ptr<Sprite>> sprites;
    std::shared_ptr<Sprite> opponentPicture;
    // Raw pointers to objects in the engine's scene: the fixture doesn't delete them.
    UIMatch* screen = nullptr;
    GameObject* back = nullptr;
    GameObject* search = nullptr;
    int pot = 1000, disconnects = 0, closed = 0;
};

TEST_F(MatchScreenTest, PairingStopsTheRouletteOnTheOpponentAndEntersTheCourseAfterThePot) {
    Frames(1.0f);
    EXPECT_TRUE(screen->Searching());
    EXPECT_EQ(screen->profiles[0].nameText->text, "me");
    EXPECT_EQ(screen->profiles[0].scoreText->text, "1200");
    EXPECT_GT(screen->scrollRectTr->anchoredPosition.y, 0.0f) << "the strip runs while searching";

    // The second number is the count-up time for that pot, 200 / 500 = 0.4 for example. The zero
    // pot checks that the hand-over still happens when there is nothing to count.
    struct Case {
        int pot;
        float countSeconds;
    } cases[] = {{1000, 2.0f}, {200, 0.4f}, {0, 0.0f}};
    for (const auto& c : cases) {
        // Set before the restart, so the screen sees this row's pot whenever it reads the link.
        pot = c.pot;
        // Puts the screen back to searching. Without it the second and third rows would pair a
        // screen that is already paired.
        screen->OnRestart();
        Frames(0.3f);
        // Engine time is not negative here, so -1 marks a callback that has not run yet.
        double enteredAt = -1;
        const double pairedAt = engine.TimeSinceStart();
        screen->SetOtherPlayerProfile(MatchProfileView{opponentPicture, nullptr, nullptr, "you", 990},
                                      [&] { enteredAt = engine.TimeSinceStart(); });
        EXPECT_FALSE(screen->Searching());
        EXPECT_FALSE(back->ActiveSelf()) << "no way back once paired";
        EXPECT_FALSE(search->ActiveSelf());
        EXPECT_EQ(screen->profiles[1].nameText->text, "you");
        bool opponentShown = false;
        for (auto& img : screen->pictureImages) opponentShown = opponentShown || img->sprite == opponentPicture;
        EXPECT_TRUE(opponentShown);
        // The line effect, the count, then half a second before the course loads.
        Frames(screen->lineEffectTime + 0.05f);
        // At 0.05 seconds past the line effect the shortest real count, 0.4 seconds, is still
        // running. A zero pot has a count of no length, so it may be over already.
        EXPECT_TRUE(screen->CountingPot() || c.pot == 0);
        // Gives up after 10 seconds; the check below then fails on the -1 instead of the test
        // hanging.
        engine.RunUntil([&] { return enteredAt >= 0; }, 10, 1.0f / 60.0f);
        ASSERT_GE(enteredAt, 0) << c.pot;
        EXPECT_EQ(PotText(), std::to_string(c.pot));
        // For a pot of 1000 this is the line effect, 2 seconds of counting and the delay before
        // entering; for a pot of 0 the middle part drops out. The tolerance of 0.1 is six frames.
        const double expected = screen->lineEffectTime + c.countSeconds + screen->enterSceneDelay;
        EXPECT_NEAR(enteredAt - pairedAt, expected, 0.1) << c.pot;
        // The strip has come to rest on the opponent's slot.
        const float y = screen->scrollRectTr->anchoredPosition.y;
        EXPECT_NEAR(std::fmod(y, 100.0f), 0.0f, 0.5f);
        // Slot i rests at a height of i * 100, so a strip stopped at 300 shows slot 3.
        const auto& shown = screen->pictureImages[static_cast<size_t>(std::lround(y / 100.0f))];
        EXPECT_EQ(shown->sprite, opponentPicture);
    }
}

TEST_F(MatchScreenTest, BackDisconnectsOnceAndClosesTheScreen) {
    Frames(0.2f);
    screen->OnBackButtonClick();
    // The second click falls within the closing animation and must not disconnect again.
    screen->OnBackButtonClick();
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(closed, 0) << "the screen closes after its closing animation";
    Frames(screen->closeTime + 0.1f);
    EXPECT_EQ(closed, 1);
    // The guard against repeated clicks lasts only until the screen has closed, so this click
    // counts and the total goes from 1 to 2.
    screen->OnBackButtonClick();  // open again after closing
    EXPECT_EQ(disconnects, 2);
}

TEST_F(MatchScreenTest, ARestartAfterPairingDropsTheCourseEntryAndSearchesAgain) {
    bool entered = false;
    screen->SetOtherPlayerProfile(MatchProfileView{opponentPicture, nullptr, nullptr, "you", 990}, [&] { entered = true; });
    // Half a second in, the count for a pot of 1000 alone needs 2 seconds, so the course entry is
    // still pending when the restart comes.
    Frames(0.5f);
    screen->OnRestart();
    EXPECT_TRUE(screen->Searching());
    EXPECT_TRUE(back->ActiveSelf());
    EXPECT_TRUE(search->ActiveSelf());
    EXPECT_EQ(screen->profiles[1].nameText->text, "");
    // Runs well past the 2 second count, giving a callback that was still waiting the chance to
    // fire.
    Frames(5);
    EXPECT_FALSE(entered);
}

TEST_F(MatchScreenTest, HidingThePairedScreenStillEntersTheCourse) {
    bool entered = false;
    screen->SetOtherPlayerProfile(MatchProfileView{opponentPicture, nullptr, nullptr, "you", 990}, [&] { entered = true; });
    Frames(0.2f);
    // No frame is stepped between this and the check, so hiding the screen has to run the pending
    // callback itself, inside the call.
    screen->GetGameObject()->SetActive(false);
    EXPECT_TRUE(entered) << "the game goes on without the screen";
}

}  // namespace

TEST_F(MatchScreenTest, TheMapTitleShowsTheChosenCardOrWaitsForThePairingsMap) {
    // SetUp leaves the title objects unset, so the other tests also cover a screen that has none.
    GameObject* title = GameObject::Create("Title", screen->GetTransform());
    EnsureRect(title);
    screen->basicMatchRatingObj = Ref<GameObject>(title);
    auto image = [&](const char* name) {
        GameObject* g = GameObject::Create(name, title->GetTransform());
        EnsureRect(g);
        return Ref<Image>(g->AddComponent<Image>());
    };
    screen->ratingImage = image("Rank");
    screen->mapTitleImage = image("Map");
    screen->ribbonImage = image("Ribbon");
    // The third sprite is the one the map image shows. The opponent's picture serves in the paired
    // art merely as a sprite that differs from the chosen card's.
    const golf::MatchTitleArt chosen{sprites[0], nullptr, sprites[1]};  // the card tapped last
    const golf::MatchTitleArt paired{sprites[2], sprites[2], opponentPicture};
    std::string tee;
    bool quick = false;
    screen->links.isQuickMatch = [&] { return quick; };
    screen->links.teeName = [&] { return tee; };
    screen->links.chosenMapArt = [&] { return chosen; };
    // Only "Pro" has art here. "Rookie" would give an empty one, so the first row passes only if
    // its picture comes from the chosen card.
    screen->links.mapArtOfTee = [&](const std::string& t) { return t == "Pro" ? paired : golf::MatchTitleArt{}; };
    struct Case {
        const char* what;
        bool quick;
        std::string teeAtShow;
        std::shared_ptr<Sprite> mapAtShow, mapAtPairing;
    } cases[] = {
        {"a map card", false, "Rookie", sprites[1], sprites[1]},
        {"a match menu's offer", false, "", nullptr, opponentPicture},
        {"a quick match", true, "", nullptr, opponentPicture},
    };
    for (const auto& c : cases) {
        quick = c.quick;
        tee = c.teeAtShow;
        // The links are read again when the object is enabled, so the row's values must be set
        // before this.
        screen->GetGameObject()->SetActive(false);
        screen->GetGameObject()->SetActive(true);
        EXPECT_EQ(screen->mapTitleImage->sprite, c.mapAtShow) << c.what;
        // No picture is no drawn block: the image is hidden.
        EXPECT_EQ(screen->mapTitleImage->GetGameObject()->ActiveSelf(), c.mapAtShow != nullptr) << c.what;
        EXPECT_EQ(screen->ribbonImage->GetGameObject()->ActiveSelf(), false) << c.what;
        // The tee becomes known between showing and pairing, so the title must ask for it again at
        // pairing. The first row keeps "Rookie" and its picture must not change.
        if (c.teeAtShow.empty()) tee = "Pro";  // the host's choice
        screen->SetOtherPlayerProfile(MatchProfileView{opponentPicture, nullptr, nullptr, "you", 990}, [] {});
        EXPECT_EQ(screen->mapTitleImage->sprite, c.mapAtPairing) << c.what;
        EXPECT_TRUE(screen->mapTitleImage->GetGameObject()->ActiveSelf()) << c.what;
    }
}

TEST_F(MatchScreenTest, AnOpponentsPictureThatComesLateReplacesTheOneTheRouletteStoppedOn) {
    auto late = Sprite::Solid("Downloaded", 64, 64, Color(1, 0, 1, 1));
    screen->SetOtherPlayerPicture(late);  // not paired yet: nothing to replace
    for (auto& img : screen->pictureImages) EXPECT_NE(img->sprite, late);
    screen->SetOtherPlayerProfile(MatchProfileView{opponentPicture, nullptr, nullptr, "you", 990}, [] {});
    screen->SetOtherPlayerPicture(late);
    int shown = 0, stale = 0;
    for (auto& img : screen->pictureImages) {
        // Adds 1 for a match and 0 otherwise. Counting old and new separately catches both a
        // picture added beside the old one and one that was never placed.
        shown += img->sprite == late;
        stale += img->sprite == opponentPicture;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(stale, 0);
}

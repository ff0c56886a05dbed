// The profile card's animations: it punches when drawn, shrinks away in 0.1 s when its data is
// missing, and shows a spinner while another player's data loads.
#include "game/account/HomeScreens.h"
#include "tests/game/ui/UiFixture.h"

using namespace uifix;

namespace {

// Wires a ProfilePopup by hand with child objects for the parts these tests look at, and fills one
// player record that every test draws.
class ProfilePopupTest : public GroupFixture {
protected:
    void SetUp() override {
        GroupFixture::SetUp();
        MakeGroup();
        AddScreen("home");
        popup = AddPopup<ProfilePopup>("profilePopup");
        auto child = [&](const char* name) {
            GameObject* go = GameObject::Create(name, popup->GetTransform());
            EnsureRect(go);
            return go;
        };
        GameObject* card = child("Panel");
        popup->profileObj = Ref<GameObject>(card);
        popup->contextObj = Ref<GameObject>(child("Context"));
        popup->LoadingCircleObj = Ref<GameObject>(child("Loading"));
        popup->confirmButtonObj = Ref<GameObject>(child("Confirm"));
        popup->matchOnButtonObj = Ref<GameObject>(child("MatchOn"));
        popup->matchOffButtonObj = Ref<GameObject>(child("MatchOff"));
        GameObject* name = child("Name");
        popup->textName = Ref<Text>(name->AddComponent<Text>());
        StartService();
        info.name = "kim";
        info.winCount = 3;
        info.loseCount = 1;
    }
    // The x scale stands for the whole animation: above 1 during the punch, towards 0 while the
    // card shrinks.
    float CardScale() { return popup->profileObj->GetTransform()->LocalScale().x; }
    ProfilePopup* popup = nullptr;
    PlayerInfo info;
};

TEST_F(ProfilePopupTest, DrawnCardPunchesAndMissingDataShrinksItAway) {
    popup->OnDraw(&info, "");
    EXPECT_TRUE(popup->IsDisplayed());
    EXPECT_EQ(popup->textName->text, "kim");
    Frames(5);
    EXPECT_GT(CardScale(), 1.0f) << "the punch swells the card";
    // A frame is 1/60 s, so after 35 frames, a little under 0.6 s, the punch must have settled
    // back to 1.
    Frames(30);
    EXPECT_NEAR(CardScale(), 1.0f, 1e-3f);

    popup->OnDraw(nullptr, "");
    Frames(3);  // 0.05 s: half way down, still open
    EXPECT_TRUE(popup->GetGameObject()->ActiveSelf());
    // The wide band around one half leaves room for the easing curve and for a frame more or less.
    EXPECT_GT(CardScale(), 0.2f);
    EXPECT_LT(CardScale(), 0.8f);
    // Eight frames make about 0.13 s, past the 0.1 s of the shrink, so the popup must now be
    // closed and inactive.
    Frames(5);
    EXPECT_FALSE(popup->IsDisplayed());
    EXPECT_FALSE(popup->GetGameObject()->ActiveSelf());

    // Drawn again, the card is whole: the closing left no shrunken card behind.
    popup->OnDraw(&info, "");
    Frames(40);
    EXPECT_TRUE(popup->GetGameObject()->ActiveSelf());
    EXPECT_NEAR(CardScale(), 1.0f, 1e-3f);
}

TEST_F(ProfilePopupTest, AnotherPlayersCardLoadsThenShowsTheButtonOfTheirPresence) {
    struct Case {
        // The presence text picks exactly one button: empty gives confirm, "Idle" gives match on,
        // "Playing" gives match off.
        std::string state;
        bool confirm, matchOn, matchOff;
    } cases[] = {{"", true, false, false}, {"Idle", false, true, false}, {"Playing", false, false, true}};
    // The same popup serves all three cases, so a button left on from the case before would fail
    // the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Opens the popup in its loading state: the spinner shows and the context stays hidden
        // until SetOtherPlayerProfile brings the data.
        popup->SetActive(2);
        EXPECT_TRUE(popup->IsDisplayed());
        EXPECT_FALSE(popup->contextObj->ActiveSelf());
        EXPECT_TRUE(popup->LoadingCircleObj->ActiveSelf());
        popup->SetOtherPlayerProfile(&info, "B-1", "", "3", c.state);
        EXPECT_TRUE(popup->contextObj->ActiveSelf());
        EXPECT_FALSE(popup->LoadingCircleObj->ActiveSelf());
        EXPECT_EQ(popup->confirmButtonObj->ActiveSelf(), c.confirm);
        EXPECT_EQ(popup->matchOnButtonObj->ActiveSelf(), c.matchOn);
        EXPECT_EQ(popup->matchOffButtonObj->ActiveSelf(), c.matchOff);
        EXPECT_EQ(popup->selectedBackendId, "B-1");
        // Closing by the button takes effect at once, with no frames run, unlike the shrink after
        // missing data.
        popup->OnCloseButtonClick();
        EXPECT_FALSE(popup->IsDisplayed());
        EXPECT_TRUE(popup->selectedBackendId.empty()) << "cleared when the popup closes";
    }
    // The other player's data never came: the card shrinks away.
    popup->SetActive(1);
    popup->SetOtherPlayerProfile(nullptr, "B-1", "", "", "");
    // Ten frames, about 0.17 s, are enough for the 0.1 s shrink to end.
    Frames(10);
    EXPECT_FALSE(popup->IsDisplayed());
}

}  // namespace

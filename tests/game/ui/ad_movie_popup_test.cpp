/*
 * Tests the ad offer popup by calling Show and the two button handlers directly. The fixture wires
 * by hand each text, image and offer object that Show fills or switches. The tests then look at
 * three things: what is visible, which answer ran and how often, and whether the popup is still
 * open afterwards.
 */
#include "engine/ui/Sprite.h"
#include "game/ui/AdMoviePopup.h"
#include "tests/game/ui/UiFixture.h"

using namespace uifix;

class AdMoviePopupTest : public GroupFixture {
protected:
    // The order matters: the base sets the data folder and screen size, the group must exist
    // before the screen and popup join it, and the service starts once the popup's references are
    // set.
    void SetUp() override {
        GroupFixture::SetUp();
        MakeGroup();
        AddScreen("home");
        popup = AddPopup<AdMoviePopup>("adMoviePopup", UIPopup::EAnimType::ScaleAndPunch);
        auto text = [&](const char* name) {
            GameObject* go = GameObject::Create(name, popup->GetTransform());
            EnsureRect(go);
            return Ref<Text>(go->AddComponent<Text>());
        };
        auto child = [&](const char* name) {
            GameObject* go = GameObject::Create(name, popup->GetTransform());
            EnsureRect(go);
            return Ref<GameObject>(go);
        };
        popup->textCoin = text("Coin");
        popup->textJewelry = text("Jewelry");
        popup->textBall1 = text("Ball1");
        popup->textBall2 = text("Ball2");
        GameObject* img = GameObject::Create("Ball", popup->GetTransform());
        EnsureRect(img);
        popup->imageBall = Ref<Image>(img->AddComponent<Image>());
        popup->jewelryOffer = child("JewelryOffer");
        popup->ballOffer = child("BallOffer");
        popup->randomBallOffer = child("RandomBallOffer");
        StartService();
    }
    AdMoviePopup* popup = nullptr;
};

// Which offer shows, by the reward: jewels win over balls; balls are named or random.
TEST_F(AdMoviePopupTest, OfferShownFollowsTheReward) {
    struct Case {
        int coin, jewelry, balls;
        bool random;
        bool jewelOffer, namedOffer, randomOffer;
    };
    const Case cases[] = {
        {100, 0, 0, false, false, true, false},  // no jewels, not random: the named-ball offer
        {0, 3, 3, true, true, false, false},     // jewels hide both ball offers, even a random one
        {0, 1, 0, false, true, false, false},
        {50, 0, 3, true, false, false, true},
        {0, 0, 1, false, false, true, false},
    };
    auto sprite = std::make_shared<Sprite>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coin) + "/" + std::to_string(c.jewelry) + "/" + std::to_string(c.random));
        // Closes the offer of the previous case, so that being displayed below is the work of this
        // Show. In the first round nothing is open yet.
        popup->Hide(false);
        popup->Show(c.coin, c.jewelry, sprite, c.balls, c.random, [] {}, [] {});
        EXPECT_TRUE(popup->IsDisplayed());
        EXPECT_TRUE(popup->GetGameObject()->ActiveSelf());
        EXPECT_EQ(popup->textCoin->text, std::to_string(c.coin));
        EXPECT_EQ(popup->textJewelry->text, std::to_string(c.jewelry));
        // Both ball texts get the count, whichever offer is visible.
        EXPECT_EQ(popup->textBall1->text, std::to_string(c.balls));
        EXPECT_EQ(popup->textBall2->text, std::to_string(c.balls));
        EXPECT_EQ(popup->imageBall->sprite, sprite);
        // At most one offer is active. With 3 jewels and 3 random balls only the jewel offer
        // shows; with 50 coins and 3 random balls only the random one does.
        EXPECT_EQ(popup->jewelryOffer->ActiveSelf(), c.jewelOffer);
        EXPECT_EQ(popup->ballOffer->ActiveSelf(), c.namedOffer);
        EXPECT_EQ(popup->randomBallOffer->ActiveSelf(), c.randomOffer);
    }
}

// Each button runs its own answer once and closes the popup; a missing answer only closes.
TEST_F(AdMoviePopupTest, EachAnswerRunsOnceAndCloses) {
    int confirms = 0, cancels = 0;
    popup->Show(10, 0, nullptr, 0, false, [&] { ++confirms; }, [&] { ++cancels; });
    popup->OnConfirmButtonClick();
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(popup->IsDisplayed());
    popup->OnConfirmButtonClick();  // a second press after the close
    popup->OnCancleButtonClick();
    // The counts have not moved, so after closing neither button runs an answer left over from the
    // last Show.
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(cancels, 0);

    // A new Show arms both answers again; confirms stays at 1 from the first round while cancels
    // goes to 1.
    popup->Show(10, 0, nullptr, 0, false, [&] { ++confirms; }, [&] { ++cancels; });
    popup->OnCancleButtonClick();
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(popup->IsDisplayed());

    popup->Show(10, 0, nullptr, 0, false, nullptr, nullptr);
    popup->OnCancleButtonClick();
    EXPECT_FALSE(popup->IsDisplayed());
    EXPECT_FALSE(popup->GetGameObject()->ActiveSelf());
}

// An answer that makes the next offer through the same popup leaves that offer on screen.
TEST_F(AdMoviePopupTest, AnAnswerThatOffersAgainStaysShown) {
    int nextConfirms = 0;
    // The answer calls Show on the popup that is still handling the press. Closing after the
    // answer, or clearing the stored answers then, would wipe out the new offer.
    popup->Show(10, 0, nullptr, 0, false,
                [&] { popup->Show(0, 5, nullptr, 0, false, [&] { ++nextConfirms; }, nullptr); }, nullptr);
    popup->OnConfirmButtonClick();
    // Sixty frames are one second of engine time, so a closing animation started by the press
    // would show up in the checks below, as would a scale that does not settle at 1.
    Frames(60);
    EXPECT_TRUE(popup->IsDisplayed());
    EXPECT_TRUE(popup->GetGameObject()->ActiveSelf());
    EXPECT_NEAR(popup->GetTransform()->LocalScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(popup->textJewelry->text, "5");
    // The second press must reach the inner answer, which proves that the first one was replaced
    // and not kept.
    popup->OnConfirmButtonClick();
    EXPECT_EQ(nextConfirms, 1);
    EXPECT_FALSE(popup->IsDisplayed());
}

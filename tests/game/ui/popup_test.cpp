/*
 * Drives popups through their show, hide and button calls, stepping frames between them to check
 * what the tweens and timers leave behind. A test adds its popups to the group first and only then
 * starts the service, after which it can show them. Whether a popup is displayed changes at once
 * with the call, while its scale may go on moving for some frames, so the two are checked
 * separately. The error popup's tests build on the same fixture and add the title and buttons that
 * its layout needs. Overlays and the stand-alone scale animation are covered at the end.
 */
#include "tests/game/ui/UiFixture.h"

#include "engine/tween/Tween.h"

using namespace uifix;

class PopupTest : public GroupFixture {
protected:
    void SetUp() override {
        GroupFixture::SetUp();
        MakeGroup();
        AddScreen("home");
    }
    float Scale(UIPopup* p) { return p->GetTransform()->LocalScale().x; }
};

// Opening and closing, by animation type: the scale at the end of each leg and whether the popup
// is still active right after the hide.
TEST_F(PopupTest, AnimationEndValuesAndDurationsForEachType) {
    using A = UIPopup::EAnimType;
    struct Case {
        A type;
        // Frames are counted from the show and not from the entry before, so the loop steps only
        // the difference: 9 and 18 mean nine frames, then nine more.
        std::vector<std::pair<int, float>> openScale;  // (frames since show, scale)
        float closedScale;                             // once the closing leg is over
    };
    // An opening leg takes 18 frames. Scale stands at 0.75 halfway, as a quadratic ease-out gives
    // (1 - 0.5 * 0.5), where a linear one would give 0.5. ScaleAndPunch has two legs, up to 1.15
    // by frame 18 and back to 1 by frame 36.
    const std::vector<Case> cases = {
        {A::None, {{1, 0.0f}}, 0.0f},                   // nothing tweens: the scale is left alone
        {A::Scale, {{9, 0.75f}, {18, 1.0f}}, 0.0f},
        {A::Punch, {{9, 1.1f}, {18, 1.0f}}, 1.0f},      // closing just deactivates
        {A::ScaleAndPunch, {{18, 1.15f}, {36, 1.0f}}, 0.0f},
    };
    std::vector<UIPopup*> popups;
    for (const auto& c : cases) popups.push_back(AddPopup("p" + std::to_string(static_cast<int>(c.type)), c.type));
    StartService();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        UIPopup* p = popups[i];
        SCOPED_TRACE(static_cast<int>(c.type));
        // Starting from zero makes the None row meaningful: its scale must still be 0 after the
        // show, since nothing moved it.
        p->GetTransform()->SetLocalScale({0, 0, 0});
        p->Show(true, "");
        EXPECT_TRUE(p->IsDisplayed());
        EXPECT_TRUE(p->GetGameObject()->ActiveSelf());
        int done = 0;
        for (auto [frames, scale] : c.openScale) {
            Frames(frames - done);
            done = frames;
            // The tolerance is looser here than after closing, because some of these values are
            // read in the middle of a tween.
            EXPECT_NEAR(Scale(p), scale, 0.005f) << "after " << frames << " frames";
        }
        p->Hide(true);
        EXPECT_FALSE(p->IsDisplayed());
        EXPECT_FALSE(p->GetGameObject()->ActiveSelf());  // gone at once; the closing tween runs hidden
        Frames(20);
        EXPECT_NEAR(Scale(p), c.closedScale, 1e-4f);
    }
}

TEST_F(PopupTest, ShowDuringTheClosingTweenEndsVisible) {
    UIPopup* p = AddPopup("p", UIPopup::EAnimType::ScaleAndPunch);
    StartService();
    p->Show(false, "");
    p->Hide(true);
    // Stops partway through the closing tween, so the next show meets one that is still running.
    Frames(5);
    p->Show(false, "");  // the closing tween must not shrink it afterwards
    Frames(60);
    EXPECT_TRUE(p->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(Scale(p), 1.0f);
    // And a hide during the second opening leg is not undone by that leg.
    p->Hide(false);
    p->Show(true, "");
    // Frame 20 lies just inside the second leg, which runs from frame 18 to 36. The 40 frames
    // after the hide outlast what is left of it, so a leg that was not stopped would bring the
    // scale back to 1.
    Frames(20);
    p->Hide(false);
    Frames(40);
    EXPECT_FLOAT_EQ(Scale(p), 0.0f);
}

TEST_F(PopupTest, RepeatedShowsAndHidesAreIgnored) {
    UIPopup* p = AddPopup("p", UIPopup::EAnimType::Scale);
    StartService();
    p->Show(false, "first");
    EXPECT_EQ(p->GetMessage(), "first");
    p->Show(false, "second");  // already displayed: the text stays
    EXPECT_EQ(p->GetMessage(), "first");
    int clicks = 0;
    p->Show([&] { ++clicks; }, false);  // the action is stored even so
    p->OnClickYes();
    EXPECT_EQ(clicks, 1);
    p->OnExit();
    p->Hide(true);
    EXPECT_FALSE(p->IsDisplayed());
    // With no text element the getter must give an empty string and the setter must do nothing.
    p->messageText = nullptr;
    EXPECT_EQ(p->GetMessage(), "");
    p->SetMessage("no text element");  // skipped, no crash
}

TEST_F(PopupTest, ShowAndHideClosesAfterItsDuration) {
    UIPopup* p = AddPopup("shotout", UIPopup::EAnimType::None);
    StartService();
    // One second is 60 frames, so the checks at 55 and 65 frames bracket the moment of closing
    // with five frames to spare on either side.
    p->ShowAndHide(1.0f, "SHOT OUT", false, false);
    EXPECT_EQ(p->GetMessage(), "SHOT OUT");
    Frames(55);
    EXPECT_TRUE(p->IsDisplayed());
    Frames(10);
    EXPECT_FALSE(p->IsDisplayed());
}

class ErrorPopupTest : public PopupTest {
protected:
    // Also starts the service, so a test calls it once, and anything else it wants in the group
    // must be added before.
    ErrorPopup* MakeError() {
        auto* p = AddPopup<ErrorPopup>("errorPopup");
        GameObject* title = GameObject::Create("Title", p->GetTransform());
        EnsureRect(title);
        p->titleText = Ref<Text>(title->AddComponent<Text>());
        p->titleText->text = "TITLE";
        GameObject* confirm = GameObject::Create("Confirm", p->GetTransform());
        p->confirmButtonRectTr = Ref<RectTransform>(EnsureRect(confirm));
        // Neither layout uses an x of 55, so a popup that never placed its button would fail. The
        // y must stay as it is in every row.
        p->confirmButtonRectTr->anchoredPosition = {55, -210};
        GameObject* refuse = GameObject::Create("Refuse", p->GetTransform());
        p->refuseButtonRectTr = Ref<RectTransform>(EnsureRect(refuse));
        StartService();
        return p;
    }
};

TEST_F(ErrorPopupTest, TitlesAndButtonLayout) {
    ErrorPopup* p = MakeError();
    struct Case {
        EPopupType type;
        bool refuse;
        std::string title;
        float confirmX;
    };
    // The rows share one popup and depend on their order: the last one expects "NOTICE" only
    // because the row before it set that title.
    const std::vector<Case> cases = {
        {EPopupType::None, false, "TITLE", 0},  // none keeps the title that was there
        {EPopupType::Error, true, "ERROR", -200},
        {EPopupType::Notice, false, "NOTICE", 0},
        {EPopupType::None, true, "NOTICE", -200},
    };
    for (const auto& c : cases) {
        p->Show(c.type, "msg", nullptr, c.refuse, nullptr, false);
        EXPECT_EQ(p->titleText->text, c.title);
        EXPECT_FLOAT_EQ(p->confirmButtonRectTr->anchoredPosition.x, c.confirmX);
        EXPECT_FLOAT_EQ(p->confirmButtonRectTr->anchoredPosition.y, -210);
        EXPECT_EQ(p->refuseButtonRectTr->GetGameObject()->ActiveSelf(), c.refuse);
        // No frame has been stepped, so a show without animation must set the full scale by
        // itself.
        EXPECT_EQ(p->GetTransform()->LocalScale(), Vector3(1, 1, 1));
        // Closes the popup before the next row. A show while it is still open would be queued and
        // the row's checks would see the old contents.
        p->OnConfirmButtonClick();
        EXPECT_FALSE(p->IsDisplayed());
    }
    // The text expected here is the one the last row of the loop left behind.
    p->Show(EPopupType::Error, "", nullptr, false, nullptr, false);
    EXPECT_EQ(p->GetMessage(), "msg");  // an empty message keeps the previous text
}

TEST_F(ErrorPopupTest, ButtonsRunTheirCallbacksAndHide) {
    ErrorPopup* p = MakeError();
    int confirmed = 0, refused = 0;
    p->Show(EPopupType::Error, "m", [&] { ++confirmed; }, true, [&] { ++refused; }, true);
    p->OnRefuseButtonClick();
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(confirmed, 0);
    EXPECT_FALSE(p->IsDisplayed());
    // Passing no confirm callback must also drop the one from the show before; if it were kept,
    // the click would raise the count to 1.
    p->Show(EPopupType::Error, "m", nullptr, false, nullptr, false);
    p->OnConfirmButtonClick();  // no callback: just hides
    EXPECT_EQ(confirmed, 0);
}

TEST_F(ErrorPopupTest, ASecondReportWaitsAndIsShownWhenTheFirstCloses) {
    ErrorPopup* p = MakeError();
    std::vector<std::string> order;
    p->Show(EPopupType::Error, "first", [&] { order.push_back("first"); }, false, nullptr, false);
    // Starts capturing after the first report is up, so the line found below comes from the second
    // one.
    LogCapture log;
    p->Show(EPopupType::Notice, "second", [&] { order.push_back("second"); }, true, nullptr, false);
    EXPECT_TRUE(log.Contains("second"));
    EXPECT_EQ(p->GetMessage(), "first");  // the one on screen is untouched
    EXPECT_EQ(p->titleText->text, "ERROR");
    EXPECT_EQ(p->QueuedCount(), 1u);
    // Closing the first report shows the waiting one within the same call, so the popup is
    // displayed again without a frame in between.
    p->OnConfirmButtonClick();
    EXPECT_TRUE(p->IsDisplayed());
    EXPECT_EQ(p->GetMessage(), "second");
    EXPECT_EQ(p->titleText->text, "NOTICE");
    EXPECT_TRUE(p->refuseButtonRectTr->GetGameObject()->ActiveSelf());
    p->OnConfirmButtonClick();
    EXPECT_FALSE(p->IsDisplayed());
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PopupTest, NoticeClosesItselfAndOnlyByItsOwnTimer) {
    auto* n = AddPopup<NoticePopup>("notice");
    StartService();
    n->Show("Your opponent has disconnected", 2.0f, false);
    EXPECT_EQ(n->GetMessage(), "Your opponent has disconnected");
    // The first show would end at frame 120 and the second, begun at frame 60, at frame 180. The
    // checks fall at 130 and 190, so a timer left over from the first show would already have
    // closed the notice at the earlier one.
    Frames(60);
    n->Hide(false);
    n->Show("again", 2.0f, false);
    Frames(70);  // past the first show's two seconds
    EXPECT_TRUE(n->IsDisplayed());
    Frames(60);
    EXPECT_FALSE(n->IsDisplayed());
}

TEST_F(PopupTest, CommonErrorPopupActions) {
    auto* p = AddPopup<CommonErrorPopup>("common", UIPopup::EAnimType::Scale);
    StartService();
    int cancels = 0, confirms = 0;
    p->Show("no advert", nullptr, [&] { ++cancels; });
    EXPECT_TRUE(p->IsDisplayed());
    p->OnConfirmButtonClick();  // the default confirm hides it; the animated hide is then ignored
    EXPECT_FALSE(p->IsDisplayed());
    // The scale is zero with no frame stepped, so the default confirm hides without a tween even
    // though the popup's type is Scale.
    EXPECT_EQ(p->GetTransform()->LocalScale(), Vector3(0, 0, 0));
    // A null cancel action doesn't overwrite a stored one. Only using it clears it, which is why
    // the third show's cancel click leaves the count at 1.
    p->Show("again", [&] { ++confirms; }, nullptr);  // the earlier cancel action stays
    p->OnCancleButtonClick();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(p->IsDisplayed());
    p->Show("third", [&] { ++confirms; }, nullptr);
    p->OnCancleButtonClick();  // cleared after use
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(confirms, 0);
}

TEST_F(PopupTest, LoadingOverlayShowAndHide) {
    auto* loading = AddScreen<UILoading>("loading");
    StartService();
    loading->Show();
    EXPECT_TRUE(loading->GetGameObject()->ActiveSelf());
    bool called = false;
    // The callback runs inside the call, with no frame needed.
    loading->Hide([&] { called = true; });
    EXPECT_FALSE(loading->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(called);
    EXPECT_FALSE(loading->IsDisplayed());
}

TEST_F(PopupTest, PopupAnimPlaysOnEnableAndDisable) {
    StartService();
    struct Case {
        PopupAnim::EAnimType type;
        float openedScale, closedScale;
    };
    for (Case c : {Case{PopupAnim::EAnimType::Scale, 1, 0}, Case{PopupAnim::EAnimType::ScaleAndPunch, 1, 0},
                   Case{PopupAnim::EAnimType::Punch, 1, 1}, Case{PopupAnim::EAnimType::None, 0.5f, 0.5f}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        GameObject* go = GameObject::Create("Badge");
        // Inactive while it is set up, so that the first enable comes after the animation type has
        // been chosen.
        go->SetActive(false);
        // Half size differs from both end values, 0 and 1, so the None row can show that neither
        // enabling nor disabling touches the scale.
        go->GetTransform()->SetLocalScale({0.5f, 0.5f, 0.5f});
        auto* anim = go->AddComponent<PopupAnim>();
        anim->animType = c.type;
        go->SetActive(true);
        EXPECT_TRUE(anim->isActive);
        Frames(40);
        EXPECT_NEAR(go->GetTransform()->LocalScale().x, c.openedScale, 1e-4f);
        go->SetActive(false);
        EXPECT_FALSE(anim->isActive);
        Frames(40);  // the closing tween runs on the inactive object
        EXPECT_NEAR(go->GetTransform()->LocalScale().x, c.closedScale, 1e-4f);
    }
}

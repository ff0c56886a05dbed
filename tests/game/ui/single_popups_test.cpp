// The single-play end popups: the rule popup's layout by line count, the warm-up popup's coin
// count-up and its buttons (each acting once per show), and the challenge maps' box timer.
#include "tests/game/ui/UiFixture.h"

#include "engine/platform/UtcClock.h"
#include "engine/ui/DrawList.h"
#include "game/ui/ShotOutResultPopup.h"
#include "game/ui/SingleEndPopup.h"
#include "game/ui/UIRuleContextPopup.h"

using namespace uifix;

namespace {

// What the popups asked for, in order.
struct Calls {
    // Tests compare the whole list, so a missing, extra or reordered call fails just as a wrong
    // one does.
    std::vector<std::string> log;
    std::function<void(bool)> video;  // the pending advert's answer
    // When false, showAdvert answers false and drops the callback, so no answer can ever arrive
    // and the popup has to go on by itself.
    bool advertStarts = true;
    // The actions capture this Calls object by pointer, so it has to outlive the popup that holds
    // them; as a fixture member it lasts for the whole test.
    SinglePopupActions Actions() {
        SinglePopupActions a;
        a.restart = [this] { log.push_back("restart"); };
        a.returnToMain = [this] { log.push_back("main"); };
        // The cast cuts off fractions: 0 and 1 log as "volume 0" and "volume 1", but 0.5 would
        // also log as "volume 0".
        a.setVolume = [this](float v) { log.push_back("volume " + std::to_string(static_cast<int>(v))); };
        a.showAdvert = [this](std::function<void(bool)> done) {
            // Logged before the outcome is known, so "advert" stands in the log even when no video
            // starts.
            log.push_back("advert");
            if (advertStarts) video = std::move(done);
            return advertStarts;
        };
        return a;
    }
};

class SinglePopupTest : public GroupFixture {
protected:
    void SetUp() override {
        GroupFixture::SetUp();
        MakeGroup();
        AddScreen("home");
        loading = AddScreen<UILoading>("loading");
    }
    // Builds by hand the parts the popup refers to. The tests call it before StartService, so the
    // references and actions are already in place when the service starts.
    SingleEndPopup* MakeEnd() {
        auto* p = AddPopup<SingleEndPopup>("singleEndPopup");
        GameObject* exit = GameObject::Create("Exit", p->GetTransform());
        // The x of -200 is the button's place beside the advert button; the slide test expects
        // exactly this value back after a second show.
        EnsureRect(exit)->anchoredPosition = {-200, -100};
        p->exitButtonRectTr = Ref<RectTransform>(exit->GetComponent<RectTransform>());
        p->showAdButtonObj = Ref<GameObject>(GameObject::Create("Ad", p->GetTransform()));
        // The value's rect belongs to the same object as the message text, so the punch scales the
        // very text that Coin() reads.
        p->coinValueRectTr = Ref<RectTransform>(p->messageText->GetComponent<RectTransform>());
        p->actions = calls.Actions();
        return p;
    }
    std::string Coin(SingleEndPopup* p) { return p->messageText->text; }

    UILoading* loading = nullptr;
    Calls calls;
};

// The sizes and the font size are set before StartService, and the last case expects them back:
// 500 high at 80 points. Up to three lines keep the height of 500 and only the font changes; five
// lines raise it to 700.
TEST_F(SinglePopupTest, TheRuleTextLayoutFollowsItsLineCount) {
    auto* p = AddPopup<UIRuleContextPopup>("shotout");
    p->GetComponent<RectTransform>()->sizeDelta = {800, 500};
    p->messageText->GetComponent<RectTransform>()->sizeDelta = {800, 400};
    p->messageText->fontSize = 80;
    StartService();
    // The fixed-width measure: 80-point glyphs are 40 units wide, 20 to a line of 800.
    TextMeasurer::Install({});
    struct Case {
        std::string text;
        int fontSize;
        float height;
    };
    // The order matters: one popup runs through all the cases, so each message starts from the
    // layout the one before it left. The 50 letters have no line break and count as 20 + 20 + 10,
    // three lines.
    const Case cases[] = {
        {"one\ntwo", 80, 500},
        {"one\ntwo\nthree", UIRuleContextPopup::kLongFontSize, 500},
        {"1\n2\n3\n4\n5", UIRuleContextPopup::kLongFontSize, 700},
        {std::string(50, 'x'), UIRuleContextPopup::kLongFontSize, 500},  // wrapped to three lines
        {"short", 80, 500},                                              // after a long one: the scene's layout again
    };
    for (const Case& c : cases) {
        p->SetMessage(c.text);
        EXPECT_EQ(p->messageText->text, c.text);
        EXPECT_EQ(p->messageText->fontSize, c.fontSize) << c.text;
        EXPECT_EQ(p->GetComponent<RectTransform>()->sizeDelta.y, c.height) << c.text;
        // Only the height may follow the text; the width stays as set above.
        EXPECT_EQ(p->GetComponent<RectTransform>()->sizeDelta.x, 800) << c.text;
    }
}

TEST_F(SinglePopupTest, TheRulePopupStartsTheRoundOnce) {
    auto* p = AddPopup<UIRuleContextPopup>("shotout");
    StartService();
    int starts = 0;
    p->ShowRule("rule", [&] { ++starts; });
    EXPECT_TRUE(p->IsDisplayed());
    // No frame runs between the two clicks, so the first must use up the start callback at once
    // rather than on the next update.
    p->OnStartButtonClick();
    p->OnStartButtonClick();
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(p->IsDisplayed());
}

// CountValue is static and needs no scene, so this runs without the fixture. Elapsed time is held
// within the duration: -1 s gives the start value and 3 s of 1 s gives the end value, 150, not
// 450.
TEST(SingleEndPopupCount, LerpsAndRoundsHalvesToEven) {
    struct Case {
        float from, to, elapsed, duration;
        int expected;
    };
    const Case cases[] = {
        {0, 150, 0, 1, 0},     {0, 150, 0.5f, 1, 75}, {0, 150, 1, 1, 150}, {0, 150, 3, 1, 150},
        {0, 5, 0.5f, 1, 2},    // 2.5 rounds to 2
        {0, 7, 0.5f, 1, 4},    // 3.5 rounds to 4
        {0, 30, -1, 1, 0},     {0, 30, 0.5f, 0, 30},  // no duration: at once
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleEndPopup::CountValue(c.from, c.to, c.elapsed, c.duration), c.expected) << c.to << " at " << c.elapsed;
}

TEST_F(SinglePopupTest, CoinsCountUpInASecondAndThenPunch) {
    auto* p = MakeEnd();
    StartService();
    // The second argument is true when the advert button should be hidden; here it stays.
    p->SetActive(150, false);
    EXPECT_TRUE(p->IsDisplayed());
    EXPECT_EQ(Coin(p), "0");
    EXPECT_TRUE(p->isUpdateRewardCoin);
    Frames(30);  // half a second
    // At 60 frames a second the count rises 150 / 60 = 2.5 coins a frame, so a tolerance of 3
    // forgives being one frame off.
    EXPECT_NEAR(std::stoi(Coin(p)), 75, 3);
    // 61 frames in all, one more than the second needs, so the count has surely ended and the flag
    // has dropped.
    Frames(31);
    EXPECT_EQ(Coin(p), "150");
    EXPECT_FALSE(p->isUpdateRewardCoin);
    // The punch swings the value's scale out and back over 0.3 s.
    Frames(5);
    // About 0.08 s into the punch, where the scale is clearly above its rest value of 1.
    EXPECT_GT(p->coinValueRectTr->GetTransform()->LocalScale().x, 1.05f);
    // Half a second more, well past the 0.3 s of the punch, so the scale must have settled.
    Frames(30);
    EXPECT_NEAR(p->coinValueRectTr->GetTransform()->LocalScale().x, 1.0f, 1e-3f);
}

TEST_F(SinglePopupTest, NoCoinsShowZeroAndTheAdvertButtonDoesNothing) {
    auto* p = MakeEnd();
    StartService();
    p->SetActive(0, false);
    EXPECT_EQ(Coin(p), "0");
    EXPECT_FALSE(p->isUpdateRewardCoin);
    // With no coins this press must not use up the show's single action either: nothing is logged,
    // the popup stays, and the restart below still works.
    p->OnADButtonClick();
    EXPECT_TRUE(calls.log.empty());
    EXPECT_TRUE(p->IsDisplayed());
    // Its other buttons still act.
    p->OnRestartButtonClick();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"restart"}));
}

TEST_F(SinglePopupTest, TheAdvertButtonHidesAndTheExitSlidesToTheMiddle) {
    auto* p = MakeEnd();
    StartService();
    p->SetActive(30, true);
    EXPECT_FALSE(p->showAdButtonObj->ActiveSelf());
    // 40 frames are about two thirds of a second, by which time the slide from -200 to 0 must be
    // over.
    Frames(40);
    EXPECT_NEAR(p->exitButtonRectTr->anchoredPosition.x, 0.0f, 1e-3f);
    // Shown again with the advert: the exit button is back beside it.
    p->Hide(false);
    // No frame runs before the checks, so showing the popup has to put the button back at once,
    // not slide it there.
    p->SetActive(30, false);
    EXPECT_TRUE(p->showAdButtonObj->ActiveSelf());
    EXPECT_NEAR(p->exitButtonRectTr->anchoredPosition.x, -200.0f, 1e-3f);
}

TEST_F(SinglePopupTest, EndPopupButtonsActOncePerShow) {
    struct Case {
        const char* name;
        std::function<void(SingleEndPopup*)> press;
        bool advertStarts;
        // Empty means that no answer is sent; true or false is sent to the popup as the video's
        // result.
        std::optional<bool> watched;  // the video's answer, when one was asked for
        std::vector<std::string> log;
        bool displayed;
    };
    const std::vector<Case> cases = {
        {"restart", [](SingleEndPopup* p) { p->OnRestartButtonClick(); }, true, std::nullopt, {"restart"}, false},
        {"exit", [](SingleEndPopup* p) { p->OnExitButtonClick(); }, true, std::nullopt, {"main"}, false},
        {"watched video", [](SingleEndPopup* p) { p->OnADButtonClick(); }, true, true,
         {"volume 0", "advert", "volume 1", "restart"}, false},
        {"skipped video still restarts", [](SingleEndPopup* p) { p->OnADButtonClick(); }, true, false,
         {"volume 0", "advert", "volume 1", "restart"}, false},
        {"no video at all still restarts", [](SingleEndPopup* p) { p->OnADButtonClick(); }, false, std::nullopt,
         {"volume 0", "advert", "volume 1", "restart"}, false},
    };
    auto* p = MakeEnd();
    StartService();
    // The same popup serves all the cases, so each SetActive must also make the buttons live again
    // after the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.log.clear();
        // Cleared so that the ASSERT below cannot pass on a callback left from an earlier case.
        calls.video = nullptr;
        calls.advertStarts = c.advertStarts;
        p->SetActive(30, false);
        // Pressed twice, and every other button after it: one action.
        c.press(p);
        c.press(p);
        p->OnRestartButtonClick();
        p->OnExitButtonClick();
        p->OnADButtonClick();
        // Asks whether an answer is given, not whether it is true: the skipped video holds false
        // and still comes in here.
        if (c.watched) {
            ASSERT_TRUE(calls.video);
            EXPECT_TRUE(loading->GetGameObject()->ActiveSelf());  // the overlay while the video plays
            calls.video(*c.watched);
            // A repeated answer must change nothing, or the log would show a second "volume 1" and
            // "restart".
            calls.video(*c.watched);
        }
        EXPECT_EQ(calls.log, c.log);
        EXPECT_EQ(p->IsDisplayed(), c.displayed);
        // Holds for every case, including the one where no video starts: the overlay must not stay
        // up.
        EXPECT_FALSE(loading->GetGameObject()->ActiveSelf());
    }
}

TEST(ShotOutTimerText, MinutesAndSecondsWithoutHours) {
    struct Case {
        int64_t leftMs;
        std::optional<std::string> text;
    };
    // Whole hours are dropped, so 1 h 5 min 30 s reads "5M 30S" and exactly one hour "0M 0S". In
    // the rows below a minute the seconds are rounded, with a carry: 40500 gives 41 and 59500
    // gives "1M 0S". From a minute on the fraction is cut: 65500 gives 5 seconds. A negative time
    // gives no text at all, unlike zero.
    const Case cases[] = {
        {(3600 + 5 * 60 + 30) * 1000LL, "5M 30S"},
        {40500, "0M 41S"},
        {59500, "1M 0S"},
        {400, "0M 0S"},
        {0, "0M 0S"},
        {60000, "1M 0S"},
        {65500, "1M 5S"},
        {3600 * 1000LL, "0M 0S"},
        {-1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ShotOutResultPopup::TimerText(c.leftMs), c.text) << c.leftMs;
}

TEST_F(SinglePopupTest, TheResultPopupCountsDownAndActsOnce) {
    auto* p = AddPopup<ShotOutResultPopup>("shotOutResultPopup");
    GameObject* timer = GameObject::Create("Timer", p->GetTransform());
    EnsureRect(timer);
    p->textTimer = Ref<Text>(timer->AddComponent<Text>());
    p->actions = calls.Actions();
    // With the clock fixed, the time left is exactly 90,000 ms, "1M 30S", however long the test
    // takes.
    UtcClock::Fix(1'000'000'000);
    int64_t boxAt = 1'000'000'000 + 90'000;
    // Holds boxAt by reference, so changing the variable below moves the box's time without
    // another Setup.
    p->boxUpdateTime = [&](const std::string&) { return boxAt; };
    StartService();
    p->Setup("DesertHighway");
    Frame();
    EXPECT_EQ(p->textTimer->text, "1M 30S");
    // Past the box's time the text keeps its last value; a map without a box counts nothing.
    boxAt = 1'000'000'000 - 5000;
    Frame();
    EXPECT_EQ(p->textTimer->text, "1M 30S");
    // The lambda ignores the name and still returns a time in the past, which alone would keep "1M
    // 30S". The zero text must therefore come from the popup's own check of the name.
    p->teeName = "EasyWarmUp";
    Frame();
    EXPECT_EQ(p->textTimer->text, "0M 0S");

    calls.advertStarts = true;
    p->OnTryAgainButtonClick();
    p->OnTryAgainButtonClick();
    p->OnExitButtonClick();
    EXPECT_TRUE(loading->GetGameObject()->ActiveSelf());
    ASSERT_TRUE(calls.video);
    // Even an unwatched video leads to the restart. The second try and the exit pressed before it
    // leave no trace in the log.
    calls.video(false);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"volume 0", "advert", "volume 1", "restart"}));
    EXPECT_FALSE(loading->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(p->IsDisplayed());

    calls.log.clear();
    // Setup makes the buttons live again; this time the exit comes first and blocks the try.
    p->Setup("DesertHighway");
    p->OnExitButtonClick();
    p->OnTryAgainButtonClick();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"main"}));
    UtcClock::Release();
}

}  // namespace

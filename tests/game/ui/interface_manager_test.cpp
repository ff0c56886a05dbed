/*
 * Drives the interface service through its stored record, drag threshold, lookups by id or type,
 * and the showing and hiding of screens, overlays and popups. A typical test builds a group with
 * MakeGroup, adds its screens and popups, and only then calls StartService, because that is when
 * they are initialised and the default screen is shown. After that, calls go through im, and
 * results are read from displayed names, the objects' active flags and captured log lines. Frame
 * and Frames advance the simulated time, a sixtieth of a second each, that slides, popup
 * animations and timers run on.
 */
#include "tests/game/ui/UiFixture.h"

#include "engine/tween/Tween.h"

using namespace uifix;

class InterfaceManagerTest : public GroupFixture {};

TEST_F(InterfaceManagerTest, FirstSetupWritesTheEmptyRecordAndShowsTheDefaultScreen) {
    MakeGroup();
    UIBase* home = AddScreen("home");
    StartService();
    // The rule type is stored as a number, so the enum's values are part of the file format: the
    // next test reads 2 as AddOn and writes LongHit as 1.
    EXPECT_EQ(Json(dataDir + "/InterfaceData.bytes"), R"({"selectedTeeName":"","selectedRuleType":0})");
    EXPECT_EQ(im->DisplayedScreenName(), "home");
    EXPECT_TRUE(home->IsDisplayed());
    EXPECT_TRUE(home->GetGameObject()->ActiveSelf());
    EXPECT_EQ(im->GetScreenGroup(), group);
}

TEST_F(InterfaceManagerTest, StoredChoiceIsReadBackAndWrittenAtTheNextSetup) {
    File::WriteAllText(dataDir + "/InterfaceData.bytes", R"({"selectedTeeName":"Tee_07","selectedRuleType":2})");
    MakeGroup();
    AddScreen("home");
    StartService();
    EXPECT_EQ(im->Data().selectedTeeName, "Tee_07");
    EXPECT_EQ(im->Data().selectedRuleType, ERuleType::AddOn);
    im->SetSelectedMapData("Tee_01", ERuleType::LongHit);
    EXPECT_EQ(Json(im->FilePath()), R"({"selectedTeeName":"Tee_07","selectedRuleType":2})");  // memory only
    // A repeated Setup has to write the record held in memory, not read the file again, or the
    // stored Tee_07 would replace the new choice of Tee_01.
    im->Setup();
    EXPECT_EQ(Json(im->FilePath()), R"({"selectedTeeName":"Tee_01","selectedRuleType":1})");
}

TEST_F(InterfaceManagerTest, UnreadableFileGivesAnEmptyRecordWithALogLine) {
    // The cases fail at different depths: text that does not parse, valid JSON whose root is an
    // array, and an object whose fields have the wrong types. A wrong type must fall back to the
    // field's default instead of throwing.
    const std::vector<std::string> bad = {"not json", "[1,2]", R"({"selectedTeeName":5,"selectedRuleType":"x"})", ""};
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        File::WriteAllText(dataDir + "/InterfaceData.bytes", text);
        auto d = InterfaceManager::InterfaceData::FromJson(text);
        EXPECT_EQ(d.selectedTeeName, "");
        EXPECT_EQ(d.selectedRuleType, ERuleType::None);
    }
    // Capturing starts after the loop, so the line found can only come from the broken object
    // parsed next.
    LogCapture log;
    auto d = InterfaceManager::InterfaceData::FromJson("{oops");
    EXPECT_TRUE(log.Contains("InterfaceData.bytes"));
}

TEST_F(InterfaceManagerTest, DragThresholdComesFromTheDpi) {
    struct Case { float dpi, cm; int pixels; };
    // The threshold is cm * dpi / 2.54 with the fraction cut off, not rounded: 0.5 * 320 / 2.54 is
    // 62.99 and gives 62, and 0.5 * 96 / 2.54 is 18.9 and gives 18.
    for (Case c : {Case{320, 0.5f, 62}, Case{440, 0.5f, 86}, Case{160, 1.0f, 62}, Case{96, 0.5f, 18}}) {
        SCOPED_TRACE(c.dpi);
        Engine e;
        const std::string dir = FreshDataDir("dpi");
        Screen::SetDpi(c.dpi);
        auto* es = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject::Create("Group")->AddComponent<ScreenGroup>();
        auto* service = GameObject::Create("IM")->AddComponent<InterfaceManager>();
        // Setup is called by hand below without a frame in between, so the dpi and this field must
        // both be set before it.
        service->dragThresholdCM = c.cm;
        LogCapture log;
        service->Setup();
        EXPECT_EQ(es->pixelDragThreshold, c.pixels);
        EXPECT_TRUE(log.Contains("InterfaceManager pixelDragThreshold " + std::to_string(c.pixels)));
        std::filesystem::remove_all(dir);
    }
}

TEST_F(InterfaceManagerTest, LookupsLogTheirExactMisses) {
    MakeGroup();
    AddScreen("home");
    UIPopup* first = AddPopup("twin");
    AddPopup("twin");
    StartService();
    struct Case {
        std::function<void()> call;
        std::string line;
    };
    // The texts are matched as they stand. The "home" and "twin" cases name objects that exist but
    // lack the component asked for, which must be told apart from an unknown id.
    const std::vector<Case> cases = {
        {[&] { EXPECT_EQ(im->Show("nope"), nullptr); }, "[InterfaceManager] Find not 'nope' UI class"},
        {[&] { EXPECT_EQ(im->GetPopup("nope"), nullptr); }, "[InterfaceManager] Find not 'nope' Popup class"},
        {[&] { EXPECT_EQ(im->GetUIComponent<OtherComponent>("home"), nullptr); }, "[InterfaceManager] Find not 'home' UI component"},
        {[&] { EXPECT_EQ(im->GetUIComponent<OtherComponent>(), nullptr); }, "[InterfaceManager] Find not T UI Component"},
        {[&] { EXPECT_EQ(im->GetPopupComponent<ErrorPopup>("twin"), nullptr); }, "[InterfaceManager] Find not 'twin' Popup component"},
        {[&] { EXPECT_EQ(im->GetPopupComponent<ErrorPopup>(), nullptr); }, "[InterfaceManager] Find not T Componenet"},
    };
    for (const auto& c : cases) {
        // A new capture for each case makes the count of one belong to that call alone.
        LogCapture log;
        c.call();
        EXPECT_EQ(log.Count(c.line), 1u) << c.line;
    }
    EXPECT_EQ(im->GetPopup("twin"), first);  // the first of two with one id wins
    EXPECT_EQ(im->GetUIComponent<EnableCounter>("home"), group->arrScreen[0]->GetComponent<EnableCounter>());
    EXPECT_EQ(im->DisplayedScreenName(), "home");  // a missed show changes nothing
}

TEST_F(InterfaceManagerTest, WithoutAGroupEveryCallLogsTheNullGroupLine) {
    GameObject* go = GameObject::Create("IM");
    im = go->AddComponent<InterfaceManager>();
    // Capturing opens before the first frame because the default show logs its line there, and
    // that line is part of the count below.
    LogCapture log;
    Frame();  // its first frame: Setup finds no group, then Show of the default id
    EXPECT_EQ(im->GetScreenGroup(), nullptr);
    EXPECT_EQ(im->Show("home"), nullptr);
    im->Hide("home");
    EXPECT_EQ(im->ShowPopup("p", true), nullptr);
    im->HidePopup("p", true);
    EXPECT_EQ(im->GetPopup("p"), nullptr);
    EXPECT_EQ(im->ShowOverlay("x", false), nullptr);
    EXPECT_EQ(im->GetUIComponent<UIBase>("x"), nullptr);
    EXPECT_EQ(log.Count("Null reference Screen Group class"), 6u);  // five calls and the default show
}

TEST_F(InterfaceManagerTest, ShowHidesThePreviousScreenAndRefreshesTheSameOne) {
    MakeGroup();
    UIBase* home = AddScreen("home");
    UIBase* bag = AddScreen("bag");
    StartService();
    auto* counter = home->GetComponent<EnableCounter>();
    // Taken after StartService, since showing the default screen has already run the enable
    // handler.
    const int before = counter->enables;
    im->Show("home");
    EXPECT_EQ(counter->enables, before + 1);  // hidden and shown again
    im->Show("bag");
    EXPECT_FALSE(home->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(home->IsDisplayed());
    EXPECT_TRUE(bag->IsDisplayed());
    // A plain Show leaves the previous name empty; the overlay test below shows that ShowOverlay
    // records it.
    EXPECT_EQ(im->PrevDisplayedScreenName(), "");
}

TEST_F(InterfaceManagerTest, OverlayLeavesTheScreenBelowAndAHideKeepsTheName) {
    MakeGroup();
    UIBase* home = AddScreen("home");
    UIBase* match = AddScreen("match");
    UIBase* shop = AddScreen("shop");
    StartService();
    // With true as the second argument the screen below stays active, yet the displayed name still
    // moves on to "match". The service then no longer tracks "home", which is why the later Show
    // of "shop" does not turn it off.
    im->Show("match", true);
    EXPECT_TRUE(home->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(match->GetGameObject()->ActiveSelf());
    im->Hide("match");
    EXPECT_EQ(im->DisplayedScreenName(), "match");
    EXPECT_TRUE(home->GetGameObject()->ActiveSelf());
    im->Show("shop");  // hides the already hidden "match", not "home"
    EXPECT_TRUE(shop->IsDisplayed());
    EXPECT_TRUE(home->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(match->GetGameObject()->ActiveSelf());
}

TEST_F(InterfaceManagerTest, ShowOverlayWithAnimationSlidesAndThenDisablesTheOldScreen) {
    MakeGroup();
    UIBase* home = AddScreen("home");
    UIBase* match = AddScreen("match");
    StartService();
    // Starts 1080 to the right and slides to 0, while the old screen ends at -1080.
    match->GetComponent<RectTransform>()->anchoredPosition.x = 1080;
    EXPECT_EQ(im->ShowOverlay("home", true), nullptr);  // already the displayed one
    EXPECT_EQ(im->ShowOverlay("match", true), match);
    EXPECT_EQ(im->PrevDisplayedScreenName(), "home");
    EXPECT_TRUE(home->IsDisplayed());
    // 17 frames are 0.28 s and the 19 reached below are 0.32 s, so the slide ends at about 0.3 s.
    // Until then the old screen must stay active, or it would vanish instead of sliding out.
    Frames(17);
    EXPECT_TRUE(home->GetGameObject()->ActiveSelf());
    Frames(2);
    EXPECT_FLOAT_EQ(match->GetComponent<RectTransform>()->anchoredPosition.x, 0);
    EXPECT_FLOAT_EQ(home->GetComponent<RectTransform>()->anchoredPosition.x, -1080);
    EXPECT_FALSE(home->GetGameObject()->ActiveSelf());
}

TEST_F(InterfaceManagerTest, PopupsByIdAndTimedPopups) {
    MakeGroup();
    AddScreen("home");
    UIPopup* timeOut = AddPopup("timeOut", UIPopup::EAnimType::Scale);
    StartService();
    timeOut->GetTransform()->SetLocalScale({0, 0, 0});
    // The last two arguments choose animation separately for opening and closing: here the popup
    // grows from scale 0 to 1 but closes at once.
    im->ShowAndHidePopup("timeOut", 2, true, false);
    EXPECT_TRUE(timeOut->IsDisplayed());
    Frames(30);
    EXPECT_EQ(timeOut->GetTransform()->LocalScale(), Vector3(1, 1, 1));  // opened with its animation
    EXPECT_EQ(im->ShowPopup("timeOut", true), timeOut);  // a second show is ignored but returned
    // The ignored second show neither cancels nor restarts the timer: 30 + 95 frames are 2.08 s,
    // just past the 2 s counted from the first show.
    Frames(95);
    EXPECT_FALSE(timeOut->IsDisplayed());
    EXPECT_FALSE(timeOut->GetGameObject()->ActiveSelf());
    EXPECT_EQ(timeOut->GetTransform()->LocalScale(), Vector3(0, 0, 0));  // closed without animation

    // Hidden by hand and timed again: the first timer does not cut the second one short.
    im->ShowAndHidePopup("timeOut", 2, false, false);
    Frames(60);
    im->HidePopup("timeOut", false);
    im->ShowAndHidePopup("timeOut", 2, false, false);
    // 60 + 70 frames are 2.17 s after the first timed show, when its timer would have fired, but
    // only 1.17 s into the second. The popup must still be open here and close within the next 60
    // frames.
    Frames(70);
    EXPECT_TRUE(timeOut->IsDisplayed());
    Frames(60);
    EXPECT_FALSE(timeOut->IsDisplayed());
}

TEST_F(InterfaceManagerTest, GroupAlphaAndMainGroupSwitching) {
    MakeGroup(true);
    auto* layer = canvas->AddComponent<CanvasGroup>();
    group->canvasGroups.emplace_back(layer);
    AddScreen("home");
    StartService();
    EXPECT_FALSE(im->IsNotMainScreen());
    im->SetGroupAlpha(0);
    EXPECT_FLOAT_EQ(layer->alpha, 0);
    GameObject* courseGo = GameObject::Create("CourseGroup");
    auto* course = courseGo->AddComponent<ScreenGroup>();
    im->SetScreenGroup(course);
    EXPECT_TRUE(im->IsNotMainScreen());
    // Acts on the main group's canvas even though the course's group is the current one. With it
    // off, the Setup below finds a single active group and cannot pick the main one.
    im->SetActiveMainSceneGroup(false);
    EXPECT_FALSE(canvas->ActiveSelf());
    im->Setup();  // the only active group now is the course's
    EXPECT_EQ(im->GetScreenGroup(), course);
    im->SetActiveMainSceneGroup(true);
    im->SetMainScreenGroup();
    EXPECT_EQ(im->GetScreenGroup(), group);
}

TEST_F(InterfaceManagerTest, ScreensAndPopupsAreInitialisedOnceInterleaved) {
    MakeGroup();
    std::vector<std::string> order;
    struct S : UIBase {
        std::vector<std::string>* order;
        void Initialize() override {
            UIBase::Initialize();
            order->push_back("s:" + id);
        }
    };
    struct P : UIPopup {
        std::vector<std::string>* order;
        void Initialize() override {
            UIPopup::Initialize();
            order->push_back("p:" + id);
        }
    };
    // The pointer is set only after the component has been added, so this relies on Initialize not
    // running before StartService.
    for (const char* id : {"a", "b", "c"}) AddScreen<S>(id)->order = &order;
    AddPopup<P>("x")->order = &order;
    group->arrScreen.insert(group->arrScreen.begin() + 1, Ref<UIBase>());  // an empty slot is skipped
    StartService("a");
    // Initialisation walks both lists by index, the screen before the popup: index 0 gives a and
    // x, index 1 is the empty slot, then b and c follow with no popups left.
    EXPECT_EQ(order, (std::vector<std::string>{"s:a", "p:x", "s:b", "s:c"}));
    Frames(3);
    EXPECT_EQ(order.size(), 4u);
}

TEST_F(InterfaceManagerTest, ScreenSetupRerunsEnableHandlersWithoutChangingActivation) {
    MakeGroup();
    UIBase* home = AddScreen("home");
    GameObject* child = GameObject::Create("Child", home->GetTransform());
    auto* childCounter = child->AddComponent<EnableCounter>();
    GameObject* hidden = GameObject::Create("Hidden", home->GetTransform());
    auto* hiddenCounter = hidden->AddComponent<EnableCounter>();
    hidden->SetActive(false);
    StartService();
    auto* own = home->GetComponent<EnableCounter>();
    const int ownBefore = own->enables, childBefore = childCounter->enables;
    // Setup must rerun the handlers of the screen and its active child exactly once, but must not
    // wake the child that was switched off, whose count stays at 0.
    home->Setup();
    EXPECT_EQ(own->enables, ownBefore + 1);
    EXPECT_EQ(childCounter->enables, childBefore + 1);
    EXPECT_EQ(hiddenCounter->enables, 0);
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_TRUE(home->GetGameObject()->ActiveSelf());
}

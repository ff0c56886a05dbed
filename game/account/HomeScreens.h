#pragma once
// The main scene's account screens: the home screen with its map cards, the side menus (the top
// bar with balances and the own profile card, the bottom tab bar that slides and swipes between
// the four screens), and the options, profile and friend-match popups. They hold no account
// state: everything they show is read from the player store when they draw.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "game/account/OfferwallManager.h"
#include "game/account/PlayerData.h"
#include "game/ui/AdMoviePopup.h"
#include "game/ui/StockPopups.h"
#include "game/ui/UIBase.h"

namespace golf {

class UIHome;

// Subscriptions to the store's events that end with their owner. The store may go first (the
// engine destroys objects in its own order): then its events are gone and nothing is removed.
class StoreListener {
public:
    ~StoreListener() { Clear(); }
    void Listen(PlayerData& store, engine::Event<>& e, std::function<void()> fn) {
        subs_.push_back({engine::Ref<PlayerData>(&store), true, &e, e.Add(std::move(fn))});
    }
    // An event of the store there is now.
    void Listen(engine::Event<>& e, std::function<void()> fn) {
        PlayerData* store = PlayerData::Existing();
        subs_.push_back({engine::Ref<PlayerData>(store), store != nullptr, &e, e.Add(std::move(fn))});
    }
    void Clear();

private:
    struct Subscription {
        engine::Ref<PlayerData> store;
        bool ofStore;  // removed only while that store lives
        engine::Event<>* event;
        engine::Event<>::Id id;
    };
    std::vector<Subscription> subs_;
};

// One map card: a row of the store's single or match map table.
class MapUIView : public engine::Component {
public:
    int mapUIIndex = 0;
    std::string mapName;
    std::shared_ptr<engine::Sprite> mapRankSprite;
    engine::Ref<engine::Image> ribbonImage, mapNameImage;
    engine::Ref<UIHome> uIHome;
    engine::Ref<engine::Text> textCourse;
    std::string CourseFormat = "{0} ~ {1} yds";
    engine::Ref<engine::Text> textReward, textEntryfee, textEntryrestrictionspoint;
    std::string EntryrestrictionspointFormat = "{0} +";
    engine::Ref<engine::GameObject> objectEntryfee, objectLock;
    std::vector<engine::Ref<engine::Text>> lockAlphaTexts;
    std::vector<engine::Ref<engine::Image>> lockAlphaImages;
    std::vector<engine::Ref<engine::Text>> lockColorTexts;
    engine::Color lockColorEnable = engine::Color(0, 0, 0, 0), lockColorDisable = engine::Color(0, 0, 0, 0);
    engine::Ref<engine::Text> textTimer;
    std::string TimerFormat = "{0}H:{1:D2}M";
    MapSpriteData spriteData;
    EGameType eCurGameType = EGameType::None;
    bool isLock = true;
    PlayerData::MapUIData mapUIData;

    void UpdateMapUI(EGameType gameType);
    void SetLock();
    const MapSpriteData& SpriteData() const { return spriteData; }
    void OnClick();
    void Update() override;
};

// What an advert box holds, added up over its catalog items: coin and jewel bundles add their
// amounts; ball bundles give the picture of their first ball and their size.
struct AdMovieReward {
    int coin = 0, jewelry = 0;
    std::shared_ptr<engine::Sprite> ball;
    int ballCount = 0;
    int ballEntries = 0;  // more than one: one ball of several at random
};
AdMovieReward SumAdMovieReward(const PlayerData& store, const std::vector<std::string>& itemIds);
// The catalog items that the advert box `number` of a cycle (1 to 4) can grant, in key order.
std::vector<std::string> AdMovieBoxItems(const PlayerData& store, int number);

class UIHome : public UIBase {
public:
    engine::Ref<UIPopup> matchRewardPopup, remainingPopup, waittingPopup;
    engine::Ref<ErrorPopup> messagePopup;
    // The offer, the reward just granted, the offer again; and the notice that no video can start.
    engine::Ref<AdMoviePopup> adMoviePopup01, adMoviePopup02, adMoviePopup03;
    engine::Ref<CommonErrorPopup> adMoviePopup04;
    // The pro and champion match menus: the list chooses its menu and reloads (the list lives with
    // the shop's widgets and binds itself here); the panel that holds it.
    std::function<void(int viewType)> menuScroller;
    engine::Ref<engine::GameObject> menuPanel;
    engine::Ref<engine::Toggle> toggleLongHit, toggleAddUp;
    engine::Ref<engine::GameObject> objectSingleMapUI, objectMapUI;
    std::vector<engine::Ref<MapUIView>> singleUIViews, mapUIViews;
    engine::Ref<engine::ScrollRect> mapUIScroller;
    // The animator whose hide clip ends by showing the matchmaking screen ("OnAnimEvent"), and the
    // animators that hide and show the home panels through "IsHide".
    engine::Ref<engine::Animator> mapScrollAnimNotify;
    std::vector<engine::Ref<engine::Animator>> animList;
    engine::Ref<engine::GameObject> optionPopup;
    std::vector<engine::Ref<engine::Text>> rewardBoxTexts;      // one per reward-box slot
    engine::Ref<engine::Text> textRewardPoint, textFreeBox, textVideoBox;
    engine::Ref<engine::GameObject> objectVideoAddTimer;
    engine::Ref<engine::Text> textVideoAddHour, textVideoAddMin;
    // True while no game start waits for the matchmaking screen.
    bool isMathced = true;
    float elapseVideoAddTime = 0, tickVideoAddTime = 1;
    int CountTest = 1;

    void Initialize() override;
    void OnEnable() override;
    void Update() override;
    void OnSingleMapUIUpdate();
    void OnMapUIUpdate();
    void OnUpdateMapLock();
    void OnUpdateMapScroll() {
        OnMapUIUpdate();
        OnSingleMapUIUpdate();
    }
    void SetActiveMapUI();
    void SetActiveSingleMapUI();
    void SetHideChildeScreen();
    void SetupMapScroll();
    void On1vs1(int selectedIndex);
    void OnSingle(int selectedIndex);
    void OnOptionButtonClick();
    // Shows the matchmaking screen over home once per game start.
    void ShowMatchScreen();
    // The home panels slide back in.
    void OnPlayShowAnim();
    void OnProButtonClick() { ShowMenu(0); }
    void OnChampionButtonClick() { ShowMenu(1); }
    void OnMacthRewardButtonClick();
    void UpdateRewardBox();
    void UpdateRewardPointBox();
    // The video box.
    void LoadVideo();
    void UpdateVideoAddTimer();
    void VideoAdd() { VideoAdd(adMoviePopup01.Get()); }
    void VideoAdd(AdMoviePopup* adMoviePopup);
    void OnCompleteVideoAddPopup();
    void OnCancelVideoAddPopup();
    void OnCompleteVideoAdd(bool result);
    void OnCompleteVideoAdd(const std::string& error, const std::vector<std::string>* listItem);
    void OnNextVideoAddRewardPopup() { VideoAdd(adMoviePopup03.Get()); }
    // Claims of timed boxes without a game, for trying the boxes out.
    void T1();
    void T2();
    void T3();
    void T4();
    const MapSpriteData* GetMapSpriteData(const std::string& teeName) const;
    ERuleType SelectedRule() const;

private:
    void ShowMenu(int viewType);
    void SetHide(bool hide);
    // The scene's waiting popup and no-video notice, by their ids when not bound.
    UIPopup* Waiting();
    CommonErrorPopup* NoVideoPopup();
    // Claims the timed box `box` ("MovingBalloonBox", ..., "TutorialBox") and logs the reply.
    void TestClaim(const std::string& name, const std::string& box, int count);
    StoreListener listener_;
};

// The top bar: jewels and coins (both open the shop), the settings button, the own profile card.
class UISideMenuTop : public UIBase {
public:
    engine::Ref<engine::Text> JewelryText, CoinText, scoreText, nameText;
    engine::Ref<engine::Image> imagePlayerProfile, imageRank, imagePictureFrame;
    engine::Ref<UIPopup> settingPopup;
    engine::Ref<class ProfilePopup> profilePopup;
    engine::Ref<class UISideMenuBottom> uISideMenuBottom;

    void OnEnable() override;
    void Start() override;
    void UpdateJewelry();
    void UpdateCoin();
    void SetProfileInfo();
    void UpdateRank();
    void UpdatePictureFrame();
    void OnSettingButtonClick();
    void OnProfileClick();
    void OnShopClick();

private:
    StoreListener listener_;
};

// The bottom tab bar: tabs slide screens in, a horizontal swipe drags them.
class UISideMenuBottom : public UIBase {
public:
    static constexpr float switchingPosition = 425.0f;
    static constexpr float swipeDistance = 30.0f;
    float screenTransitionSpeed = 0.3f;
    std::vector<engine::Ref<engine::Image>> imageButtons;  // by tab number 1..4 (0 unused)
    // By tab number as well: the chosen tab's animator plays "03_Home" from its start, the others
    // are switched off.
    std::vector<engine::Ref<engine::Animator>> buttonAnims;
    std::vector<engine::Ref<UIBase>> screens;              // bag, home, shop, leaderboard
    std::vector<engine::Ref<engine::ScrollRect>> listScrollRect;
    engine::Ref<engine::GameObject> objectBadgeGroup;
    // The badge's number: how many new items wait in the bag ("99+" above 99).
    engine::Ref<engine::Text> textBadgeCount;
    // The parent of the shop's popups: closed whenever the shop tab is pressed.
    engine::Ref<engine::GameObject> objectShopPopups;
    // The shop's advert placement ("Shop-" and the version key), made by Setup.
    OfferwallManager::AdvertisementInfo shopAdvertisementInfo;
    int displayedIndex = 1;
    bool isSwipe = false;

    // A press moved this far sideways is a swipe.
    static bool PastDeadZone(float pointerX, float startX) { return std::abs(pointerX - startX) >= swipeDistance; }
    // On release: whether the screens switch (a quick flick, or dragged past the threshold).
    static bool ShouldSwitch(float heldSeconds, float screenX, float prevInputDist) {
        if (heldSeconds < 0.15f) return screenX < -switchingPosition || screenX > switchingPosition || prevInputDist > 20;
        return screenX > switchingPosition || screenX < -switchingPosition;
    }

    void Setup() override;
    void Start() override;
    void Update() override;
    void ShowButton(int index, bool isShowScreen);
    void ShowScreen(int index);
    void OnHomeButtonClick();
    void OnBagButtonClick() { ShowButton(1, true); }
    void OnShopButtonClick();
    void OnLeaderboardButtonClick() { ShowButton(4, true); }
    void UpdateBadge();
    // The badge's text for `count` new items.
    static std::string BadgeCountText(int count);

private:
    float Width(int index) const;
    float X(int index) const;
    void SetX(int index, float x);
    void MoveTo(int index, float x);
    void OnSwitchingScreen(float x);
    void OnReturnToScreenPosition(float x);
    void ParkOthers();
    void OnMouseSwipe();
    bool IsSwipe(engine::Vector2 pos) const;

    float startScreenPosX_ = 0, startPosX_ = 0, inputPosX_ = 0, prevInputDist_ = 0;
    double swipeTime_ = 0;
    bool pressed_ = false;
    float sideScreenWidthList_[2] = {0, 0};
    StoreListener listener_;
};

class OptionPopup : public UIPopup {
public:
    engine::Ref<engine::Text> soundText, vibrationText;
    engine::Ref<engine::GameObject> linkButtons;  // shown for guests only
    engine::Ref<engine::GameObject> optionObj;    // the panel, punched when the popup opens

    void Initialize() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloseButtonClick() { Hide(false); }
    void OnSoundToggleClick();
    void OnVibrationClick();
    void OnSocialButtonClick();
    void OnPlatformButtonClick();
    void OnTutorialButtonClick();

private:
    void Redraw();
    bool wasDisplayed_ = false;
};

class ProfilePopup : public UIPopup {
public:
    // The card panel (it punches when drawn and shrinks away when closed for missing data), and
    // the card's contents, hidden while another player's data loads.
    engine::Ref<engine::GameObject> profileObj, LoadingCircleObj;
    engine::Ref<engine::GameObject> contextObj, confirmButtonObj, matchOnButtonObj, matchOffButtonObj;
    engine::Ref<engine::Image> imagePictureFrame, imagePicture, imageRank, imageDriver;
    engine::Ref<engine::Text> textName, textScore, textTotalGames, textGameWon, textWinPercent, textWinStreak,
        textLongHit, textAddOn, textDriverName, textDriverRank, textDriverUpgradeLevel;
    std::string selectedBackendId;

    void OnDraw(const PlayerInfo* info, const std::string& driverId);
    void SetOtherPlayerProfile(const PlayerInfo* info, const std::string& backendId, const std::string& driverId,
                               const std::string& driverUpgradeLevel, const std::string& state);
    // The first half of another player's card: shown with its spinner, contents hidden, in the
    // frame of its place on the leaderboard (1 for the first).
    void SetActive(int leaderboardPosition);
    void OnMatchButtonClick();
    void OnCloseButtonClick() { Hide(false); }
    void SetDisable() { Hide(false); }
    void OnDisable() override { selectedBackendId.clear(); }
    // The card shrinks to nothing in 0.1 s, then the popup closes.
    void PlayCloseAnimation();

private:
    void DrawInfo(const PlayerInfo& info, const std::string& driverId, const std::string& upgradeLevel);
    void Open();
    engine::Routine CloseAfter(float seconds);
    engine::RoutineHandle closing_;
};

// The banner that slides in when a friend invites the player to a match.
class FriendMatchPopup : public UIPopup {
public:
    float originPosY = 0;
    void Initialize() override;
    void Show(bool isPlayAnim, const std::string& message) override;
    using UIPopup::Show;
    void UpdateAnimation(bool isShow);
    void OnYesButtonClick();
    void OnNoButtonClick() { UpdateAnimation(false); }
    bool Shown() const { return shown_; }

private:
    engine::Routine Slide(float target);
    engine::RoutineHandle slide_;
    bool shown_ = false;
};

// A line of account facts on a side screen until that screen's own content is built.
class SideScreenSummary : public engine::Component {
public:
    enum class Kind { Bag, Shop, Leaderboard };
    Kind kind = Kind::Bag;
    engine::Ref<engine::Text> text;
    void OnEnable() override { Redraw(); }
    void Start() override;
    void Redraw();

private:
    StoreListener listener_;
};

// The placeholder advert screen: visible while a stand-in advert network shows a video.
class AdvertScreen : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> countdown;
    void LateUpdate() override;
};

}  // namespace golf

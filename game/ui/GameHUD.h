#pragma once
// The in-game HUD (UI id "gameInfo"): two player panels with the turn timer, the two distance
// figures and the row of shot pips, and the banner of the driver of the player whose turn it is;
// it carries the wind indicator. UIAvatar (UI id "avatar") is the caddie picture of the player
// whose turn it is and supplies the avatar's turn-time bonus.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "game/core/GameTypes.h"
#include "game/ui/UIBase.h"
#include "game/ui/UIWind.h"

namespace golf {

class UIAvatar : public UIBase {
public:
    // The tutorial's caddie.
    static constexpr const char* kTutorialAvatar = "BRIAN";
    // A new turn first slides the picture back out, waits, then slides the turn's avatar in;
    // the tutorial's own showing and hiding slide in the show's time.
    static constexpr float kSlideBackTime = 0.2f;
    static constexpr float kShowWait = 0.6f;
    static constexpr float kSlideTime = 0.3f;
    // A shot's reaction gives way to the resting picture this long after it.
    static constexpr float kReactionTime = 3.0f;

    struct AvatarInfo {
        std::string name;
        std::vector<std::shared_ptr<engine::Sprite>> sprites;  // 0 resting, 1 and 2 reactions
    };
    // What the avatar panel reads of the catalog, the player's equipment and the game.
    struct Links {
        // An avatar item's display name and its turn-time bonus ("TIME"); nothing when the
        // catalog has no such item.
        std::function<std::optional<std::pair<std::string, float>>(const std::string& itemId)> avatarOf;
        // The display name of this player's own avatar ("" without one).
        std::function<std::string()> ownAvatarName;
        // The kind of game being played (None when unknown): the tutorial always shows its caddie,
        // single play keeps the picture where it is between turns.
        std::function<EGameType()> gameType;
    };
    Links links;
    engine::Ref<engine::Image> avatarImage;
    std::vector<AvatarInfo> infos;
    int myAvatarIndex = -1, otherAvatarIndex = -1, currentAvatarIndex = -1;
    // The picture's anchored x as laid out (out of sight), and where it slides to when shown.
    float originImagePositionX = 0, toImagePositionX = 0;
    float myTimeBonus = 0, otherTimeBonus = 0;

    void Initialize() override;
    int GetAvatarIndex(const std::string& avatarName) const;
    // The opponent's avatar item arrived with its equipment; an empty id changes nothing.
    void SetOtherAvatar(const std::string& id);
    const std::string& OtherAvatarID() const { return otherAvatarId_; }
    void SetCurrentAvatar(bool isMyTurn);
    void OnUpdate(EBallFlightType type, bool bPerfect);
    void SetDefault();
    // The tutorial's own slides: in to -|origin|, out to +|origin| (the picture stays shown).
    void Show();
    void Hide();
    float GetTimeBonus(float initTime, bool bMyTurn) const { return initTime + (bMyTurn ? myTimeBonus : otherTimeBonus); }
    // The picture's anchored x now.
    float ImagePositionX() const;
    // A turn's show is waiting or the picture is sliding.
    bool Moving() const;

private:
    engine::Routine WaitForDefault(uint64_t generation);
    engine::Routine WaitForShow();
    EGameType GameType() const { return links.gameType ? links.gameType() : EGameType::None; }
    engine::RectTransform* ImageRect() const;
    void SlideTo(float x, float duration);
    uint64_t generation_ = 0;
    engine::RoutineHandle waitForShow_;
    std::string otherAvatarId_;
};

class GameHUD : public UIBase {
public:
    enum class ECountColor { Gray = 0, Red = 1, Yellow = 2, Green = 3 };
    struct ProfileAttribute {
        engine::Ref<engine::GameObject> profileFrame;
        engine::Ref<engine::Image> pictureFrame, pictureImage;  // the player's grade frame and picture
        engine::Ref<engine::Text> textDistance1, textDistanceValue1, textDistance2, textDistanceValue2;
        engine::Ref<engine::Image> timerImage;
        engine::Ref<engine::Text> timerText;
        std::vector<engine::Ref<engine::Image>> ballCountImages;
        void SetActiveTimer();
        void SetDisableTimer();
    };
    // The banner data of a driver.
    struct UsedDriverInfo {
        std::string displayName, gradeName, upgradeLevel;
        engine::Color gradeColor = engine::Color::white();
        std::shared_ptr<engine::Sprite> imageSprite;
    };
    // What the banner reads of the catalog and the player's equipment.
    struct Links {
        // This player's driver: its catalog id and its upgrade level as text.
        std::function<std::pair<std::string, std::string>()> ownDriver;
        // Fills the catalog's part of a driver's banner (name, grade, picture); false when the
        // catalog has no such item.
        std::function<bool(const std::string& driverId, UsedDriverInfo& info)> describeDriver;
    };
    Links links;
    // The labels of a rule: LongHit "DIST"/"BEST", any other "BEST"/"TOTAL".
    static std::pair<const char*, const char*> Labels(ERuleType rule);
    // Whole seconds the timer shows for a remaining time (halves to the even second).
    static int ShownSecond(float remaining) { return static_cast<int>(std::nearbyint(std::max(0.0f, remaining))); }

    std::array<ProfileAttribute, 2> profileList;
    std::array<std::shared_ptr<engine::Sprite>, 4> countColorImage;
    std::array<engine::Color, 4> countColors{engine::Color::FromBytes(150, 150, 150), engine::Color::FromBytes(230, 60, 50),
                                             engine::Color::FromBytes(250, 210, 40), engine::Color::FromBytes(70, 200, 80)};
    int warningTime = 10;
    engine::Ref<UIAvatar> avatarComp;
    ERuleType ruleType = ERuleType::None;  // the game's rule (labels)
    bool isTestPlay = true;                // test play turns last 60 s
    float mapRoundTime = 60;               // the map's turn time otherwise
    // The driver banner; its animator (optional) shows and hides it by "isShow".
    engine::Ref<engine::Image> imageDriver;
    engine::Ref<engine::Text> textDriverUpgradeLevel, textDriverGrade, textDriverDisplayName;
    engine::Ref<engine::Animator> animDriverUI;
    std::optional<UsedDriverInfo> myUsedDriverInfo, yourUsedDriverInfo;

    int drawIndex = 0;
    float initMaxTime = 60;
    int ballCount = 0;
    engine::Color originTimerColor = engine::Color::white();
    int prevSec = -1;
    bool isChangedTimerColor = false;

    UIWind* WindComp() const { return windComp_.Get(); }
    UIAvatar* Avatar() const { return avatarComp.Get(); }
    float MaxTurnTime() const { return maxTurnTime_; }
    void SetMaxTurnTime(float t) { maxTurnTime_ = t; }

    void Initialize() override;
    void SetRuleLabels(ERuleType rule);
    void Reset();
    // `ownSeats`: for each connected seat, whether this machine has authority over it.
    void SetupProfileUI(const std::vector<bool>& ownSeats);
    // Shows the picture of a seat's player on its panel: this machine's own player or the
    // opponent (set by the scene, which reads the profiles).
    std::function<void(GameHUD& hud, int panel, bool own)> showProfilePicture;
    // A panel's picture and frame; a null frame keeps the one shown.
    void SetProfilePicture(int panel, const std::shared_ptr<engine::Sprite>& picture,
                           const std::shared_ptr<engine::Sprite>& frame);
    float SetCurrentTurnProfile(bool isAuthority);
    void OnUpdateTimer(float currentTime);
    void HideTimer();
    void OnUpdateDistanceUI(int distValue1, int distValue2);
    void OnUpdateDistanceUI(int profileIndex, const std::string& v1, const std::string& v2);
    void DrawBallCount(const std::vector<bool>& isFields, bool bNext);
    void DrawBallCount(const std::vector<bool>& isFields, int index);
    void DrawBallCount(bool bField, int currentCount, bool bNext);
    void DrawBallCount(bool isField);
    void DrawBallCountIndex(int profileIndex, int arrayIndex, bool isSucces);
    void DrawInitBallCount(int profileIndex, int arrayIndex);
    // The banner data of the own driver, and of the opponent's from its id and level text.
    void SetMyPlayerDriverInfo();
    void SetOtherPlayerDriverInfo(const std::string& driverId, const std::string& driverLevel);
    // Shows the banner of the own (`isMyTurn`) or the opponent's driver, when both exist.
    void SetDriverInfo(bool isMyTurn);
    bool DriverBannerShown() const { return animDriverUI && animDriverUI->GetBool("isShow"); }
    // The pip colours of a panel, for reports and tests.
    std::vector<ECountColor> PipColors(int profileIndex) const;

private:
    UsedDriverInfo DriverInfo(const std::string& driverId, const std::string& level) const;
    void SetPip(int profileIndex, int arrayIndex, ECountColor c);
    engine::Ref<UIWind> windComp_;
    float maxTurnTime_ = 60;
    std::array<std::vector<ECountColor>, 2> pips_;
};

}  // namespace golf

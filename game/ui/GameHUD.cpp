/*
 * Draws the match panels (turn timer, distances, ball pips, driver card) and slides in the avatar
 * of the player whose turn it is. SetCurrentTurnProfile opens a turn: it points drawIndex at panel
 * 0 or 1, works out the turn time and starts the avatar and driver card; OnUpdateTimer then feeds
 * that panel until HideTimer closes it. Timer, distance and pip calls without a panel argument
 * follow drawIndex, so the turn has to be set before them. In UIAvatar a newer slide, show or
 * reaction cancels or outdates the one before it.
 */
#include "game/ui/GameHUD.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameSetting.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

using engine::Mathf;

// ---- UIAvatar ------------------------------------------------------------------------------

void UIAvatar::Initialize() {
    UIBase::Initialize();
    if (!avatarImage)
        avatarImage = engine::Ref<engine::Image>(GetGameObject()->GetComponentInChildren<engine::Image>(true));
    if (avatarImage) avatarImage->GetGameObject()->SetActive(false);
    if (GameType() == EGameType::Tutorial) {
        myAvatarIndex = GetAvatarIndex(kTutorialAvatar);
    } else {
        // An own avatar that is unnamed or not in infos gives -1, which SetCurrentAvatar treats as
        // no picture for that turn.
        const std::string own = links.ownAvatarName ? links.ownAvatarName() : "";
        myAvatarIndex = own.empty() ? -1 : GetAvatarIndex(own);
    }
    // The resting position is read once, before any slide moves the image; the slide target is its
    // mirror across 0, so an image resting at 300 slides to -300.
    originImagePositionX = ImagePositionX();
    toImagePositionX = -originImagePositionX;
    GameSetting* gs = GameSetting::Existing();
    myTimeBonus = gs ? gs->GetAvatarStatValue("TIME") : 0.0f;
    // A NaN or infinite stat counts as no bonus, so it cannot spread into the turn time.
    if (!std::isfinite(myTimeBonus)) myTimeBonus = 0;
}

engine::RectTransform* UIAvatar::ImageRect() const {
    return avatarImage ? avatarImage->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr;
}

float UIAvatar::ImagePositionX() const {
    const engine::RectTransform* rt = ImageRect();
    return rt ? rt->anchoredPosition.x : 0.0f;
}

// Counts the wait before the slide as moving too, not just the tween itself.
bool UIAvatar::Moving() const {
    const engine::RectTransform* rt = ImageRect();
    return waitForShow_.Running() || (rt && engine::TweenSystem::Get().Count(rt) > 0);
}

void UIAvatar::SlideTo(float x, float duration) {
    engine::RectTransform* rt = ImageRect();
    if (!rt) return;
    // The last slide asked for wins: the one under way stops where it is.
    engine::tween::Kill(rt);
    engine::tween::DOAnchorPosX(rt, x, duration);
}

void UIAvatar::SetOtherAvatar(const std::string& id) {
    // An empty id keeps the avatar, index and bonus set earlier.
    if (id.empty()) return;
    otherAvatarId_ = id;
    const auto avatar = links.avatarOf ? links.avatarOf(id) : std::nullopt;
    if (!avatar) {
        // Not in the catalog: no picture and no bonus during the opponent's turns.
        otherAvatarIndex = -1;
        otherTimeBonus = 0;
        return;
    }
    // The picture and the bonus are independent: a catalog avatar whose name is not in infos gets
    // index -1 but keeps its time bonus.
    otherAvatarIndex = GetAvatarIndex(avatar->first);
    otherTimeBonus = std::isfinite(avatar->second) ? avatar->second : 0.0f;
}

// The match is exact, and the first of several entries with the same name wins. -1 means not
// found, and callers must test for it before indexing infos.
int UIAvatar::GetAvatarIndex(const std::string& avatarName) const {
    for (size_t i = 0; i < infos.size(); ++i)
        if (infos[i].name == avatarName) return static_cast<int>(i);
    return -1;
}

void UIAvatar::SetCurrentAvatar(bool isMyTurn) {
    const EGameType game = GameType();
    GameSetting* gs = GameSetting::Existing();
    // Outside the tutorial, avatars need a GameSetting that allows items. Returning here leaves
    // the current avatar and any slide under way untouched.
    if (game != EGameType::Tutorial && !(gs && gs->IsUsableItem())) return;
    currentAvatarIndex = isMyTurn ? myAvatarIndex : otherAvatarIndex;
    // A show still waiting from the turn before would bring that turn's avatar back.
    StopRoutine(waitForShow_);
    waitForShow_ = {};
    // Sends the image back to its resting side before the next avatar slides in. Single play skips
    // this, so an image already slid in stays there between turns.
    if (game != EGameType::Singleplay) SlideTo(originImagePositionX, kSlideBackTime);
    if (currentAvatarIndex < 0) {
        if (avatarImage) avatarImage->GetGameObject()->SetActive(false);
        return;
    }
    // A hidden panel runs no routine; it shows nothing until a later turn anyway.
    if (GetGameObject()->ActiveInHierarchy()) waitForShow_ = StartRoutine(WaitForShow());
}

engine::Routine UIAvatar::WaitForShow() {
    co_await engine::WaitForSeconds(kShowWait);
    // The picture is switched only after the wait, when the slide back has had time to run, and
    // before the new slide starts.
    SetDefault();
    SlideTo(toImagePositionX, kSlideTime);
}

void UIAvatar::Show() {
    if (avatarImage) avatarImage->GetGameObject()->SetActive(true);
    // The sign is forced here, so Show targets the negative side and Hide the positive side
    // whatever the sign of the resting position: for 300 or -300, Show goes to -300 and Hide to
    // 300.
    toImagePositionX = -std::fabs(originImagePositionX);
    SlideTo(toImagePositionX, kSlideTime);
}

void UIAvatar::Hide() {
    toImagePositionX = std::fabs(originImagePositionX);
    SlideTo(toImagePositionX, kSlideTime);
}

// Sets the resting picture, sprite 0, of the current avatar. An index outside infos hides the
// image; an avatar without sprites is shown with the picture it already had.
void UIAvatar::SetDefault() {
    if (!avatarImage) return;
    if (currentAvatarIndex < 0 || currentAvatarIndex >= static_cast<int>(infos.size())) {
        avatarImage->GetGameObject()->SetActive(false);
        return;
    }
    avatarImage->GetGameObject()->SetActive(true);
    if (!infos[currentAvatarIndex].sprites.empty()) avatarImage->sprite = infos[currentAvatarIndex].sprites[0];
}

// Shows a reaction to the shot and then returns to the resting picture. Straight, push, pull, draw
// and fade shots use sprite 2, hook and slice sprite 1, other types sprite 0. A perfect shot
// leaves the picture as it is but still schedules the return.
void UIAvatar::OnUpdate(EBallFlightType type, bool bPerfect) {
    if (!GetGameObject()->ActiveInHierarchy()) return;
    if (currentAvatarIndex < 0 || currentAvatarIndex >= static_cast<int>(infos.size())) return;
    const auto& sprites = infos[currentAvatarIndex].sprites;
    if (!bPerfect && avatarImage) {
        size_t i = 0;
        switch (type) {
            case EBallFlightType::Strait:
            case EBallFlightType::Push:
            case EBallFlightType::Pull:
            case EBallFlightType::Draw:
            case EBallFlightType::Fade: i = 2; break;
            case EBallFlightType::Hook:
            case EBallFlightType::Slice: i = 1; break;
            default: i = 0; break;
        }
        // An avatar with fewer sprites keeps its present picture instead of reading past the end.
        if (i < sprites.size()) avatarImage->sprite = sprites[i];
    }
    // Each reaction takes a new generation number. If a second shot arrives during the wait, the
    // first routine wakes with the older number and does nothing, so the second reaction gets its
    // full time.
    StartRoutine(WaitForDefault(++generation_));
}

engine::Routine UIAvatar::WaitForDefault(uint64_t generation) {
    co_await engine::WaitForSeconds(kReactionTime);
    if (generation == generation_) SetDefault();
}

// ---- GameHUD -------------------------------------------------------------------------------

std::pair<const char*, const char*> GameHUD::Labels(ERuleType rule) {
    // The same two text fields carry different values by rule, so whoever fills the distances must
    // use the order given here: first DIST then BEST for LongHit, otherwise first BEST then TOTAL.
    if (rule == ERuleType::LongHit) return {"DIST", "BEST"};
    return {"BEST", "TOTAL"};
}

// Starts from an empty ring and an empty text, so nothing of the last turn shows before the first
// OnUpdateTimer.
void GameHUD::ProfileAttribute::SetActiveTimer() {
    if (timerImage) {
        timerImage->SetFillAmount(0);
        timerImage->GetGameObject()->SetActive(true);
    }
    if (timerText) {
        timerText->SetText("");
        timerText->GetGameObject()->SetActive(true);
    }
}

void GameHUD::ProfileAttribute::SetDisableTimer() {
    if (timerImage) {
        timerImage->SetFillAmount(0);
        timerImage->GetGameObject()->SetActive(false);
    }
    if (timerText) {
        timerText->SetText("");
        timerText->GetGameObject()->SetActive(false);
    }
}

void GameHUD::Initialize() {
    UIBase::Initialize();
    windComp_ = engine::Ref<UIWind>(GetComponent<UIWind>());
    // An avatar component linked beforehand is kept; otherwise it is looked up by its UI id. It
    // may stay null, and turns then run without a bonus or an avatar.
    if (!avatarComp)
        if (InterfaceManager* im = InterfaceManager::Existing())
            avatarComp = engine::Ref<UIAvatar>(im->GetUIComponent<UIAvatar>("avatar"));
    for (size_t i = 0; i < profileList.size(); ++i) {
        profileList[i].SetDisableTimer();
        // One recorded colour for each pip image, so PipColors answers before anything has been
        // drawn.
        pips_[i].assign(profileList[i].ballCountImages.size(), ECountColor::Gray);
    }
    SetRuleLabels(ruleType);
    // Panel 0's colour serves both panels and has to be read before a turn turns the ring red.
    if (profileList[0].timerImage) originTimerColor = profileList[0].timerImage->color;
}

void GameHUD::SetRuleLabels(ERuleType rule) {
    ruleType = rule;
    const auto labels = Labels(rule);
    for (auto& p : profileList) {
        if (p.textDistance1) p.textDistance1->SetText(labels.first);
        if (p.textDistance2) p.textDistance2->SetText(labels.second);
    }
}

// Clears distances and pips on both panels and sets the base turn time. SetCurrentTurnProfile
// reads initMaxTime, so a change of mapRoundTime or isTestPlay counts only after the next Reset.
void GameHUD::Reset() {
    for (int i = 0; i < 2; ++i) {
        auto& p = profileList[static_cast<size_t>(i)];
        if (p.textDistanceValue1) p.textDistanceValue1->SetText("0");
        if (p.textDistanceValue2) p.textDistanceValue2->SetText("0");
        for (size_t k = 0; k < p.ballCountImages.size(); ++k) SetPip(i, static_cast<int>(k), ECountColor::Gray);
    }
    ballCount = 0;
    initMaxTime = isTestPlay ? 60.0f : mapRoundTime;
}

void GameHUD::SetupProfileUI(const std::vector<bool>& ownSeats) {
    // With one seat or none there is no opponent, so the second panel is hidden.
    if (ownSeats.size() <= 1 && profileList[1].profileFrame) profileList[1].profileFrame->SetActive(false);
    if (showProfilePicture)
        for (bool own : ownSeats) showProfilePicture(*this, own ? 0 : 1, own);
    // Marks the first ball of the panel drawIndex points at as the one to play.
    SetPip(drawIndex, 0, ECountColor::Yellow);
}

void GameHUD::SetProfilePicture(int panel, const std::shared_ptr<engine::Sprite>& picture,
                                const std::shared_ptr<engine::Sprite>& frame) {
    if (panel < 0 || panel > 1) return;
    auto& p = profileList[static_cast<size_t>(panel)];
    if (p.pictureImage) p.pictureImage->sprite = picture;
    // A null frame keeps the present one, while a null picture does clear the picture.
    if (p.pictureFrame && frame) p.pictureFrame->sprite = frame;
}

// Opens a turn and returns its length in seconds, bonus included. drawIndex is set first because
// the timer calls that follow work on that panel. The timer of the panel before is not touched
// here, so HideTimer has to run before the turn changes.
float GameHUD::SetCurrentTurnProfile(bool isAuthority) {
    drawIndex = isAuthority ? 0 : 1;
    auto& p = profileList[static_cast<size_t>(drawIndex)];
    p.SetActiveTimer();
    // The last turn on this panel may have left the ring red or part way through its fade.
    if (p.timerImage) p.timerImage->color = originTimerColor;
    prevSec = -1;  // every turn shows its first warning second afresh
    isChangedTimerColor = false;
    const UIAvatar* avatar = avatarComp.Get();
    // Kept as the full length of the turn, the divisor of the ring's fill in OnUpdateTimer.
    maxTurnTime_ = avatar ? avatar->GetTimeBonus(initMaxTime, isAuthority) : initMaxTime;
    if (avatarComp) avatarComp->SetCurrentAvatar(isAuthority);
    SetDriverInfo(isAuthority);
    return maxTurnTime_;
}

GameHUD::UsedDriverInfo GameHUD::DriverInfo(const std::string& driverId, const std::string& level) const {
    UsedDriverInfo info;
    info.upgradeLevel = level;
    // Without a catalog item the record keeps only its level.
    if (!driverId.empty() && links.describeDriver && !links.describeDriver(driverId, info)) {
        // describeDriver writes straight into info and may have filled part of it before returning
        // false, so the record is rebuilt with the level alone.
        info = UsedDriverInfo{};
        info.upgradeLevel = level;
    }
    return info;
}

void GameHUD::SetMyPlayerDriverInfo() {
    // Without a link the own driver is an empty id at level "1", which gives a record holding just
    // that level.
    const auto own = links.ownDriver ? links.ownDriver() : std::pair<std::string, std::string>{"", "1"};
    myUsedDriverInfo = DriverInfo(own.first, own.second);
}

void GameHUD::SetOtherPlayerDriverInfo(const std::string& driverId, const std::string& driverLevel) {
    yourUsedDriverInfo = DriverInfo(driverId, driverLevel);
}

void GameHUD::SetDriverInfo(bool isMyTurn) {
    if (!animDriverUI) return;
    const std::optional<UsedDriverInfo>& info = isMyTurn ? myUsedDriverInfo : yourUsedDriverInfo;
    // A player whose driver was not announced has no record; the card's contents and its animation
    // then stay as they are.
    if (!info) return;
    if (imageDriver) {
        // No picture rather than an empty square.
        imageDriver->sprite = info->imageSprite;
        imageDriver->GetGameObject()->SetActive(info->imageSprite != nullptr);
    }
    if (textDriverDisplayName) textDriverDisplayName->SetText(info->displayName);
    if (textDriverUpgradeLevel) textDriverUpgradeLevel->SetText(info->upgradeLevel);
    if (textDriverGrade) {
        textDriverGrade->SetText(info->gradeName);
        textDriverGrade->color = info->gradeColor;
    }
    animDriverUI->SetBool("isShow", true);
}

// Shows the seconds left: the ring fills as time runs out, and from warningTime down each new
// second pops the number up and lets it shrink. A negative or non-finite time counts as 0. With a
// 20 s turn and 5 s left the fill is 1 - 5/20 = 0.75.
void GameHUD::OnUpdateTimer(float currentTime) {
    auto& p = profileList[static_cast<size_t>(drawIndex)];
    const float t = std::isfinite(currentTime) ? std::max(0.0f, currentTime) : 0.0f;
    if (t == 0) {
        if (p.timerImage) p.timerImage->GetGameObject()->SetActive(false);
        if (p.timerText) p.timerText->SetText("");
    }
    // A turn time of 0 never divides: the ring is then full.
    const float fill = maxTurnTime_ > 0 ? 1.0f - Mathf::Clamp01(t / maxTurnTime_) : 1.0f;
    if (p.timerImage) p.timerImage->SetFillAmount(fill);
    const int s = ShownSecond(t);
    // Above the warning time just the ring moves; the number and the red flash belong to the last
    // seconds.
    if (s > warningTime) return;
    const float dt = engine::Time::FixedDeltaTime();
    // A second that was not shown yet restarts the pulse at 1.5 times the size. The calls within
    // the same second take the other branch, so the text is set once and not on each call.
    if (s != prevSec) {
        prevSec = s;
        if (p.timerText) {
            p.timerText->GetTransform()->SetLocalScale(engine::Vector3{1.5f, 1.5f, 1.5f});
            p.timerText->SetText(std::to_string(s));
        }
        // The ring flashes red in the lower half of the warning time: with warningTime 10 from
        // second 5 down, with 5 from second 2, since the half is 2.5.
        isChangedTimerColor = s <= static_cast<float>(warningTime) * 0.5f;
        if (isChangedTimerColor && p.timerImage) p.timerImage->color = engine::Color{1, 0, 0, 1};
    } else {
        if (p.timerText) {
            const float x = p.timerText->GetTransform()->LocalScale().x;
            // Each call covers a share of the remaining way to 0.6, so the shrink starts fast and
            // slows down. With a step of 0.02 s the share is 0.04, and the first call goes from
            // 1.5 to 1.464.
            const float k = Mathf::Lerp(x, 0.6f, 2.0f * dt);
            p.timerText->GetTransform()->SetLocalScale(engine::Vector3{k, k, k});
        }
        if (isChangedTimerColor && p.timerImage) {
            const engine::Color c = p.timerImage->color;
            const float u = Mathf::Clamp01(dt);
            // Fades from red back towards the normal colour by the same kind of share, clamped so
            // that a long step cannot overshoot. The next second sets it to red again.
            p.timerImage->color = engine::Color{Mathf::LerpUnclamped(c.r, originTimerColor.r, u),
                                                Mathf::LerpUnclamped(c.g, originTimerColor.g, u),
                                                Mathf::LerpUnclamped(c.b, originTimerColor.b, u),
                                                Mathf::LerpUnclamped(c.a, originTimerColor.a, u)};
        }
    }
}

void GameHUD::HideTimer() {
    auto& p = profileList[static_cast<size_t>(drawIndex)];
    // The colour is restored while drawIndex still points at the panel whose turn ends.
    if (p.timerImage) p.timerImage->color = originTimerColor;
    p.SetDisableTimer();
    if (animDriverUI) animDriverUI->SetBool("isShow", false);
}

// Writes to the panel of the current turn; the overload with a profile index writes ready-made
// text to either panel.
void GameHUD::OnUpdateDistanceUI(int v1, int v2) {
    auto& p = profileList[static_cast<size_t>(drawIndex)];
    if (p.textDistanceValue1) p.textDistanceValue1->SetText(std::to_string(v1));
    if (p.textDistanceValue2) p.textDistanceValue2->SetText(std::to_string(v2));
}

void GameHUD::OnUpdateDistanceUI(int profileIndex, const std::string& v1, const std::string& v2) {
    if (profileIndex < 0 || profileIndex > 1) return;
    auto& p = profileList[static_cast<size_t>(profileIndex)];
    if (p.textDistanceValue1) p.textDistanceValue1->SetText(v1);
    if (p.textDistanceValue2) p.textDistanceValue2->SetText(v2);
}

// The pip drawing above and below goes through here. An index outside the panels or the row is
// ignored, so callers may pass one past the last pip. The colour is recorded even where the image
// is missing, which keeps PipColors correct.
void GameHUD::SetPip(int profileIndex, int arrayIndex, ECountColor c) {
    if (profileIndex < 0 || profileIndex > 1) return;
    auto& p = profileList[static_cast<size_t>(profileIndex)];
    if (arrayIndex < 0 || arrayIndex >= static_cast<int>(p.ballCountImages.size())) return;
    auto& row = pips_[static_cast<size_t>(profileIndex)];
    // The row may have gained images since Initialize; without growing the record the write below
    // would be out of range.
    if (row.size() < p.ballCountImages.size()) row.resize(p.ballCountImages.size(), ECountColor::Gray);
    row[static_cast<size_t>(arrayIndex)] = c;
    if (auto& img = p.ballCountImages[static_cast<size_t>(arrayIndex)]) {
        const size_t i = static_cast<size_t>(c);
        // A colour without its own sprite keeps the present sprite and is shown by the tint alone.
        if (countColorImage[i]) img->sprite = countColorImage[i];
        img->color = countColors[i];
    }
}

std::vector<GameHUD::ECountColor> GameHUD::PipColors(int profileIndex) const {
    if (profileIndex < 0 || profileIndex > 1) return {};
    return pips_[static_cast<size_t>(profileIndex)];
}

// Redraws the current panel from the whole list of results, green for true and red for false. With
// bNext the following pip turns yellow: results {true, false} in a row of four give green, red,
// yellow, and the fourth is left alone. A full row gets no yellow.
void GameHUD::DrawBallCount(const std::vector<bool>& isFields, bool bNext) {
    for (size_t i = 0; i < isFields.size(); ++i)
        SetPip(drawIndex, static_cast<int>(i), isFields[i] ? ECountColor::Green : ECountColor::Red);
    const size_t row = profileList[static_cast<size_t>(drawIndex)].ballCountImages.size();
    if (bNext && isFields.size() < row) SetPip(drawIndex, static_cast<int>(isFields.size()), ECountColor::Yellow);
}

// The type of the second argument chooses the overload: an int names the panel and marks no next
// ball, while a bool draws on the current panel. Passing 1 instead of true therefore paints panel
// 1.
void GameHUD::DrawBallCount(const std::vector<bool>& isFields, int index) {
    for (size_t i = 0; i < isFields.size(); ++i)
        SetPip(index, static_cast<int>(i), isFields[i] ? ECountColor::Green : ECountColor::Red);
}

// Changes just one result and, with bNext, the pip after it; the pips before it keep their
// colours.
void GameHUD::DrawBallCount(bool bField, int currentCount, bool bNext) {
    SetPip(drawIndex, currentCount, bField ? ECountColor::Green : ECountColor::Red);
    const int row = static_cast<int>(profileList[static_cast<size_t>(drawIndex)].ballCountImages.size());
    if (bNext && currentCount + 1 < row) SetPip(drawIndex, currentCount + 1, ECountColor::Yellow);
}

// Counts the balls itself, starting from the 0 set by Reset. After the first three balls the next
// pip, index 1 to 3, turns yellow; after the fourth the count is 4 and none does.
void GameHUD::DrawBallCount(bool isField) {
    SetPip(drawIndex, ballCount, isField ? ECountColor::Green : ECountColor::Red);
    ++ballCount;
    if (ballCount <= 3) SetPip(drawIndex, ballCount, ECountColor::Yellow);
}

void GameHUD::DrawBallCountIndex(int profileIndex, int arrayIndex, bool isSucces) {
    SetPip(profileIndex, arrayIndex, isSucces ? ECountColor::Green : ECountColor::Red);
}

void GameHUD::DrawInitBallCount(int profileIndex, int arrayIndex) { SetPip(profileIndex, arrayIndex, ECountColor::Yellow); }

}  // namespace golf

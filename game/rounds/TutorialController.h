#pragma once
// The tutorial of the warm-up course: a caddie explains with speech bubbles while finger pictures
// and arrows point at what to do. The player first turns the camera to both sides, then pulls
// and releases a shot, then opens the ball list, picks the "FOCUS" ball and shoots again; each
// step allows only the part of the gesture it teaches. At the end the one-time tutorial box is
// asked of the backend and the game returns home.
//
// TutorialMode is the round's mode for it: it starts the controller and moves it on after each
// shot that lands on a fairway; the game never ends by itself.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "game/rounds/Mode.h"
#include "game/ui/UIBase.h"

namespace golf {

class CameraController;
class TutorialGolfer;
class UIAvatar;
class UIController;

// The player store's tutorial box as the tutorial uses it.
class ITutorialRewards {
public:
    using BoxCallback = std::function<void(const std::string& result, const std::vector<std::string>* items)>;
    virtual ~ITutorialRewards() = default;
    // The box has not been taken yet.
    virtual bool IsTutorialBox() const = 0;
    virtual void GetTutorialBox(BoxCallback cb) = 0;
};
// The installed tutorial box of the current engine; null when none is installed.
ITutorialRewards* TutorialRewards();
void InstallTutorialRewards(ITutorialRewards* rewards);

// The tutorial's ball list: a button that opens the cards of the tutorial's balls; a tap on a
// card plays that ball and closes the list.
class TutorialBallList : public UIBase {
public:
    engine::Ref<engine::GameObject> button;  // the ball-list button
    engine::Ref<engine::GameObject> panel;   // the open list
    std::vector<engine::Ref<engine::GameObject>> cards;
    std::vector<std::string> itemIds;
    std::string SelectedItemID;

    void HideButton();
    void ShowButton();
    // The cards show these balls; the first is the one in use.
    void SetupMyPlayerTemplate(const std::vector<std::string>& ids);
    void OnButtonClick();
    void Open();
    void Close();
    // Plays the ball of the card at `index` and closes the list; an index without a card is ignored.
    void OnSelectCard(int index);
};

class TutorialController : public engine::CloneableComponent<TutorialController> {
public:
    enum class EStep { None = -1, Step1 = 0, Step2, Step3, Step4, Step5, Step6, Step7, Step8, Step9 };
    static const char* ToString(EStep s);

    // The texts of the hint popup.
    static constexpr const char* kTurnOtherSide = "Turn it to the other side";
    static constexpr const char* kPullPower = "Pull the ball to set the power";
    static constexpr const char* kReleaseMiddle = "Release it when arrow passes the middle";
    static constexpr const char* kSelectFocusShown = "Select a FOCUS Ball";
    static constexpr const char* kSelectFocus = "Select a FOCUS ball";
    static constexpr const char* kHitTheBall = "Hit the ball";
    static constexpr const char* kReadyToJoin = "Now you're ready to join the match.";
    // The camera counts as turned to a side once its rotation's y part passes this (about 6.9
    // degrees); a pull counts once its rate reaches UIController::kShotRate; the release hint
    // shows from a full pull.
    static constexpr float kTurnQuaternionY = 0.06f;
    static constexpr float kFullPullRate = 1.0f;
    // The reward request gives up waiting for the backend after this long and returns home.
    static constexpr float kRewardTimeOut = 10.0f;
    // -1 left, +1 right, 0 neither, for a camera rotation's quaternion y.
    static int TurnSide(float quaternionY);

    // scene references
    engine::Ref<UIAvatar> avatar;  // the caddie: the HUD's avatar panel
    engine::Ref<UIPopup> messagePopup;
    engine::Ref<TutorialBallList> ballList;
    engine::Ref<UIController> controllerUI;
    engine::Ref<CameraController> cameraCtrl;
    engine::Ref<engine::GameObject> touchRect;
    std::vector<engine::Ref<engine::GameObject>> listScriptes;
    engine::Ref<engine::Text> lastScriptText;
    engine::Ref<engine::GameObject> animSwipeFinger, animPullFinger, animBallButtonFinger, animBallItemFinger;
    engine::Ref<engine::GameObject> swipeArrow, pullArrow, ballListFX;

    // run-time
    EStep currentStep = EStep::None;
    engine::Ref<TutorialGolfer> golfer;
    bool isTouch = true;
    bool isUpdate = false;
    std::function<void()> onNextStep;
    std::vector<std::string> listItemId{"Ball-T1-0001000", "Ball-T3-0020004"};
    bool isRightComplete = false, isLeftComplete = false;
    bool isHideAvatar = false;

    // For tools that report the tutorial (the bot): each step entered, each bubble shown with its
    // text, each hint popup text, the tutorial box's answer.
    struct Observers {
        std::function<void(EStep)> onStep;
        std::function<void(int, const std::string&)> onBubble;
        std::function<void(const std::string&)> onHint;
        std::function<void(const std::string&, const std::vector<std::string>&)> onBoxReply;
    } observers;

    void Init();
    void OnStartUp();
    void OnTouch();
    void OnStep1();
    void OnStep2();
    void OnActionToStep2();
    void OnStep2Complete();
    void OnStep3();
    void OnStep4();
    void OnStep5();
    void OnStep6();
    void OnStep7();
    void SetTutorialReward();
    void OnTutorialComplete(const std::string& error, const std::vector<std::string>* resultList);
    void SetActiveTouchRect(bool value);
    void ShowAvatarAndPopup(int index);
    void ShowScriptPopup(int index);
    void HideScriptPopup(int index);
    void HideAvatar(int scriptIndex);
    // The text of the bubble at `index` ("" for an index without a bubble).
    std::string BubbleText(int index) const;
    bool RewardRequested() const { return rewardRequested_; }
    // The tutorial has handed the game back to the home screen (once).
    bool Returned() const { return returned_; }

    void UpdateStep2();
    void OnUpdateStep4();
    void OnUpdateStep6();

    void Start() override;
    void Update() override;

private:
    engine::Routine WaitForEnableTouch();
    engine::Routine WaitForShowStep3();
    engine::Routine WaitForReward();
    void SetStep(EStep s);
    void SetInput(bool value);
    // The hint popup: its message replaced while it is displayed, else shown with animation.
    void Hint(const std::string& text);
    void HideHint();
    bool HintDisplayed() const;
    void ReturnHome();
    static void Show(engine::GameObject* go, bool value);
    static bool Shown(engine::GameObject* go);
    bool rewardRequested_ = false;
    bool returned_ = false;
};

class TutorialMode : public engine::CloneableComponent<TutorialMode, Mode> {
public:
    static constexpr float kNextStepDelay = 1.5f;

    void Initialize(GameManager* newGameManager, GameHUD* newGameInfo) override;
    void OnStartGame(std::function<void()> onStart) override;
    void OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool isTimeOut) override;
    engine::Routine SetupNextTurn(float waitTime) override;
    engine::Routine WaitForNextStep();
    TutorialController* Controller() const { return controller.Get(); }

private:
    engine::Ref<TutorialController> controller;
};

}  // namespace golf

/*
 * Runs the guided first round as a chain of steps and hands the tutorial box out at its end. Each
 * talking step shows a speech bubble and stores its successor in onNextStep, which a tap runs
 * through OnTouch; steps 2, 4 and 6 ask the player to act, and Update polls them while isUpdate is
 * set. TutorialMode links the chain to the round: it calls Init, then OnStartUp, and after a
 * successful shot moves step 4 to 5 or step 6 to 7. The flags isTouch, isUpdate and currentStep
 * must change together, or taps and polling act on the wrong step. The flag returned_ lets the
 * tutorial leave for the home screen once.
 */
#include "game/rounds/TutorialController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Effects.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/InputControl.h"
#include "game/gameplay/ShotController.h"
#include "game/gameplay/SoundManager.h"
#include "game/network/NetworkManager.h"
#include "game/rounds/GameManager.h"
#include "game/ui/GameHUD.h"
#include "game/ui/InterfaceManager.h"

namespace golf {

using engine::Log;
using engine::Vector3;

namespace {
// Holds the reward calls per engine, so they are reached through the engine that is current. The
// pointer is borrowed: nothing here frees it, and the installer must keep it valid or install
// null.
class TutorialSlot : public engine::System {
public:
    ITutorialRewards* rewards = nullptr;
};
// Created on first use; null when no engine is current.
TutorialSlot* Slot() {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->GetOrAddSystem<TutorialSlot>() : nullptr;
}

// The text of the object's own Text, or of its first descendant with one.
engine::Text* FirstText(engine::GameObject* go) {
    // Depth first: a Text deep under the first child wins over one directly on the second.
    if (!go) return nullptr;
    if (auto* t = go->GetComponent<engine::Text>()) return t;
    for (engine::Transform* c : go->GetTransform()->Children())
        if (engine::Text* t = FirstText(c->GetGameObject())) return t;
    return nullptr;
}
}  // namespace

ITutorialRewards* TutorialRewards() {
    TutorialSlot* s = Slot();
    return s ? s->rewards : nullptr;
}
// Without a current engine the call has no effect.
void InstallTutorialRewards(ITutorialRewards* rewards) {
    if (TutorialSlot* s = Slot()) s->rewards = rewards;
}

// ---- TutorialBallList -----------------------------------------------------------------------

void TutorialBallList::HideButton() {
    if (button) button->SetActive(false);
}
void TutorialBallList::ShowButton() {
    if (button) button->SetActive(true);
}

// The first id starts out selected, while step 6 asks for the second, so the player has to make a
// choice. Cards without an id are hidden: two ids on three cards hide the last one.
void TutorialBallList::SetupMyPlayerTemplate(const std::vector<std::string>& ids) {
    itemIds = ids;
    SelectedItemID = ids.empty() ? std::string() : ids.front();
    for (size_t i = 0; i < cards.size(); ++i)
        if (engine::GameObject* card = cards[i].Get()) card->SetActive(i < ids.size());
    Close();
}

void TutorialBallList::OnButtonClick() {
    if (IsDisplayed()) Close();
    else Open();
}

// The panel and the displayed flag change together here and in Close, because OnUpdateStep6 reads
// the flag to know whether the list is open.
void TutorialBallList::Open() {
    if (panel) panel->SetActive(true);
    SetIsDisplayed(true);
}

void TutorialBallList::Close() {
    if (panel) panel->SetActive(false);
    SetIsDisplayed(false);
}

void TutorialBallList::OnSelectCard(int index) {
    // A bad index keeps the selection and leaves the list open.
    if (index < 0 || index >= static_cast<int>(itemIds.size())) {
        Log::Warning("[TutorialBallList] no ball card " + std::to_string(index));
        return;
    }
    // Stored before the round is looked up, so the choice counts and the list closes even when
    // there is no golfer or ball to update.
    SelectedItemID = itemIds[static_cast<size_t>(index)];
    // The ball on the tee plays the chosen ball's statistics; its concentration slows the arrow.
    if (GameManager* gm = GameManager::Instance())
        if (Golfer* g = gm->CurrentGolfer()) {
            if (GolfBall* b = g->Ball()) b->Setup(SelectedItemID);
            if (InputControl* ic = g->InputEvent(); ic && ic->Controller())
                ic->Controller()->UpdateBallInfo(nullptr, IItemStats::Current().GetCatalogCustomDataFloat(SelectedItemID, "CONCENTRATION"));
        }
    Close();
}

// ---- TutorialController ---------------------------------------------------------------------

const char* TutorialController::ToString(EStep s) {
    switch (s) {
        case EStep::None: return "None";
        case EStep::Step1: return "Step1";
        case EStep::Step2: return "Step2";
        case EStep::Step3: return "Step3";
        case EStep::Step4: return "Step4";
        case EStep::Step5: return "Step5";
        case EStep::Step6: return "Step6";
        case EStep::Step7: return "Step7";
        case EStep::Step8: return "Step8";
        case EStep::Step9: return "Step9";
    }
    return "None";
}

// Between the two thresholds lies a dead zone that counts as neither side; the thresholds
// themselves count. The value is a quaternion component, not an angle: a pure yaw of 60 degrees
// gives 0.5.
int TutorialController::TurnSide(float y) {
    if (y >= kTurnQuaternionY) return 1;
    if (y <= -kTurnQuaternionY) return -1;
    return 0;
}

void TutorialController::Show(engine::GameObject* go, bool value) {
    if (go) go->SetActive(value);
}
// A missing object counts as not shown; Show ignores it as well, so a scene may lack any of the
// pointers.
bool TutorialController::Shown(engine::GameObject* go) { return go && go->ActiveSelf(); }

void TutorialController::Start() {
    // A course scene always has its network manager; a controller on its own is left running.
    NetworkManager* nm = NetworkManager::Instance();
    if (nm && !nm->IsTutorial()) GetGameObject()->SetActive(false);
}

// Must run before OnStartUp. The ball button stays hidden until step 6 brings it up.
void TutorialController::Init() {
    if (TutorialBallList* list = ballList.Get()) {
        list->HideButton();
        list->SetupMyPlayerTemplate(listItemId);
    }
    SetActiveTouchRect(true);
    if (UIAvatar* a = avatar.Get()) {
        a->SetCurrentAvatar(true);
        a->OnUpdate(EBallFlightType::None, false);
    }
}

// The step's numeric value is also the index by which its bubble is hidden. A step that replaces a
// bubble must therefore hide the old one before calling this.
void TutorialController::SetStep(EStep s) {
    currentStep = s;
    if (observers.onStep) observers.onStep(s);
}

void TutorialController::SetInput(bool value) {
    if (GameManager* gm = GameManager::Instance()) gm->SetEnableControl(value);
}

bool TutorialController::HintDisplayed() const { return messagePopup && messagePopup->IsDisplayed(); }

// Can be called every frame: an open popup only has its text replaced, and the observer hears of a
// hint only when it opens or its text differs.
void TutorialController::Hint(const std::string& text) {
    UIPopup* p = messagePopup.Get();
    if (!p) return;
    const bool changed = !p->IsDisplayed() || p->GetMessage() != text;
    if (p->IsDisplayed()) p->SetMessage(text);
    else p->Show(true, text);
    if (changed && observers.onHint) observers.onHint(text);
}

void TutorialController::HideHint() {
    if (UIPopup* p = messagePopup.Get(); p && p->IsDisplayed()) p->Hide(false);
}

void TutorialController::OnStartUp() {
    GameManager* gm = GameManager::Instance();
    // With another kind of golfer the reference stays empty; the steps still run, and each use of
    // the golfer checks for it.
    golfer = engine::Ref<TutorialGolfer>(gm ? dynamic_cast<TutorialGolfer*>(gm->CurrentGolfer()) : nullptr);
    if (TutorialGolfer* g = golfer.Get()) g->IsUsePulling = true;
    else Log::Error("[TutorialController] the round's golfer is not the tutorial's golfer");
    // Stays off until OnActionToStep2 lets the player turn the camera.
    SetInput(false);
    OnStep1();
}

void TutorialController::OnTouch() {
    // Both are needed: taps may be enabled with no step waiting, or a step may wait while taps are
    // still held back.
    if (!isTouch || !onNextStep) return;
    // Taken before it runs: a second tap before the next step is set runs nothing.
    auto action = std::move(onNextStep);
    // A moved-from function has an unspecified state, so it is cleared by hand. This must precede
    // the call, since the action usually stores the next step here and a later clear would wipe
    // it.
    onNextStep = nullptr;
    action();
}

void TutorialController::SetActiveTouchRect(bool value) { Show(touchRect.Get(), value); }

// Taps count again 0.3 s after a bubble that follows an action step, as those steps clear isTouch.
// Between two talking steps isTouch is still set, so the next tap counts at once.
void TutorialController::ShowAvatarAndPopup(int index) {
    if (UIAvatar* a = avatar.Get()) a->Show();
    ShowScriptPopup(index);
    if (!isTouch) StartRoutine(WaitForEnableTouch());
}

void TutorialController::ShowScriptPopup(int index) {
    if (index < 0 || index >= static_cast<int>(listScriptes.size()) || !listScriptes[static_cast<size_t>(index)]) {
        Log::Warning("[TutorialController] no speech bubble " + std::to_string(index));
        return;
    }
    engine::GameObject* bubble = listScriptes[static_cast<size_t>(index)].Get();
    bubble->SetActive(true);
    engine::Transform* t = bubble->GetTransform();
    // Stops an opening still in progress, so that two animations don't drive the same scale.
    engine::tween::Kill(t);
    // The bubble opens from a line: quickly across, more slowly upward.
    engine::tween::DOScaleX(t, 1.0f, 0.1f);
    engine::tween::DOScaleY(t, 1.0f, 0.3f);
    if (observers.onBubble) observers.onBubble(index, BubbleText(index));
}

// Hides by scale and leaves the object active. Zero width and height are also where the next
// ShowScriptPopup starts its opening from.
void TutorialController::HideScriptPopup(int index) {
    if (index < 0 || index >= static_cast<int>(listScriptes.size()) || !listScriptes[static_cast<size_t>(index)]) {
        Log::Warning("[TutorialController] no speech bubble " + std::to_string(index) + " to hide");
        return;
    }
    engine::Transform* t = listScriptes[static_cast<size_t>(index)]->GetTransform();
    // Without this an unfinished opening would scale the bubble up again after the reset below.
    engine::tween::Kill(t);
    t->SetLocalScale(Vector3{0, 0, 1});
}

// The argument is ignored: the bubble hidden is that of currentStep, so call this after SetStep.
void TutorialController::HideAvatar(int) {
    if (UIAvatar* a = avatar.Get()) a->Hide();
    HideScriptPopup(static_cast<int>(currentStep));
}

// Empty for a bad index, an empty slot or a bubble without a Text.
std::string TutorialController::BubbleText(int index) const {
    if (index < 0 || index >= static_cast<int>(listScriptes.size())) return "";
    engine::Text* t = FirstText(listScriptes[static_cast<size_t>(index)].Get());
    return t ? t->GetText() : "";
}

engine::Routine TutorialController::WaitForEnableTouch() {
    co_await engine::WaitForSeconds(0.3f);
    isTouch = true;
}

engine::Routine TutorialController::WaitForShowStep3() {
    co_await engine::WaitForSeconds(0.5f);
    OnStep3();
}

void TutorialController::OnStep1() {
    SetStep(EStep::Step1);
    ShowAvatarAndPopup(0);
    onNextStep = [this] { OnStep2(); };
}

void TutorialController::OnStep2() {
    // Done while currentStep is still Step1; after SetStep it would hide the bubble about to be
    // shown.
    HideScriptPopup(static_cast<int>(currentStep));
    SetStep(EStep::Step2);
    ShowAvatarAndPopup(1);
    onNextStep = [this] { OnActionToStep2(); };
}

// Hands over to the player: input and polling go on, taps go off. From here the camera's rotation,
// not a tap, ends the step.
void TutorialController::OnActionToStep2() {
    HideAvatar(static_cast<int>(currentStep));
    Show(animSwipeFinger.Get(), true);
    Show(swipeArrow.Get(), true);
    SetInput(true);
    isTouch = false;
    isUpdate = true;
}

// Remembers each side once it is reached, in either order. Turning right sets isRightComplete;
// swinging back through the middle keeps it, and reaching the left then completes the step.
void TutorialController::UpdateStep2() {
    CameraController* cam = cameraCtrl.Get();
    if (!cam) return;
    const int side = TurnSide(cam->GetTransform()->Rotation().y);
    if (side > 0 && !isRightComplete) isRightComplete = true;
    else if (side < 0 && !isLeftComplete) isLeftComplete = true;
    if (isRightComplete && isLeftComplete) {
        OnStep2Complete();
        return;
    }
    // Raised after the first side only, and not again while a hint is up.
    if ((isRightComplete || isLeftComplete) && !HintDisplayed()) {
        if (UIPopup* p = messagePopup.Get()) p->Hide(false);
        Hint(kTurnOtherSide);
    }
}

void TutorialController::OnStep2Complete() {
    // Polling stops first; otherwise the next Update would find both sides complete and finish the
    // step again.
    isUpdate = false;
    SetInput(false);
    HideHint();
    Show(animSwipeFinger.Get(), false);
    Show(swipeArrow.Get(), false);
    if (CameraController* cam = cameraCtrl.Get()) cam->OnResetRotation();
    if (TutorialGolfer* g = golfer.Get()) g->ResetBallRotate();
    onNextStep = nullptr;
    // Step 3 comes by timer instead of a tap, half a second after the camera and ball rotation
    // were reset.
    StartRoutine(WaitForShowStep3());
}

// No bubble to hide here: OnActionToStep2 already removed that of step 2.
void TutorialController::OnStep3() {
    SetStep(EStep::Step3);
    ShowAvatarAndPopup(2);
    onNextStep = [this] { OnStep4(); };
}

void TutorialController::OnStep4() {
    HideScriptPopup(static_cast<int>(currentStep));
    SetStep(EStep::Step4);
    GameManager* gm = GameManager::Instance();
    // With a shot already under way the step is set but gets no pointers, input or polling.
    // TutorialMode still finds Step4 when that shot succeeds and goes on to step 5.
    if (gm && gm->GameState() == EGameState::Shooting) return;
    HideAvatar(static_cast<int>(currentStep));
    Show(animPullFinger.Get(), true);
    Show(pullArrow.Get(), true);
    SetInput(true);
    if (TutorialGolfer* g = golfer.Get()) g->IsUsableBall = true;
    if (gm) gm->SetGameReady();
    isTouch = false;
    isUpdate = true;
}

// Follows the pull frame by frame: until the controller allows a shot, the arrow and finger show
// with the pull hint; once it does, they go.
void TutorialController::OnUpdateStep4() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->GameState() == EGameState::Shooting) return;
    UIController* ctrl = controllerUI.Get();
    if (!ctrl) return;
    if (ctrl->IsCanShooting()) {
        if (Shown(pullArrow.Get())) Show(pullArrow.Get(), false);
        if (Shown(animPullFinger.Get())) Show(animPullFinger.Get(), false);
        // Returns right after hiding, or the full-pull check below could bring the hint back in
        // the same frame.
        if (engine::Input::PointerReleased() && HintDisplayed()) {
            HideHint();
            return;
        }
    } else {
        if (!Shown(pullArrow.Get())) Show(pullArrow.Get(), true);
        if (!Shown(animPullFinger.Get())) Show(animPullFinger.Get(), true);
        Hint(kPullPower);
    }
    // Comes last so that at full pull this text replaces the pull hint set above.
    if (ctrl->GetDistYRate() >= kFullPullRate) Hint(kReleaseMiddle);
}

// Reached through TutorialMode after a successful shot, not by a tap. Polling, input and pulling
// all stop while the bubble is up.
void TutorialController::OnStep5() {
    isUpdate = false;
    SetInput(false);
    if (TutorialGolfer* g = golfer.Get()) g->IsUsePulling = false;
    HideScriptPopup(static_cast<int>(currentStep));
    SetStep(EStep::Step5);
    ShowAvatarAndPopup(4);
    onNextStep = [this] { OnStep6(); };
}

void TutorialController::OnStep6() {
    HideScriptPopup(static_cast<int>(currentStep));
    SetStep(EStep::Step6);
    ShowAvatarAndPopup(5);
    // Cleared after ShowAvatarAndPopup: were it cleared before, that call would start the timer
    // that turns taps back on.
    isTouch = false;
    isUpdate = true;
    // The touch area goes away and no next step is stored, so only a successful shot leads on to
    // step 7.
    SetActiveTouchRect(false);
    Show(animBallButtonFinger.Get(), true);
    SetInput(true);
    if (TutorialBallList* list = ballList.Get()) list->ShowButton();
}

// Handles three situations each frame: the list is open, it is closed with another ball selected,
// or it is closed with the wanted one. Pulling is allowed only in the last.
void TutorialController::OnUpdateStep6() {
    TutorialBallList* list = ballList.Get();
    // The wanted ball is the second id, so with fewer than two there is nothing to guide to.
    if (!list || listItemId.size() < 2) return;
    // The list's button stands only while the round waits for the shot: from the swing until the
    // next turn (or the last step) there is no ball to choose.
    GameManager* round = GameManager::Instance();
    if (!round || round->GameState() == EGameState::Ready) list->ShowButton();
    else list->HideButton();
    const std::string& focus = listItemId[1];
    const bool isFocus = list->SelectedItemID == focus;
    // The text depends on whether a hint is already up, so it must be evaluated before that hint
    // is hidden.
    auto selectHint = [this] { Hint(HintDisplayed() ? kSelectFocusShown : kSelectFocus); };
    if (list->IsDisplayed()) {
        // The avatar and its bubble leave once, the first time the list opens; reopening skips
        // this.
        if (!isHideAvatar) {
            isHideAvatar = true;
            HideAvatar(static_cast<int>(currentStep));
        }
        if (Shown(animBallButtonFinger.Get())) Show(animBallButtonFinger.Get(), false);
        if (Shown(ballListFX.Get())) Show(ballListFX.Get(), false);
        // The finger also serves as the marker that the hint was given, so it is set once per
        // opening and not every frame.
        if (!Shown(animBallItemFinger.Get()) && !isFocus) {
            Show(animBallItemFinger.Get(), true);
            selectHint();
            return;
        }
        // Happens when the list is reopened after the right choice, since choosing a card closes
        // it.
        if (isFocus) {
            Show(animBallItemFinger.Get(), false);
            HideHint();
        }
        return;
    }
    if (Shown(animBallItemFinger.Get())) Show(animBallItemFinger.Get(), false);
    GameManager* gm = GameManager::Instance();
    if (!isFocus) {
        // OnStep6 already shows this finger, so the block first runs after the list was opened and
        // closed again with the wrong ball: opening hid the finger, and closing brings it back
        // with the effect and the hint.
        if (!Shown(animBallButtonFinger.Get())) {
            Show(animBallButtonFinger.Get(), true);
            Show(ballListFX.Get(), true);
            selectHint();
        }
        // No shot with another ball.
        if (TutorialGolfer* g = golfer.Get()) g->IsUsePulling = false;
        return;
    }
    // During the shot the hint goes and pulling is left as it was.
    if (gm && gm->GameState() == EGameState::Shooting) {
        HideHint();
        return;
    }
    Hint(kHitTheBall);
    if (TutorialGolfer* g = golfer.Get()) g->IsUsePulling = true;
}

void TutorialController::OnStep7() {
    if (TutorialGolfer* g = golfer.Get()) g->IsUsePulling = false;
    HideScriptPopup(static_cast<int>(currentStep));
    SetStep(EStep::Step7);
    isUpdate = false;
    HideHint();
    if (TutorialBallList* list = ballList.Get()) list->HideButton();
    ITutorialRewards* rewards = TutorialRewards();
    // With no box to give, the closing text changes. It is set before the bubble opens, so the old
    // words don't appear.
    if ((!rewards || !rewards->IsTutorialBox()) && lastScriptText) lastScriptText->SetText(kReadyToJoin);
    ShowAvatarAndPopup(6);
    // Step 6 switched the touch area off; the tap that ends the tutorial needs it again.
    SetActiveTouchRect(true);
    onNextStep = [this] { SetTutorialReward(); };
}

// With a box on offer, leaving waits for the reply or the time-out, whichever comes first; without
// one, the way home is immediate.
void TutorialController::SetTutorialReward() {
    if (InterfaceManager* im = InterfaceManager::Existing())
        if (auto* loading = im->GetUIComponent<UILoading>("loading")) loading->Show();
    ITutorialRewards* rewards = TutorialRewards();
    if (rewards && rewards->IsTutorialBox()) {
        rewardRequested_ = true;
        // The reply may arrive after the controller is gone, so the callback holds a reference it
        // can test rather than `this`.
        engine::Ref<TutorialController> self(this);
        rewards->GetTutorialBox([self](const std::string& result, const std::vector<std::string>* items) {
            if (TutorialController* c = self.Get()) c->OnTutorialComplete(result, items);
        });
        // A request that never comes back must not leave the loading screen up.
        StartRoutine(WaitForReward());
        return;
    }
    HideScriptPopup(static_cast<int>(currentStep));
    SetActiveTouchRect(false);
    ReturnHome();
}

engine::Routine TutorialController::WaitForReward() {
    co_await engine::WaitForSeconds(kRewardTimeOut);
    // A reply has already led home, so there is nothing left to do.
    if (returned_) co_return;
    Log::Warning("[TutorialController] the tutorial box had no answer: back to the home screen");
    OnTutorialComplete("timeout", nullptr);
}

// Every result leads home, errors and the time-out included; the result text goes only to the
// observer. A null list reaches it as an empty one.
void TutorialController::OnTutorialComplete(const std::string& error, const std::vector<std::string>* resultList) {
    if (returned_) return;  // the time-out came first
    if (observers.onBoxReply) observers.onBoxReply(error, resultList ? *resultList : std::vector<std::string>{});
    HideScriptPopup(static_cast<int>(currentStep));
    SetActiveTouchRect(false);
    ReturnHome();
}

void TutorialController::ReturnHome() {
    if (returned_) return;
    // Set before the round is asked to leave, so a call arriving meanwhile does nothing. It stays
    // set even when there is no round.
    returned_ = true;
    if (GameManager* gm = GameManager::Instance()) gm->ReturnToMainScene();
    else Log::Warning("[TutorialController] no round to leave");
}

void TutorialController::Update() {
    if (!isUpdate) return;
    switch (currentStep) {
        case EStep::Step2: UpdateStep2(); break;
        case EStep::Step4: OnUpdateStep4(); break;
        case EStep::Step6: OnUpdateStep6(); break;
        default: break;
    }
}

// ---- TutorialMode ---------------------------------------------------------------------------

void TutorialMode::Initialize(GameManager* gm, GameHUD* hud) {
    Mode::Initialize(gm, hud);
    // Looked up once; without a controller the later calls skip the tutorial steps, and turns
    // still run.
    controller = engine::Ref<TutorialController>(engine::FindObjectOfType<TutorialController>());
    if (TutorialController* c = controller.Get()) c->Init();
    else Log::Error("[TutorialMode] the scene has no tutorial controller");
}

// The start callback is not run here: the steps take over, and step 4 makes the round ready.
void TutorialMode::OnStartGame(std::function<void()>) {
    if (TutorialController* c = controller.Get()) c->OnStartUp();
}

void TutorialMode::OnTurnEnd(Golfer* golfer, float ballDist, EFieldType fieldType, bool isTimeOut) {
    Mode::OnTurnEnd(golfer, ballDist, fieldType, isTimeOut);
    // Only the field type decides success. A time-out suppresses the effect but doesn't change
    // which routine follows.
    const bool success = IsFieldIn(fieldType);
    if (!isTimeOut) EffectManager::Instance()->Show(success ? "success" : "fail");
    // Stored before either routine starts, as both read it after their wait.
    currentGolfer = engine::Ref<Golfer>(golfer);
    if (success) StartRoutine(WaitForNextStep());
    else StartRoutine(SetupNextTurn(kNextStepDelay));
}

// Repeats the turn after a miss: the tutorial step stays as it is, so its polling and hints carry
// on. The golfer, ball and round are looked up after the wait because they may be gone by then.
engine::Routine TutorialMode::SetupNextTurn(float waitTime) {
    co_await engine::WaitForSeconds(waitTime);
    SoundManager::Instance()->StopSound(true, 1.0f);
    if (Golfer* g = currentGolfer.Get())
        if (GolfBall* b = g->Ball()) b->SetDisableTrail();
    GameManager* gm = gameManager.Get();
    if (!gm) co_return;
    gm->ChangeTurn();
    gm->UpdateWindInfo();
    if (GameHUD* hud = gameHUD.Get())
        if (UIAvatar* a = hud->Avatar()) a->OnUpdate(EBallFlightType::None, false);
    gm->SetGameReady();
}

// The path after a success. Only steps 4 and 6 advance; in any other step the turn changes and the
// round is made ready with the step unchanged.
engine::Routine TutorialMode::WaitForNextStep() {
    co_await engine::WaitForSeconds(kNextStepDelay);
    if (Golfer* g = currentGolfer.Get())
        if (GolfBall* b = g->Ball()) b->SetDisableTrail();
    GameManager* gm = gameManager.Get();
    if (gm) gm->ChangeTurn();
    if (TutorialController* c = controller.Get()) {
        if (c->currentStep == TutorialController::EStep::Step6) c->OnStep7();
        else if (c->currentStep == TutorialController::EStep::Step4) c->OnStep5();
    }
    if (gm) gm->SetGameReady();
}

}  // namespace golf

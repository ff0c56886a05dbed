/*
 * Plays a TutorialController from outside, through one call to Frame after each engine frame. The
 * first Frame that finds a controller hooks its observers; these then emit the events, and a new
 * step or bubble restarts the reading timer. Frame chooses between swiping, tapping the touch area
 * and working the ball list by the controller's current step. MayPull and Finished only read that
 * state, so asking them changes nothing. The observers hold the bot's address, which is why the
 * bot is not copyable and clears them when it dies.
 */
#include "content/courses/TutorialBot.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/Golfer.h"
#include "game/network/NetworkManager.h"
#include "game/ui/GameHUD.h"
#include "game/ui/InterfaceManager.h"

namespace golf::content {

using engine::Input;
using engine::Vector2;
using nlohmann::json;

namespace {
// Returns false and leaves out untouched for a null object, one without a RectTransform, or one
// hidden by itself or a parent.
bool Centre(engine::GameObject* go, Vector2& out) {
    auto* rt = go ? go->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt || !go->ActiveInHierarchy()) return false;
    Vector2 c[4];
    rt->GetWorldCorners(c);
    out = (c[0] + c[2]) * 0.5f;
    return true;
}
}  // namespace

TutorialBot::~TutorialBot() {
    // The observers capture this bot.
    if (TutorialController* c = controller_.Get()) c->observers = {};
}

// Sets seen_, without which Finished can't become true. The observers must all be in place before
// the catch-up at the end, which calls them directly.
void TutorialBot::Hook(TutorialController* c) {
    controller_ = engine::Ref<TutorialController>(c);
    seen_ = true;
    c->observers.onStep = [this](TutorialController::EStep s) {
        shownFor_ = 0;
        emit_(json{{"event", "tutorialStep"}, {"step", TutorialController::ToString(s)}, {"index", static_cast<int>(s)},
                   {"seconds", now_}}
                  .dump());
    };
    c->observers.onBubble = [this](int index, const std::string& text) {
        shownFor_ = 0;
        emit_(json{{"event", "tutorialBubble"}, {"index", index}, {"text", text}, {"seconds", now_}}.dump());
    };
    // A hint, like the box reply below, leaves shownFor_ alone, so it does not put off the next
    // tap.
    c->observers.onHint = [this](const std::string& text) {
        emit_(json{{"event", "tutorialHint"}, {"text", text}, {"seconds", now_}}.dump());
    };
    c->observers.onBoxReply = [this](const std::string& result, const std::vector<std::string>& items) {
        emit_(json{{"event", "tutorialBox"}, {"result", result}, {"items", items}, {"seconds", now_}}.dump());
    };
    // The first step may have begun in the frame that made the controller.
    if (c->currentStep != TutorialController::EStep::None) {
        c->observers.onStep(c->currentStep);
        // The step's number doubles as the index of its bubble. Bubbles are built at scale 0, so a
        // height above 0 means this one has already begun to open.
        const int bubble = static_cast<int>(c->currentStep);
        if (bubble >= 0 && bubble < static_cast<int>(c->listScriptes.size()) && c->listScriptes[static_cast<size_t>(bubble)] &&
            c->listScriptes[static_cast<size_t>(bubble)]->GetTransform()->LocalScale().y > 0)
            c->observers.onBubble(bubble, c->BubbleText(bubble));
    }
}

// The timer restarts only when a tap was really sent; with no visible target the bot tries again
// next frame.
void TutorialBot::Tap(engine::GameObject* go) {
    Vector2 at;
    if (!Centre(go, at)) return;
    Input::InjectTap(at);
    shownFor_ = 0;
}

// Advances one swipe by one frame per call, with swipeFrame_ as its state: 0 puts the finger down,
// 1 to 199 drag or hold, and anything later lifts it. A change of wanted direction also lifts it,
// so the swipe to the left starts with a fresh touch.
void TutorialBot::Swipe(TutorialController& c) {
    // To the right until the camera has turned that way, then to the left; a finger held after the
    // drag keeps the camera turning.
    const bool right = !c.isRightComplete;
    const float dir = right ? 1.0f : -1.0f;
    const float w = static_cast<float>(engine::UIScreen::Width());
    const float h = static_cast<float>(engine::UIScreen::Height());
    // A third of the screen's width: 360 at 1080 wide, 240 at 720.
    const float reach = 360.0f * w / 1080.0f;
    if (swipeFrame_ == 0) {
        swipeFrom_ = Vector2{w * 0.5f, h * 0.7f};
        swipeRight_ = right;
        Input::InjectTouchDown(swipeFrom_);
    } else if (swipeRight_ == right && swipeFrame_ < 200) {
        // Frame 10 is halfway (t = 0.5); from frame 20 on t stays 1 and the finger rests at full
        // reach.
        const float t = std::min(1.0f, swipeFrame_ / 20.0f);
        Input::InjectTouchMove(Vector2{swipeFrom_.x + dir * reach * t, swipeFrom_.y});
    } else {
        Input::InjectTouchUp(swipeFrom_);
        // The increment below turns -1 into 0, so the next call begins a new swipe.
        swipeFrame_ = -1;
    }
    ++swipeFrame_;
}

void TutorialBot::ReportCaddie(TutorialController& c) {
    UIAvatar* a = c.avatar.Get();
    if (!a || !a->avatarImage) return;
    // At rest at either end of its slide: in sight, or out of it past the screen's edge.
    const float side = std::fabs(a->originImagePositionX), x = a->ImagePositionX();
    const bool shown = a->avatarImage->GetGameObject()->ActiveInHierarchy();
    // The exact comparison is meant: with a side of 140 the caddie rests in sight at -140 and out
    // of it at 140, and a position between them is a slide under way, which is not reported. A
    // hidden picture counts as out wherever it stands.
    const bool in = shown && x == -side;
    if (!in && shown && x != side) return;
    // The initial -1 matches neither state, so the first rest is reported and later ones only when
    // they differ.
    if (static_cast<int>(in) == caddieIn_) return;
    caddieIn_ = in;
    const int i = a->currentAvatarIndex;
    const std::string name = i >= 0 && i < static_cast<int>(a->infos.size()) ? a->infos[static_cast<size_t>(i)].name : "";
    emit_(json{{"event", "tutorialCaddie"}, {"shown", in}, {"avatar", name}, {"step", TutorialController::ToString(c.currentStep)},
               {"seconds", now_}}
              .dump());
}

void TutorialBot::Frame(engine::Engine& engine) {
    now_ = engine.TimeSinceStart();
    TutorialController* c = controller_.Get();
    if (!c) {
        c = engine::FindObjectOfType<TutorialController>();
        if (!c) return;
        Hook(c);
    }
    shownFor_ += engine::Time::DeltaTime();
    ReportCaddie(*c);
    using S = TutorialController::EStep;
    // The swipe practice comes before the reading delay because a drag needs a call each frame.
    if (c->currentStep == S::Step2 && c->isUpdate) {
        Swipe(*c);
        return;
    }
    if (swipeFrame_ > 0) {  // the practice ended mid-swipe
        Input::InjectTouchUp(swipeFrom_);
        swipeFrame_ = 0;
    }
    if (shownFor_ < kReadSeconds) return;
    if (c->isTouch && c->onNextStep && c->touchRect && c->touchRect->ActiveInHierarchy()) {
        Tap(c->touchRect.Get());
        return;
    }
    // Takes two passes: one tap opens the list, a later one picks the second card. Each tap
    // restarts the timer, so they are at least kReadSeconds apart, and it stops once the second id
    // is selected.
    if (c->currentStep == S::Step6 && c->isUpdate) {
        TutorialBallList* list = c->ballList.Get();
        if (!list || c->listItemId.size() < 2) return;
        const bool focus = list->SelectedItemID == c->listItemId[1];
        if (!list->IsDisplayed() && !focus) Tap(list->button.Get());
        else if (list->IsDisplayed() && !focus && list->cards.size() >= 2) Tap(list->cards[1].Get());
    }
}

// Pulls are allowed only in Step4 and Step6; in Step6 an open ball list holds them back.
bool TutorialBot::MayPull() const {
    TutorialController* c = controller_.Get();
    if (!c || !c->isUpdate) return false;
    TutorialGolfer* g = c->golfer.Get();
    if (c->currentStep == TutorialController::EStep::Step4) return g && g->IsUsableBall;
    if (c->currentStep == TutorialController::EStep::Step6) {
        TutorialBallList* list = c->ballList.Get();
        return g && g->IsUsePulling && list && !list->IsDisplayed();
    }
    return false;
}

bool TutorialBot::Finished() const {
    // seen_ keeps a home screen shown before the tutorial from counting as its end.
    if (!seen_ || controller_) return false;
    InterfaceManager* ui = InterfaceManager::Existing();
    return engine::SceneManager::ActiveScene().Name() == NetworkManager::mainSceneName && ui &&
           ui->DisplayedScreenName() == "home";
}

}  // namespace golf::content

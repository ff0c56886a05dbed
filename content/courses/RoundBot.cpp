/*
 * Plays golf turns without a person by stepping the engine and injecting touches, and reports what
 * happens as JSON lines through a callback. A text plan is parsed into turns, and the run takes
 * the entry that belongs to the current turn number. The round's observers only note events in
 * local variables during a step; the loop then handles the end of a turn, the end of the game and
 * the current phase, in that order. A pull passes through press, drag, settle, hold and release,
 * and its shot line is kept back until the turn ends. The run finishes as ended, or as stuck when
 * its frames are used up.
 */
#include "content/courses/RoundBot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/Golfer.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/InputControl.h"
#include "game/gameplay/ShotController.h"
#include "game/gameplay/ShotMath.h"
#include "game/rounds/AIGolfer.h"
#include "game/rounds/Balloon.h"
#include "game/rounds/GameManager.h"
#include "game/ui/GameHUD.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/UIRuleContextPopup.h"

namespace golf::content {

using engine::Input;
using engine::Vector2;
using engine::Vector3;
using nlohmann::json;

// Accepts a surface by its lower-case name or by its enum number written as text. The match is
// exact, so "Rough" or a name with a space gives nothing.
std::optional<EFieldType> ParseSurface(const std::string& text) {
    static const std::pair<const char*, EFieldType> names[] = {
        {"none", EFieldType::None}, {"hazard", EFieldType::Hazard}, {"fairway", EFieldType::Fairway},
        {"rough", EFieldType::Rough}, {"road", EFieldType::Road},    {"bunker", EFieldType::Bunker},
        {"fairway2", EFieldType::Fairway2}};
    for (const auto& [name, type] : names)
        if (text == name || text == std::to_string(static_cast<int>(type))) return type;
    return std::nullopt;
}

// Splits the plan at semicolons and reads each part as one turn.
// "0,0.8,5;timeout;result:120:rough" gives three turns: a pull, a turn left to run out and a given
// rest. The first part that does not read ends the parse with its error, and no turns are
// returned.
std::optional<std::vector<BotTurn>> ParseBotPlan(const std::string& text, std::string& error) {
    std::vector<BotTurn> out;
    size_t start = 0;
    // The comparison includes the end of the text, so a trailing semicolon yields one more, empty
    // part, which is then refused. An empty plan is refused the same way.
    while (start <= text.size()) {
        size_t semi = text.find(';', start);
        std::string part = text.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        BotTurn t;
        if (part == "timeout") {
            t.timeout = true;
        } else if (part.rfind("result:", 0) == 0) {
            const std::string rest = part.substr(7);
            const size_t colon = rest.find(':');
            float dist = 0;
            char tail = 0;
            std::optional<EFieldType> surface;
            if (colon != std::string::npos) surface = ParseSurface(rest.substr(colon + 1));
            // The extra %c detects leftovers: "120" converts one item, while "120m" converts two
            // and is refused. The surface is tested in the same condition, which is what allows it
            // to be dereferenced below.
            if (colon == std::string::npos || std::sscanf(rest.substr(0, colon).c_str(), "%f%c", &dist, &tail) != 1 ||
                !std::isfinite(dist) || dist < 0 || dist > 10000 || !surface) {
                error = "plan turn '" + part + "' is not result:DIST:SURFACE (DIST 0 to 10000; SURFACE none, hazard, fairway, "
                        "rough, road, bunker or fairway2)";
                return std::nullopt;
            }
            t.result = std::make_pair(dist, *surface);
        } else {
            float v[3];
            char tail = 0;
            // Exactly three items must convert; a trailing character would make it four. The count
            // is tested first, since with fewer items part of `v` is unset. The finite tests are
            // needed because %f also reads nan, which would pass the range checks below, where a
            // comparison with it is false.
            if (std::sscanf(part.c_str(), "%f,%f,%f%c", &v[0], &v[1], &v[2], &tail) != 3 || !std::isfinite(v[0]) ||
                !std::isfinite(v[1]) || !std::isfinite(v[2])) {
                error = "plan turn '" + part + "' is neither SIDE,RATE,ARROW nor timeout";
                return std::nullopt;
            }
            if (v[1] < 0.5f || v[1] > 1.2f) {
                error = "plan turn '" + part + "': RATE must lie between 0.5 and 1.2";
                return std::nullopt;
            }
            if (std::fabs(v[2]) > 45.0f) {
                error = "plan turn '" + part + "': ARROW must lie between -45 and 45";
                return std::nullopt;
            }
            if (std::fabs(v[0]) > 20.0f) {
                error = "plan turn '" + part + "': SIDE must lie between -20 and 20";
                return std::nullopt;
            }
            t.side = v[0];
            t.rate = v[1];
            t.arrow = v[2];
        }
        out.push_back(t);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    if (out.empty()) {
        error = "the plan has no turn";
        return std::nullopt;
    }
    return out;
}

RoundBot::RoundBot(Settings settings, std::function<void(const std::string&)> emit)
    : settings_(std::move(settings)), emit_(std::move(emit)) {}

namespace {

// The arrow angle as checks compare it: nine significant digits, enough to tell any two floats apart.
double NineDigits(double v) {
    // Prints the value and reads it back, so the JSON carries the short form. The float 0.1
    // widened to double is 0.10000000149..., and it comes out as 0.100000001.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return std::strtod(text, nullptr);
}

json Vec(const Vector3& v) { return json::array({v.x, v.y, v.z}); }

// The start button of the map's rule popup while it is up, else null.
engine::RectTransform* RuleStartButton() {
    // Walks from the interface manager to the button and gives null as soon as a link is missing,
    // so it can be asked in any frame, also before the interface exists.
    InterfaceManager* im = InterfaceManager::Existing();
    ScreenGroup* group = im ? im->GetScreenGroup() : nullptr;
    UIRuleContextPopup* rule = group ? group->GetPopupCompoenent<UIRuleContextPopup>() : nullptr;
    if (!rule || !rule->IsDisplayed()) return nullptr;
    engine::Transform* button = rule->GetTransform()->Find("StartButton");
    return button ? button->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr;
}
json Px(const Vector2& v) { return json::array({v.x, v.y}); }
const char* PipName(GameHUD::ECountColor c) {
    switch (c) {
        case GameHUD::ECountColor::Gray: return "gray";
        case GameHUD::ECountColor::Red: return "red";
        case GameHUD::ECountColor::Yellow: return "yellow";
        case GameHUD::ECountColor::Green: return "green";
    }
    return "gray";
}
// The driver banner the HUD shows for the turn, when it shows one.
void AddDriverBanner(json& line, GameHUD* hud) {
    // The "driver" key is left out altogether when no banner is up, so its absence in a turnStart
    // line is meaningful.
    if (hud && hud->DriverBannerShown() && hud->textDriverDisplayName) line["driver"] = hud->textDriverDisplayName->GetText();
}

}  // namespace

// Runs until the game ends, the caller's `finished` test says so, or the frames for `secondsLimit`
// are used up. The limit counts simulated frames and not real time, so a slow machine does not
// shorten a run.
RoundBot::Outcome RoundBot::Run(engine::Engine& engine, float secondsLimit, const std::function<void()>& onFrame) {
    enum class Phase { WaitTurn, SwipePress, Swipe, SwipeRelease, Press, Drag, Settle, Hold, WaitShot, WaitEnd };
    Phase phase = Phase::WaitTurn;
    int turn = 0;
    // Set by the observers while the engine steps and cleared by the loop when it has dealt with
    // them, so an event that falls in the middle of a phase is not lost.
    bool turnReady = false, turnEnded = false, gameEnded = false;
    bool turnTimeout = false;
    float turnDistance = 0;
    EFieldType turnField = EFieldType::None;
    std::vector<std::string> cameraStates;
    bool shotLaunched = false;
    EBallFlightType flight = EBallFlightType::None;
    bool perfect = false;
    Vector2 pressPx, releasePx, target;
    int wait = 0;
    BotTurn plan;
    json shotLine;
    // True while `shotLine` holds a shot that still has to be reported. It goes out at the turn's
    // end, when the flight type and the camera states are complete.
    bool havePull = false;
    GameManager* hooked = nullptr;
    int balloonHits = 0;
    // The balloon's hit handler captures this call's locals too: it is taken off on the way out.
    struct BalloonHook {
        // A Ref and not a pointer, because the balloon may be destroyed first. The destructor then
        // finds null and has nothing to remove.
        engine::Ref<BalloonControl> balloon;
        engine::Event<>::Id id{};
        ~BalloonHook() {
            if (BalloonControl* b = balloon.Get()) b->onDetected.Remove(id);
        }
    } balloonHook;
    float shotSeconds = 0;
    int ruleShownFrames = 0;
    constexpr int kRuleReadFrames = 50;  // one second
    // The observers capture this call's locals: they are taken off again on every way out.
    struct Unhook {
        // A reference to the `hooked` variable, so the destructor sees the manager hooked last and
        // not the null of the start. The observers are cleared only if that manager is still the
        // current instance, since a replaced one may no longer exist.
        GameManager*& gm;
        ~Unhook() {
            if (gm && GameManager::Instance() == gm) gm->observers = {};
        }
    } unhook{hooked};

    // Rounded up, so a limit that is not a whole number of frames still gets its last one. At 50
    // frames a second, 10.01 seconds gives 501 frames.
    const int maxFrames = static_cast<int>(std::ceil(secondsLimit / kFrame));
    for (int frame = 0; frame < maxFrames; ++frame) {
        // A caller with more to drive than this engine supplies its own step, which then replaces
        // the plain one. Either way one pass of the loop is one frame.
        if (settings_.step) settings_.step(engine, kFrame);
        else engine.Step(kFrame);
        if (onFrame) onFrame();
        if (settings_.finished && settings_.finished()) {
            emit_(json{{"event", "done"}, {"frames", frame + 1}, {"seconds", engine.TimeSinceStart()}}.dump());
            return Outcome::Ended;
        }
        GameManager* gm = GameManager::Instance();
        // A new manager gets the observers as well, so the run carries on when the round object is
        // replaced. Comparing with `hooked` keeps them from being set again in each frame.
        if (gm && gm != hooked) {
            hooked = gm;
            gm->observers.onTurnReady = [&] { turnReady = true; };
            // The launch time is taken here, inside the step, because the line that reports it may
            // be written later.
            gm->observers.onShot = [&](EBallFlightType t, bool p) {
                shotLaunched = true;
                shotSeconds = engine.TimeSinceStart();
                flight = t;
                perfect = p;
            };
            gm->observers.onCameraState = [&](int s) {
                cameraStates.push_back(CameraController::ToString(static_cast<CameraController::ECameraState>(s)));
            };
            gm->observers.onTurnEnd = [&](Golfer*, float d, EFieldType f, bool timeout) {
                turnEnded = true;
                turnDistance = d;
                turnField = f;
                turnTimeout = timeout;
            };
            gm->observers.onGameEnd = [&] { gameEnded = true; };
        }
        // Between rounds there is nothing to drive; the phase stays as it is and the next frame
        // looks again.
        if (!gm) continue;
        // A hit of the balloon is reported when it happens, with the engine's time.
        if (!balloonHook.balloon && frame % 25 == 0)
            if (BalloonControl* b = engine::FindObjectOfType<BalloonControl>()) {
                // The search of the scene runs on one frame in 25 and only while no balloon is
                // held. When a held balloon is destroyed the Ref reads as null, and the search
                // starts again.
                balloonHook.balloon = engine::Ref<BalloonControl>(b);
                balloonHook.id = b->onDetected.Add([&balloonHits] { ++balloonHits; });
            }
        // The handler only counts, so two hits within one step still give two lines.
        while (balloonHits > 0) {
            --balloonHits;
            emit_(json{{"event", "balloonHit"}, {"turn", turn}, {"seconds", engine.TimeSinceStart()}}.dump());
        }
        Golfer* golfer = gm->CurrentGolfer();
        // Null when the golfer has no input of its own. WaitTurn does not start a pull until this
        // is set, and the pull phases rely on that.
        UIController* ctrl = golfer && golfer->InputEvent() ? golfer->InputEvent()->Controller() : nullptr;

        // Handled before the end of the game, so the last turn's lines come before gameEnd when
        // both happen in one step.
        if (turnEnded) {
            turnEnded = false;
            // The held shot line is completed and sent ahead of turnEnd. Turns without a pull or a
            // computer's shot skip this.
            if (havePull) {
                shotLine["flightType"] = shot::ToString(flight);
                shotLine["perfect"] = perfect;
                shotLine["cameraStates"] = cameraStates;
                emit_(shotLine.dump());
            }
            json e{{"event", "turnEnd"}, {"turn", turn}, {"golferId", golfer ? golfer->ID() : -1}, {"timeOut", turnTimeout},
                   {"seconds", engine.TimeSinceStart()}};
            e["surface"] = static_cast<int>(turnField);
            e["distance"] = turnDistance;
            if (golfer) {
                e["best"] = golfer->GetTurnInfo().BestDistance();
                e["total"] = golfer->GetTurnInfo().TotalDistance();
            }
            // Adds what the HUD displays beside the golfer's own numbers, so the two can be
            // compared: both distance texts and the pip colours of the panel the HUD is drawing.
            if (GameHUD* hud = gm->HUD()) {
                auto& p = hud->profileList[static_cast<size_t>(hud->drawIndex)];
                e["hud"] = json::array({p.textDistanceValue1 ? p.textDistanceValue1->GetText() : "",
                                        p.textDistanceValue2 ? p.textDistanceValue2->GetText() : ""});
                json pips = json::array();
                for (auto c : hud->PipColors(hud->drawIndex)) pips.push_back(PipName(c));
                e["pips"] = pips;
            }
            emit_(e.dump());
            // The turn may end in any phase, for instance when its time runs out before the
            // release. The machine returns to the start and waits for the next onTurnReady.
            phase = Phase::WaitTurn;
            havePull = false;
        }
        if (gameEnded) {
            emit_(json{{"event", "gameEnd"}, {"turns", turn}, {"roundCount", gm->RoundCount()}}.dump());
            // These seconds are the frames of this run times the frame length, whereas the
            // `finished` exit above reports the engine's time since its start.
            emit_(json{{"event", "done"}, {"frames", frame + 1}, {"seconds", (frame + 1) * kFrame}}.dump());
            return Outcome::Ended;
        }
        switch (phase) {
            case Phase::WaitTurn: {
                // A map's rule before its first game: read for a moment, then started as a person does.
                if (!turnReady) {
                    // Counts the frames in a row in which the rule popup is up, starting from 0
                    // again whenever it is gone. The test for equality makes it a single tap at
                    // frame 50, not one in each later frame.
                    engine::RectTransform* start = RuleStartButton();
                    ruleShownFrames = start ? ruleShownFrames + 1 : 0;
                    if (ruleShownFrames == kRuleReadFrames) Input::InjectTap(start->WorldPosition());
                }
                // Leaving here keeps `turnReady` set, so the turn is taken up in a later frame
                // once a golfer is there. The `mayPull` and controller tests below wait in the
                // same way.
                if (!turnReady || !golfer) break;
                if (settings_.mayPull && !settings_.mayPull()) break;
                // The other seat's turn is announced and then only watched. It still raises
                // `turn`, and the plan is indexed by that number: if the opponent opens, this
                // seat's first pull is turn 2 and takes the plan's second entry.
                if (settings_.ownTurnsOnly && !golfer->hasAuthority()) {
                    turnReady = false;
                    ++turn;
                    json start{{"event", "turnStart"}, {"turn", turn}, {"golferId", golfer->ID()}, {"mine", false},
                               {"wind", Vec(gm->WindVector())}};
                    AddDriverBanner(start, gm->HUD());
                    emit_(start.dump());
                    havePull = false;
                    // The other seat's shot is reported when it is the computer's.
                    cameraStates.clear();
                    shotLaunched = false;
                    flight = EBallFlightType::None;
                    perfect = false;
                    phase = Phase::WaitEnd;
                    break;
                }
                if (!ctrl) break;
                turnReady = false;
                ++turn;
                // The wind is set before the turnStart line is built, so the line reports the wind
                // the turn is played in.
                if (settings_.wind) gm->SetWindVector(*settings_.wind);
                // Turns count from 1 and the plan from 0, so turn 3 reads entry 2. Turns beyond
                // the plan's end use a default BotTurn.
                plan = turn - 1 < static_cast<int>(settings_.plan.size()) ? settings_.plan[static_cast<size_t>(turn - 1)]
                                                                            : BotTurn{};
                json start{{"event", "turnStart"}, {"turn", turn}, {"golferId", golfer->ID()},
                           {"maxTurnTime", gm->HUD() ? gm->HUD()->MaxTurnTime() : 0.0f}, {"wind", Vec(gm->WindVector())}};
                AddDriverBanner(start, gm->HUD());
                emit_(start.dump());
                cameraStates.clear();
                shotLaunched = false;
                flight = EBallFlightType::None;
                perfect = false;
                // No touch is made in either case; the turn ends by its clock or by the computer's
                // shot.
                if (plan.timeout || settings_.computerGolfer) {
                    phase = Phase::WaitEnd;
                    break;
                }
                if (plan.result) {
                    // The rest as given, reported the way the host reports a ball's rest.
                    const auto [distance, surface] = *plan.result;
                    // The shot is closed first and the rest is set up after it, with the shot line
                    // between the two. That line goes out at once and `havePull` stays false, so
                    // the turn's end does not report it again.
                    gm->UpdateAfterShooting(EBallFlightType::None, false);
                    emit_(json{{"event", "shot"}, {"turn", turn}, {"result", {{"distance", distance},
                                                                            {"surface", static_cast<int>(surface)}}}}
                              .dump());
                    gm->RpcSetupNextTurn(distance, surface);
                    phase = Phase::WaitEnd;
                    break;
                }
                phase = settings_.swipePixels != 0 ? Phase::SwipePress : Phase::Press;
                break;
            }
            case Phase::SwipePress: {
                const Vector2 b = ctrl->BallImageScreenPosition();
                // The swipe starts 300 interface units above the ball, away from the ball itself,
                // so that it is not taken as a pull. `target` holds its starting point until the
                // release.
                target = Vector2{b.x, b.y + 300.0f * ctrl->PixelsPerUnit()};
                Input::InjectTouchDown(target);
                wait = 0;
                phase = Phase::Swipe;
                break;
            }
            case Phase::Swipe: {
                ++wait;
                // Covers the distance in ten frames and then rests for two before the release.
                // With 200 pixels the pointer is 100 along after five frames.
                Input::InjectTouchMove(Vector2{target.x + settings_.swipePixels * std::min(1.0f, wait / 10.0f), target.y});
                if (wait >= 12) phase = Phase::SwipeRelease;
                break;
            }
            case Phase::SwipeRelease:
                Input::InjectTouchUp(Vector2{target.x + settings_.swipePixels, target.y});
                phase = Phase::Press;
                // Keeps the press back for one frame, so the swipe's release is processed before
                // the next touch goes down.
                wait = 1;
                break;
            case Phase::Press: {
                if (wait-- > 0) break;
                pressPx = ctrl->BallImageScreenPosition();
                Input::InjectTouchDown(pressPx);
                const float ppu = ctrl->PixelsPerUnit();
                // Turns the planned rate into a downward pull in interface units: 0.5 gives 50.01
                // and 0.67 gives 150.01. The sideways part below is 25 units for each unit of
                // side, so a side of 2 pulls 50 units across. Both are scaled to pixels for the
                // target.
                const float dy = 100.0f * (0.5f + (plan.rate - 0.5f) / 0.17f) + 0.01f;
                const float dx = plan.side / 0.04f;
                target = Vector2{pressPx.x + dx * ppu, pressPx.y - dy * ppu};
                wait = 0;
                phase = Phase::Drag;
                break;
            }
            case Phase::Drag: {
                ++wait;
                // Six moves in even steps: the third is halfway and the sixth lands exactly on the
                // target.
                const float t = std::min(1.0f, wait / 6.0f);
                Input::InjectTouchMove(Vector2::Lerp(pressPx, target, t));
                if (wait >= 6) {
                    wait = 0;
                    phase = Phase::Settle;
                }
                break;
            }
            case Phase::Settle: {
                // The pull rate is measured before each update moves the pulled ball, and a still
                // pointer sends no update: one more small move lets the rate catch up.
                if (++wait == 1) {
                    // The target itself is moved, not just the pointer, so the later release
                    // happens where the pointer really is.
                    target.y -= 0.01f;
                    Input::InjectTouchMove(target);
                }
                // The nudge goes out in the first frame and the search below waits for the third,
                // by which time the controller has updated its rate. The arrow's speed depends on
                // that rate, so searching earlier would predict the wrong swing.
                if (wait < 3) break;
                const float step = UIController::PhaseSpeed(ctrl->arrowRotSpeed, ctrl->ballConcStat, ctrl->distYrate) *
                                   engine::Time::FixedDeltaTime();
                // Enough steps for one full swing and one to spare: a step of 0.1 gives 63 + 1 =
                // 64. The lower bound on the step prevents a division by zero when the arrow
                // stands still.
                const int span = static_cast<int>(std::ceil(2.0f * engine::Mathf::PI / std::max(step, 1e-4f))) + 1;
                int bestK = 1;
                float bestErr = 1e9f;
                for (int k = 1; k <= span; ++k) {
                    // The arrow's angle k steps ahead, predicted from the swing's sine. If the
                    // planned angle lies beyond the arrow's maximum, the nearest point of the
                    // swing is chosen.
                    const float a = -std::sin(ctrl->currentArrowRot + k * step) * ctrl->arrowMaxAngle;
                    const float err = std::fabs(a - plan.arrow);
                    // The arrow passes most angles twice in a swing. The small margin keeps the
                    // earlier of two practically equal moments, so the hold is no longer than
                    // needed.
                    if (err < bestErr - 1e-6f) {
                        bestErr = err;
                        bestK = k;
                    }
                }
                // A release injected now is seen after the next frame's swing step: k steps ahead
                // means k - 1 more frames of holding first.
                wait = bestK - 1;
                // The case runs on into Hold in this same frame. With bestK 1 the release goes out
                // at once; with bestK 4 three frames are held and the fourth releases.
                phase = Phase::Hold;
            }
                [[fallthrough]];
            case Phase::Hold: {
                if (wait > 0) {
                    --wait;
                    break;
                }
                releasePx = target;
                // Rate and pulling position are read before the release is injected, while the
                // controller still holds the pull.
                shotLine = json{{"event", "shot"}, {"turn", turn}, {"press", Px(pressPx)}, {"release", Px(releasePx)},
                                {"distYrate", ctrl->distYrate}, {"pullingPower", Vec(ctrl->GetPullingPosition())}};
                Input::InjectTouchUp(target);
                phase = Phase::WaitShot;
                wait = 0;
                break;
            }
            case Phase::WaitShot: {
                // The release is seen in the next frame; report what the controller held then.
                if (wait++ == 0) {
                    // First frame after the release: the arrow's angle is noted, and the outcome
                    // is left for the next pass.
                    shotLine["arrowAngle"] = NineDigits(ctrl->ArrowAngle());
                    break;
                }
                // A release need not become a shot. When it does not, the line carries the reason,
                // and it is still reported at the turn's end.
                const bool shotFired = golfer->LastRelease() == Golfer::EReleaseResult::Shot;
                shotLine["shot"] = shotFired;
                if (!shotFired) shotLine["reason"] = Golfer::ToString(golfer->LastRelease());
                havePull = true;
                phase = Phase::WaitEnd;
                break;
            }
            case Phase::WaitEnd:
                // The computer golfer's shot, reported as the bot's own are.
                if ((settings_.computerGolfer || dynamic_cast<AIGolfer*>(golfer)) && shotLaunched && !havePull) {
                    // The computer makes no touches, so its line is built when its launch is seen.
                    // Setting `havePull` afterwards keeps this from happening twice in a turn and
                    // lets the turn's end send the line.
                    shotLine = json{{"event", "shot"}, {"turn", turn}, {"golfer", "computer"}, {"shot", true},
                                    {"seconds", shotSeconds}};
                    // For an AI golfer the angle, rate and ball come from what it recorded at its
                    // own release, since there is no pull of the bot to read them from.
                    if (auto* ai = dynamic_cast<AIGolfer*>(golfer)) {
                        shotLine["arrowAngle"] = NineDigits(ai->releaseArrowAngle);
                        shotLine["distYrate"] = ai->releasePullRate;
                        shotLine["ball"] = ai->selectedItemId;
                    }
                    havePull = true;
                }
                break;
        }
    }
    // Reached only when the frames have run out. The phase is reduced to three descriptions, with
    // everything from the swipe to the check of the shot counted as the middle of a pull, and a
    // state of -1 means no round existed.
    const char* where = "waiting";
    switch (phase) {
        case Phase::WaitTurn: where = "waiting for a turn"; break;
        case Phase::WaitEnd: where = "waiting for the turn's end"; break;
        default: where = "in the middle of a pull"; break;
    }
    GameManager* gm = GameManager::Instance();
    emit_(json{{"event", "stuck"}, {"turn", turn}, {"where", where},
               {"gameState", gm ? static_cast<int>(gm->GameState()) : -1}}
              .dump());
    return Outcome::Stuck;
}

}  // namespace golf::content

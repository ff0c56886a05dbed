/*
 * Plays single-play games from start to end by stepping frames and injecting taps. For each game
 * Run lets a RoundBot play the round, then loops frame by frame through error popups, the reward
 * box and the end popup until the next round, the home screen or the exit is reached. A shared
 * Watch is hooked into the frames of both phases; it emits popups and goals as JSON lines and
 * stamps the round's own lines with the game number. Screens are looked up anew each frame, and
 * buttons are found by child name and tapped at their centre.
 */
#include "content/courses/SingleBot.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/account/HomeScreens.h"
#include "game/account/PlayerData.h"
#include "game/network/NetworkManager.h"
#include "game/rounds/GameManager.h"
#include "game/rounds/SingleplayMode.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/ShotOutResultPopup.h"
#include "game/ui/SingleEndPopup.h"
#include "game/ui/StockPopups.h"

namespace golf::content {

using nlohmann::json;

// Matches the exact lower-case words; anything else, the empty text included, gives no value, so
// the caller must handle a wrong option.
std::optional<SingleBot::EEnd> SingleBot::ParseEnd(const std::string& text) {
    if (text == "exit") return EEnd::Exit;
    if (text == "restart") return EEnd::Restart;
    if (text == "advert") return EEnd::Advert;
    return std::nullopt;
}

SingleBot::SingleBot(Settings settings, std::function<void(const std::string&)> emit)
    : settings_(std::move(settings)), emit_(std::move(emit)) {}

// All conditions must hold at once: the player data loaded, "home" as the displayed screen and the
// main scene active. Run uses this to tell that a game has been left for good, so a home screen
// without its scene must not count.
bool SingleBot::AtHome() {
    InterfaceManager* im = InterfaceManager::Existing();
    PlayerData* store = PlayerData::Existing();
    return im && store && store->LoadCompleted() && !im->IsNotMainScreen() && im->DisplayedScreenName() == "home" &&
           engine::SceneManager::ActiveScene().Name() == NetworkManager::mainSceneName;
}

// Takes the first row whose tee matches; the row's index is also the card's index handed to
// OnSingle. An empty answer means the card was pressed, not that the course has finished loading.
std::string SingleBot::StartFromHome(const std::string& tee) {
    PlayerData* store = PlayerData::Existing();
    InterfaceManager* im = InterfaceManager::Existing();
    UIHome* home = im ? im->GetUIComponent<UIHome>("home") : nullptr;
    if (!store || !home) return "no home screen";
    for (size_t i = 0; i < store->singleMapUIData.size(); ++i) {
        const auto& row = store->singleMapUIData[i];
        if (row.enterTeeName != tee) continue;
        // Relies on the order of EEntryfeeCheck: values from MovingBalloon upwards are checked
        // against the timed map, lower ones start without this check.
        if (row.entryfeeCheck >= PlayerData::EEntryfeeCheck::MovingBalloon && !store->IsTimedMapOpen(row.entryfeeCheck))
            return "the card of " + tee + " is locked until its box can be had again";
        home->OnSingle(static_cast<int>(i));
        return "";
    }
    return "no card for " + tee;
}

namespace {

ScreenGroup* CurrentGroup() {
    InterfaceManager* im = InterfaceManager::Existing();
    return im ? im->GetScreenGroup() : nullptr;
}

// The centre of a child button of `parent` named `name`, in screen pixels.
std::optional<engine::Vector2> ButtonAt(engine::Component* parent, const char* name) {
    // Gives no value when the parent, the child or its RectTransform is missing or the child is
    // inactive, so a hidden button is never tapped.
    if (!parent) return std::nullopt;
    engine::Transform* t = parent->GetTransform()->Find(name);
    if (!t || !t->GetGameObject()->ActiveInHierarchy()) return std::nullopt;
    auto* rt = t->GetGameObject()->GetComponent<engine::RectTransform>();
    if (!rt) return std::nullopt;
    engine::Vector2 c[4];
    rt->GetWorldCorners(c);
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 200) and (300,
    // 260) give (200, 230).
    return (c[0] + c[2]) * 0.5f;
}

// An error popup's own title field comes first, then a child named "Title" that carries a Text;
// with neither the title is empty.
std::string TitleOf(UIPopup* p) {
    if (auto* e = dynamic_cast<ErrorPopup*>(p); e && e->titleText) return e->titleText->text;
    if (engine::Transform* t = p->GetTransform()->Find("Title"))
        if (auto* text = t->GetGameObject()->GetComponent<engine::Text>()) return text->text;
    return "";
}

}  // namespace

// What the bot watches every frame: popups showing, the goal area's reports, the end screens.
struct SingleBot::Watch {
    std::function<void(const std::string&)> emit;
    engine::Engine* engine = nullptr;
    // Run sets both at the start of a game; `turn` then follows the round bot's "turnStart" lines,
    // so that a goal can be reported with its turn.
    int game = 0, turn = 0;
    // Whether each popup showed at the last look; popups of an unloaded scene drop out.
    std::vector<std::pair<engine::Ref<UIPopup>, bool>> shown;
    // The success flag as last seen, kept so that a goal is reported once when the flag rises and
    // not on each frame it stays up.
    bool goal = false;
    bool boxShown = false;
    int boxFrames = 0;
    int endFrames = 0;        // frames the end popup has been ready
    bool endReported = false;

    double Seconds() const { return engine ? engine->TimeSinceStart() : 0; }

    // Passes on a line of the round bot with the game number added: in game 2,
    // {"event":"turnStart","turn":3} also gets "game":2 and sets `turn` to 3. Parsing is told not
    // to throw, and text that is no JSON goes through unchanged.
    void Line(const std::string& l) {
        auto j = json::parse(l, nullptr, false);
        if (!j.is_discarded() && j.value("event", "") == "turnStart") turn = j.value("turn", 0);
        if (!j.is_discarded()) j["game"] = game;
        emit(j.is_discarded() ? l : j.dump());
    }

    void Frame() {
        ScreenGroup* group = CurrentGroup();
        // Entries whose popup has been destroyed go first, so the search below compares live
        // popups only.
        std::erase_if(shown, [](const auto& e) { return !e.first; });
        if (group)
            for (auto& ref : group->arrPopup) {
                UIPopup* p = ref.Get();
                if (!p) continue;
                const bool now = p->IsDisplayed();
                auto it = std::find_if(shown.begin(), shown.end(), [p](const auto& e) { return e.first.Get() == p; });
                // A popup seen for the first time starts as hidden; if it is already showing, it
                // is still reported.
                if (it == shown.end()) it = shown.insert(shown.end(), {ref, false});
                bool& was = it->second;
                if (now && !was)
                    emit(json{{"event", "popup"}, {"game", game}, {"id", p->id}, {"title", TitleOf(p)}, {"text", p->GetMessage()},
                              {"seconds", Seconds()}}
                             .dump());
                // Stored on hiding as well, so the same popup is reported again when it reopens.
                was = now;
            }
        GameManager* gm = GameManager::Instance();
        // Only the desert highway mode is asked for a goal; with other modes the cast gives null
        // and no goal line is written.
        if (auto* desert = gm ? dynamic_cast<DesertHighwayMode*>(gm->GameMode()) : nullptr) {
            if (desert->isSuccessTurn && !goal)
                emit(json{{"event", "goal"}, {"game", game}, {"turn", turn}, {"seconds", Seconds()}}.dump());
            goal = desert->isSuccessTurn;
        }
    }
};

// The time limit is engine time and covers all games together, not each one. Ended means the last
// game was left as intended; running out of time, a missing button or a failed start from home
// gives Stuck.
RoundBot::Outcome SingleBot::Run(engine::Engine& engine, float secondsLimit, const std::function<void()>& onFrame) {
    // Shared because the round bot's line callback holds a copy of it as well as the frame hook.
    auto watch = std::make_shared<Watch>();
    watch->emit = emit_;
    watch->engine = &engine;
    const double end = engine.TimeSinceStart() + secondsLimit;
    auto frameHook = [&] {
        watch->Frame();
        if (onFrame) onFrame();
    };
    // One frame after the round, through the caller's step if given. The hook runs after the step,
    // so it sees what the frame changed.
    auto step = [&] {
        if (settings_.step) settings_.step(engine, RoundBot::kFrame);
        else engine.Step(RoundBot::kFrame);
        frameHook();
    };
    auto stuck = [&](const std::string& where) {
        emit_(json{{"event", "stuck"}, {"game", watch->game}, {"where", where}}.dump());
        return RoundBot::Outcome::Stuck;
    };
    for (int game = 1; game <= settings_.games; ++game) {
        watch->game = game;
        watch->turn = 0;
        emit_(json{{"event", "game"}, {"game", game}, {"seconds", engine.TimeSinceStart()}}.dump());
        RoundBot round(settings_.round, [watch](const std::string& l) { watch->Line(l); });
        // What is left of the common limit: with 600 s in all and 250 s used, this round gets 350
        // s.
        const float left = static_cast<float>(end - engine.TimeSinceStart());
        if (round.Run(engine, left, frameHook) != RoundBot::Outcome::Ended) return RoundBot::Outcome::Stuck;
        const bool last = game == settings_.games;
        // With three games and Restart, games 1 and 2 are restarted and game 3 is exited.
        const EEnd action = last ? EEnd::Exit : settings_.end;

        // The end of the game: the reward box, then its end popup (or straight home).
        int boxFrames = 0, readyFrames = 0, exitFrames = 0, errorFrames = 0;
        // `acted` is set by the tap on the end popup; from then on the loop only waits for its
        // effect and taps nothing more.
        bool acted = false, boxReported = false;
        for (;;) {
            // Checked at the top of each pass because the branches below use `continue`; none of
            // them can wait beyond the limit.
            if (engine.TimeSinceStart() > end) return stuck("after the game's end");
            step();
            ScreenGroup* group = CurrentGroup();
            // Tested before the popups, so a game that goes home without an end popup also
            // finishes here.
            if (SingleBot::AtHome()) break;
            if (acted) {
                // A restart: the next game's round is on its way. An exit from a course started
                // directly ends the run once the round is gone.
                GameManager* gm = GameManager::Instance();
                // Any state other than End shows that the next round has begun, and the outer loop
                // can hand it to a new round bot.
                if (action != EEnd::Exit && gm && gm->GameState() != EGameState::End) break;
                // Without a home tee the run ends 26 frames after the exit tap, giving the scene
                // time to close. With one, the loop waits for the home screen instead.
                if (action == EEnd::Exit && settings_.homeTee.empty() && ++exitFrames > 25) {
                    emit_(json{{"event", "exit"}, {"game", game}}.dump());
                    return RoundBot::Outcome::Ended;
                }
                continue;
            }
            // An error of the flow is read, then confirmed.
            ErrorPopup* error = group ? group->GetPopupCompoenent<ErrorPopup>() : nullptr;
            if (error && error->IsDisplayed()) {
                // Tapped once, on the 40th frame it shows; the equality keeps a popup that stays
                // up from being tapped again. The `continue` below holds back the box and the end
                // popup meanwhile.
                if (++errorFrames == 40)
                    if (auto at = ButtonAt(error->GetTransform()->Find("Panel") ? error->GetTransform()->Find("Panel")->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr, "ConfirmButton"))
                        engine::Input::InjectTap(*at);
                continue;
            }
            // Starts the count anew, so that a later error gets its own 40 frames and its own tap.
            errorFrames = 0;
            RewardBoxScreen* box = group ? group->GetUIComponent<RewardBoxScreen>() : nullptr;
            if (box && box->IsDisplayed() && box->GetGameObject()->ActiveSelf()) {
                // The items are reported once a game, however long the box stays open.
                if (!boxReported) {
                    boxReported = true;
                    emit_(json{{"event", "rewardBox"}, {"game", game}, {"items", box->itemIdList}}.dump());
                }
                // A tap now and then opens the box and turns its cards until the summary closes it.
                if (++boxFrames % 40 == 0) {
                    engine::Vector2 c[4];
                    // The corners are filled only when there is a RectTransform; without one the
                    // next line does not read them and taps a fixed point.
                    box->RectTr() ? box->RectTr()->GetWorldCorners(c) : void();
                    engine::Input::InjectTap(box->RectTr() ? (c[0] + c[2]) * 0.5f : engine::Vector2{540, 960});
                }
                continue;
            }
            auto* coinPopup = group ? group->GetPopupCompoenent<SingleEndPopup>() : nullptr;
            auto* resultPopup = group ? group->GetPopupCompoenent<ShotOutResultPopup>() : nullptr;
            UIPopup* shownPopup = nullptr;
            // A coin popup still counting up is not ready yet. If both popups are up, the result
            // popup wins, as it is tested last.
            if (coinPopup && coinPopup->IsDisplayed() && !coinPopup->isUpdateRewardCoin) shownPopup = coinPopup;
            if (resultPopup && resultPopup->IsDisplayed()) shownPopup = resultPopup;
            if (!shownPopup) {
                // Starts the settling count over while no end popup is ready.
                readyFrames = 0;
                continue;
            }
            // Settled (the opening animation over, the count-up done, the timer drawn), then reported and answered.
            if (++readyFrames < 40) continue;
            json e{{"event", "endPopup"}, {"game", game}, {"id", shownPopup->id}, {"seconds", engine.TimeSinceStart()}};
            const char* button = "ExitButton";
            if (shownPopup == coinPopup) {
                const std::string coinText = coinPopup->GetMessage();
                // An amount made only of digits is reported as a number, so "150" becomes 150;
                // empty text or text with another character stays text, which also keeps stoll
                // from throwing on it.
                e["coin"] = coinText.find_first_not_of("0123456789") == std::string::npos && !coinText.empty()
                                ? json(std::stoll(coinText))
                                : json(coinText);
                e["timer"] = nullptr;
                e["advert"] = coinPopup->showAdButtonObj && coinPopup->showAdButtonObj->ActiveSelf();
                if (action == EEnd::Restart) button = "RestartButton";
                if (action == EEnd::Advert) button = "AdButton";
            } else {
                e["coin"] = nullptr;
                e["timer"] = resultPopup->textTimer ? resultPopup->textTimer->text : "";
                e["advert"] = true;
                // The time-out popup's only way to play again is its advert.
                if (action != EEnd::Exit) button = "TryAgainButton";
            }
            emit_(e.dump());
            auto at = ButtonAt(shownPopup, button);
            // A button that is absent or hidden, such as the advert button when no advert is
            // offered, ends the run with its name in the reason.
            if (!at) return stuck(std::string("no ") + button);
            emit_(json{{"event", "tap"}, {"game", game}, {"button", button}}.dump());
            engine::Input::InjectTap(*at);
            acted = true;
        }
        // After a restart the bot is not at home, and the outer loop goes straight on to the next
        // game. At home, the last game ends the run; an earlier one needs the tee's card to start
        // the next.
        if (SingleBot::AtHome()) {
            PlayerData* store = PlayerData::Existing();
            emit_(json{{"event", "home"}, {"game", game}, {"coin", store ? store->GetCoin() : 0}}.dump());
            if (last) return RoundBot::Outcome::Ended;
            if (settings_.homeTee.empty()) return stuck("home: no tee to start the next game");
            if (std::string why = StartFromHome(settings_.homeTee); !why.empty()) return stuck("home: " + why);
        }
    }
    // With `games` at 0 the loop does not run and the run counts as ended.
    return RoundBot::Outcome::Ended;
}

}  // namespace golf::content

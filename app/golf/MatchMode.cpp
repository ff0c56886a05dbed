// `golf --headless --match quick|map:NAME|friend-invite:BACKENDID|friend-accept [--relay HOST:PORT]
// [--events]`: a one-against-one match through golf-relay against another running client. A friend
// match starts as the profile popup's match button starts it (the invitation goes into the
// friend's mailbox), or waits for an invitation and presses the banner's play button. The bot starts the match as the home screen
// does, plays its own turns through injected touches and watches the other's, and goes home once
// the match has ended. With --events it prints one JSON object a line, each with its `event` and
// the wall time `t` in seconds. Exit 0 once home after the match, 1 when it got stuck or the time
// ran out, 2 for bad options. Frames are paced to the wall clock: both machines wait on real time.
// On the result screen the bot presses back (--bot-end rematch: rematch, plays the rematch when
// both asked for one, then back). Without --headless the match shows in a window; --match-shots
// saves pictures of the matchmaking screen, the round (each side's turn with its driver banner and
// its avatar slid in, the opponent's ball list while it picks, the own list the bot opens for
// --match-ball) and the result screen.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/cli/CommandLine.h"
#include "app/golf/AccountOptions.h"
#include "app/golf/AppOptions.h"
#include "app/golf/Startup.h"
#include "app/golf/UiDriver.h"
#include "content/courses/RoundBot.h"
#include "content/courses/RoundScene.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/account/HomeScreens.h"
#include "game/core/GameSetting.h"
#include "game/account/LoginManager.h"
#include "game/account/PlayerData.h"
#include "game/ui/InterfaceManager.h"
#include "game/network/AIPlayer.h"
#include "game/network/MatchEconomy.h"
#include "game/ui/StockPopups.h"
#include "game/network/MatchNetwork.h"
#include "game/network/NetworkManager.h"
#include "game/network/Player.h"
#include "game/network/SeatLinks.h"
#include "game/rounds/GameManager.h"
#include "game/rounds/MultiplayMode.h"
#include "game/ui/BallList.h"
#include "game/ui/GameHUD.h"
#include "game/ui/MatchResultScreen.h"
#include "game/ui/MatchScreen.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"

namespace golf::app {
namespace {

struct MatchOptions {
    std::string match;
    std::string relay = "127.0.0.1:7777";
    bool events = false;
    std::string plan;
    std::string leave;  // connect: back once the opponent is shown; pause: the app pauses in turn 2
    std::string end = "back";
    std::string shots;  // pictures of the match screens, by the renderer the run has
    std::string ball;   // the ball picked from the in-match list before each own shot
    std::string sync;   // the round-data resync this machine asks for in turn 2
};
MatchOptions g_match;

void AddMatchOptions(CLI::App& app) {
    app.add_option("--match", g_match.match,
                   "play a match against another client: quick, map:NAME, friend-invite:BACKENDID or friend-accept")
        ->type_name("KIND");
    app.add_option("--relay", g_match.relay, "the relay that pairs the clients (default 127.0.0.1:7777)")
        ->type_name("HOST:PORT")
        ->each([](const std::string& v) {
            // Every mode's matches (the home screen's too) go through this relay.
            std::string host;
            uint16_t port = 0;
            if (ParseRelayAddress(v, host, port)) {
                RelaySettings::Current().host = host;
                RelaySettings::Current().port = port;
            }
        });
    app.add_flag("--events", g_match.events, "print one JSON line per match event");
    app.add_option("--match-plan", g_match.plan, "the bot's own turns in a match: SIDE,RATE,ARROW;...")
        ->type_name("PLAN");
    app.add_option("--match-leave", g_match.leave,
                   "leave the match: back once the opponent is shown, or pause the app in the second turn")
        ->type_name("connect|pause");
    app.add_option("--bot-end", g_match.end, "the result screen's button the bot presses (default back)")
        ->type_name("back|rematch")
        ->check(CLI::Validator(
            [](std::string& v) { return v == "back" || v == "rematch" ? std::string() : "'" + v + "' is not back or rematch"; },
            "", "choice"));
    app.add_option("--match-sync", g_match.sync,
                   "ask once for the round-data resync (play, pause or end) as turn TURN starts (default 2)")
        ->type_name("KIND[:TURN]")
        ->check(CLI::Validator(
            [](std::string& v) {
                const std::string kind = v.substr(0, v.find(':'));
                const std::string turn = v.find(':') == std::string::npos ? "2" : v.substr(v.find(':') + 1);
                const bool turnOk = turn.size() == 1 && turn[0] >= '1' && turn[0] <= '4';
                return (kind == "play" || kind == "pause" || kind == "end") && turnOk
                           ? std::string()
                           : "'" + v + "' is not play, pause or end with a turn from 1 to 4";
            },
            "", "choice"));
    app.add_option("--match-shots", g_match.shots, "PNGs of the matchmaking, round and result screens into DIR")
        ->type_name("DIR");
    app.add_option("--match-ball", g_match.ball,
                   "the ball the bot picks from the in-match list before each own shot while it has it")
        ->type_name("ITEMID");
}

int MatchUsage(const std::string& what) {
    std::fprintf(stderr, "golf: %s\nusage: golf --headless --match quick|map:NAME [--relay HOST:PORT] [--events] "
                         "[--match-plan PLAN] [--bot-end back|rematch] [--match-shots DIR] [--match-ball ITEMID] [--seconds LIMIT]\n",
                 what.c_str());
    return 2;
}

const char* StateName(NetworkManager::ENetworkState s) {
    switch (s) {
        case NetworkManager::ENetworkState::None: return "None";
        case NetworkManager::ENetworkState::Main: return "Main";
        case NetworkManager::ENetworkState::Pregame: return "Pregame";
        case NetworkManager::ENetworkState::Search: return "Search";
        case NetworkManager::ENetworkState::Matching: return "Matching";
        case NetworkManager::ENetworkState::Connect: return "Connect";
        case NetworkManager::ENetworkState::LoadingScene: return "LoadingScene";
        case NetworkManager::ENetworkState::LoadingGame: return "LoadingGame";
        case NetworkManager::ENetworkState::InGame: return "InGame";
    }
    return "None";
}

engine::GameObject* FindChild(engine::GameObject* go, const std::string& name) {
    if (!go) return nullptr;
    if (go->Name() == name) return go;
    auto* t = go->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i)
        if (auto* f = FindChild(t->GetChild(i)->GetGameObject(), name)) return f;
    return nullptr;
}

// Presses the login popup's button of this kind once it has shown for half a second.
class LoginButtonPresser {
public:
    explicit LoginButtonPresser(std::string kind) : kind_(std::move(kind)) {}
    void Frame(float dt) {
        if (pressed_) return;
        auto* lm = LoginManager::Existing();
        if (!lm || !lm->loginPopup || !lm->loginPopup->IsDisplayed()) {
            shown_ = 0;
            return;
        }
        if ((shown_ += dt) < 0.5f) return;
        const std::string name = kind_ == "social" ? "SocialLoginButton" : kind_ == "platform" ? "PlatformLoginButton" : "GuestLoginButton";
        engine::Vector2 at;
        if (!ScreenCentre(FindChild(lm->loginPopup->GetGameObject(), name), at)) return;
        engine::Input::InjectTap(at);
        pressed_ = true;
    }

private:
    std::string kind_;
    bool pressed_ = false;
    float shown_ = 0;
};

// Presses the OK button of the error popup once it has shown for a second.
class ErrorPopupPresser {
public:
    void Frame(float dt) {
        auto* ui = InterfaceManager::Existing();
        auto* popup = ui ? ui->GetPopupComponent<ErrorPopup>("errorPopup") : nullptr;
        if (!popup || !popup->IsDisplayed()) {
            shown_ = 0;
            return;
        }
        if ((shown_ += dt) < 1.0f) return;
        engine::Vector2 at;
        if (!ScreenCentre(FindChild(popup->GetGameObject(), "ConfirmButton"), at)) return;
        engine::Input::InjectTap(at);
        shown_ = -1.0f;  // once per showing
    }

private:
    float shown_ = 0;
};

// The message of the popup showing at home, or "" when none is.
std::string HomeNotice() {
    auto* ui = InterfaceManager::Existing();
    ScreenGroup* group = ui ? ui->GetScreenGroup() : nullptr;
    if (!group) return "";
    for (const auto& p : group->arrPopup)
        if (p && p->IsDisplayed()) return p->GetMessage();
    return "";
}

bool AtHome() {
    auto* store = PlayerData::Existing();
    auto* ui = InterfaceManager::Existing();
    return store && store->LoadCompleted() && ui && ui->DisplayedScreenName() == "home";
}

class WallPacer {
public:
    WallPacer() : start_(std::chrono::steady_clock::now()), pace_(start_) {}
    // Frames are counted from now on.
    void Restart() { pace_ = std::chrono::steady_clock::now(); }
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    // Waits until `frames` frames of `frame` seconds have passed since the start.
    void Pace(uint64_t frames, float frame) {
        auto due = pace_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(static_cast<double>(frames) * frame));
        std::this_thread::sleep_until(due);
    }

private:
    std::chrono::steady_clock::time_point start_, pace_;
};

// Picks a ball from the in-match list on each own turn through taps: the list's button, then the
// ball's card once the panel is up. True once the turn may be played; the opponent's turns reset it.
class BallPicker {
public:
    explicit BallPicker(std::string itemId) : itemId_(std::move(itemId)) {}
    std::function<void()> onListOpen;  // the list is up, before the card is tapped
    template <class Emit>
    bool Frame(float dt, Emit& emit) {
        GameManager* gm = GameManager::Instance();
        UIBallList* list = engine::FindObjectOfType<UIBallList>();
        if (!gm || !gm->IsMyTurn() || !list || !list->myScroller) {
            step_ = 0;
            return true;
        }
        BallScroller* own = list->myScroller.Get();
        if (step_ == 0) {
            if (!own->Find(itemId_) || own->SelectedBallId == itemId_) return true;
            engine::Vector2 at;
            if (!ScreenCentre(FindChild(list->GetGameObject(), "ShowButton"), at)) return true;
            engine::Input::InjectTap(at);
            step_ = 1;
            waited_ = 0;
            return false;
        }
        waited_ += dt;
        if (step_ == 1 && waited_ >= 0.5f) {
            engine::Vector2 at;
            if (!list->Displayed() || !ScreenCentre(FindChild(own->GetGameObject(), "Card_" + itemId_), at)) {
                emit({{"event", "stuck"}, {"where", "the ball list did not open"}, {"itemId", itemId_}});
                step_ = 3;
                return true;
            }
            if (onListOpen) onListOpen();
            engine::Input::InjectTap(at);
            step_ = 2;
            waited_ = 0;
            return false;
        }
        // The pick closes the list; the shot waits until it has slid away.
        if (step_ == 2 && waited_ >= 0.5f) {
            step_ = 3;
            return true;
        }
        return step_ == 3;
    }

private:
    std::string itemId_;
    int step_ = 0;
    float waited_ = 0;
};

int RunMatch(const AppOptions& o) {
    std::string relayHost;
    uint16_t relayPort = 0;
    if (!ParseRelayAddress(g_match.relay, relayHost, relayPort)) return MatchUsage("--relay needs HOST:PORT");
    bool quick = false, friendAccept = false;
    std::string tee, friendId;
    if (g_match.match == "quick") quick = true;
    else if (g_match.match == "friend-accept") friendAccept = true;
    else if (g_match.match.rfind("map:", 0) == 0 && g_match.match.size() > 4) tee = g_match.match.substr(4);
    else if (g_match.match.rfind("friend-invite:", 0) == 0 && g_match.match.size() > 14)
        friendId = g_match.match.substr(14);
    else return MatchUsage("--match needs quick, map:NAME, friend-invite:BACKENDID or friend-accept");
    if (!g_match.leave.empty() && g_match.leave != "connect" && g_match.leave != "pause")
        return MatchUsage("--match-leave needs connect or pause");
    content::RoundBot::Settings settings;
    std::string error;
    auto plan = content::ParseBotPlan(g_match.plan.empty() ? "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0" : g_match.plan, error);
    if (!plan) return MatchUsage(error);
    settings.plan = *plan;
    settings.ownTurnsOnly = true;
    const double limit = o.seconds == 5.0 ? 180.0 : o.seconds;
    if (limit <= 0) return MatchUsage("--seconds must be above 0");

    WallPacer wall;
    // The events of one game carry its number: 1, and 2 for a rematch (each game is a match of
    // its own for the backend).
    static const std::set<std::string> kGameEvents = {"turnStart", "shot",     "turnEnd", "gameEnd",      "reward",
                                                      "result",    "money",    "rematch", "rematchStart", "rematchDeclined",
                                                      "emoticon",  "ballPick", "ballUse", "ballRemoved"};
    auto emit = [&](nlohmann::json j) {
        if (!g_match.events) return;
        if (kGameEvents.count(j.value("event", ""))) j["game"] = std::max(1, MatchEconomy::Of().MatchesBegun());
        j["t"] = std::round(wall.Seconds() * 1000.0) / 1000.0;
        std::printf("%s\n", j.dump().c_str());
        std::fflush(stdout);
    };

    engine::Engine engine;
    StartedGame game;
    AppOptions first = o;
    first.scene = NetworkManager::mainSceneName;
    if (!first.seed) first.seed = 1u;
    // Without --headless the match shows in a window; headless pictures come from the software
    // renderer. Either way the frames are paced to the wall clock below.
    Presentation presentation;
    if (!o.headless) presentation = Presentation{RendererKind::Window, ClockKind::Simulated, o.width, o.height};
    else if (!g_match.shots.empty())
        presentation = Presentation{RendererKind::Software, ClockKind::Simulated, o.width, o.height, false};
    if (!StartGame(engine, first, presentation, game)) return 1;
    if (!LoadFirstScene(engine, first)) return MatchUsage("no home scene");
    // Signed in as the home screen is reached, so the match plays with the account's equipment.
    {
        const std::string kind = AccountOptions::Current().login.empty() ? "guest" : AccountOptions::Current().login;
        LoginButtonPresser presser(kind);
        while (!AtHome()) {
            if (wall.Seconds() > limit) {
                emit({{"event", "stuck"}, {"where", "before the home screen"}});
                return 1;
            }
            auto* store = PlayerData::Existing();
            if (store && store->LastStop()) {
                emit({{"event", "stuck"}, {"where", "login"}, {"stop", store->LastStop()->kind}});
                return 3;
            }
            StepWaitingForBackend(engine, content::RoundBot::kFrame);
            presser.Frame(content::RoundBot::kFrame);
        }
        auto* store = PlayerData::Existing();
        emit({{"event", "login"}, {"backendId", store->BackendID}, {"name", store->playerInfoData.name},
              {"coin", store->Coin}, {"score", store->GetScore()}});
    }
    content::RegisterRoundNetworkClasses();
    NetworkManager* nm = EnsureMatchNetwork(relayHost, relayPort);
    engine::Ref<NetworkManager> nmRef(nm);

    bool home = false, peerLost = false, sceneActive = false;
    double backAt = -1;
    nm->matchObservers.onState = [&](NetworkManager::ENetworkState s) {
        emit({{"event", "net"}, {"state", StateName(s)}, {"gameType", static_cast<int>(nmRef ? nmRef->GameType() : EGameType::None)}});
        // A second after the opponent was shown, while both machines show it.
        if (s == NetworkManager::ENetworkState::Connect && g_match.leave == "connect" && backAt < 0)
            backAt = wall.Seconds() + 1.0;
    };
    nm->matchObservers.onRoom = [&](const std::string& what, const std::string& detail) {
        emit({{"event", "room"}, {"what", what}, {"detail", detail}});
    };
    nm->matchObservers.onPaired = [&](const ProfileSnapshot& other, bool host) {
        if (other.backendId == kComputerOpponentId)
            emit({{"event", "computer"}, {"name", other.name}, {"score", other.score}, {"picture", other.pictureURL}});
        emit({{"event", "paired"},
              {"role", host ? "host" : "client"},
              {"opponent", other.backendId},
              {"name", other.name},
              {"score", other.score},
              {"tee", nmRef ? nmRef->MatchTeeName() : ""},
              {"scene", nmRef ? nmRef->EnterMatchSceneName() : ""},
              {"fee", GameSetting::Instance() ? GameSetting::Instance()->EntryFee() : 0}});
    };
    nm->matchObservers.onSceneActive = [&] {
        sceneActive = true;
        emit({{"event", "sceneActive"}, {"scene", engine::SceneManager::ActiveScene().Name()}});
    };
    nm->matchObservers.onPeerLost = [&] {
        peerLost = true;
        emit({{"event", "peerLost"}});
    };
    nm->matchObservers.onHome = [&] { home = true; };
    // The first notice shown at home, read after every frame before the bot may press it away.
    std::string homeNotice;
    auto keepHomeNotice = [&] {
        if (home && homeNotice.empty()) homeNotice = HomeNotice();
    };
    nm->matchObservers.onNotice = [&](const std::string& text) { emit({{"event", "notice"}, {"text", text}}); };
    // The equipment record: the first one sent, and every one that arrives.
    bool equipSent = false;
    nm->matchObservers.onEquip = [&](bool sent, int playerId) {
        if (sent && equipSent) return;
        equipSent = equipSent || sent;
        emit({{"event", "equip"}, {"what", sent ? "sent" : "received"}, {"playerId", playerId}});
    };
    nm->matchObservers.onEmoticon = [&](int index, int playerIndex) {
        emit({{"event", "emoticon"}, {"index", index}, {"mine", playerIndex == 0}});
    };
    nm->matchObservers.onBallPick = [&](int playerId, const std::string& itemId) {
        emit({{"event", "ballPick"}, {"playerId", playerId}, {"itemId", itemId}});
    };
    // The computer's equipment as the match screens show it.
    nm->matchObservers.onComputerEquip = [&](int playerId, const UsedItemData& items) {
        emit({{"event", "equip"},
              {"what", "received"},
              {"source", "computer"},
              {"playerId", playerId},
              {"avatar", items._avatarId},
              {"driver", items._driverId},
              {"driverLevel", items._driverLevel},
              {"balls", items._ballItemIds.value_or(std::vector<std::string>{})}});
    };
    nm->matchObservers.onBallUse = [&](const std::string& itemId, int64_t left) {
        emit({{"event", "ballUse"}, {"itemId", itemId}, {"remainingUses", left}});
    };
    nm->matchObservers.onBallRemoved = [&](int playerId, const std::string& itemId) {
        emit({{"event", "ballRemoved"}, {"playerId", playerId}, {"itemId", itemId}});
    };
    // The resync's steps, with what the round's dictionary holds at each.
    nm->matchObservers.onResync = [&](const std::string& what) {
        nlohmann::json j{{"event", "resync"}, {"what", what}};
        if (GameManager* gm = GameManager::Instance())
            for (const char* key : {"GameState", "Timer", "RoundCount", "GolferID", "CameraPosition", "BallPosition"})
                if (const std::string* v = gm->SyncData().Find(key)) j[key] = *v;
        emit(j);
    };
    nm->matchObservers.onPresence = [&](EPresence state) {
        emit({{"event", "presence"}, {"state", static_cast<int>(state)}});
    };

    // The match's money: each backend call of the match (or the reason it was not sent), and the
    // result's reply.
    MatchEconomy& economy = MatchEconomy::Of();
    economy.observers.onRequest = [&](const std::string& what, bool sent) {
        emit({{"event", "money"}, {"what", what}, {"sent", sent}});
    };
    economy.observers.onSettled = [&](const MatchEconomy::Settlement& r) {
        static const char* kOutcomes[] = {"win", "loss", "draw"};
        emit({{"event", "reward"},
              {"coin", r.coin},
              {"score", r.score},
              {"otherScore", r.otherScore},
              {"answered", r.answered},
              {"outcome", kOutcomes[static_cast<int>(r.outcome)]},
              {"fee", MatchEconomy::Of().Fee()},
              {"pot", MatchEconomy::Of().Pot()}});
    };

    // Home, with the balance and score the player store holds then.
    auto emitHome = [&] {
        auto* store = PlayerData::Existing();
        emit({{"event", "home"}, {"peerLost", peerLost}, {"notice", homeNotice}, {"coin", store ? store->Coin : 0},
              {"score", store ? store->GetScore() : 0}});
    };

    const float frame = content::RoundBot::kFrame;
    uint64_t frames = 0;
    wall.Restart();
    ErrorPopupPresser popupPresser;
    // The screens' pictures: the roulette half a second into the search, the pot halfway through its
    // count, the result once its buttons show.
    std::set<std::string> shot;
    auto shoot = [&](const std::string& name) {
        if (g_match.shots.empty() || !shot.insert(name).second) return;
        const std::string path = g_match.shots + "/" + name + ".png";
        bool ok = false;
        if (game.image) {
            game.image->RenderNow();
            ok = game.image->SavePng(path);
        } else if (game.window) {
            ok = engine::SavePng(game.window->Image(), path);
        }
        if (ok) engine::Log::Info("[Match] picture of the screen: " + path);
        else engine::Log::Error("[Match] the picture could not be written: " + path);
    };
    double searchingSince = -1;
    auto watchScreens = [&] {
        auto* ui = InterfaceManager::Existing();
        if (g_match.shots.empty() || !ui || ui->IsNotMainScreen()) return;  // the screen lives with home
        ScreenGroup* group = ui->GetScreenGroup();
        UIMatch* m = group && group->GetUI(UIMatch::kId) ? ui->GetUIComponent<UIMatch>(UIMatch::kId) : nullptr;
        if (!m || !m->GetGameObject()->ActiveInHierarchy()) return;
        if (m->Searching()) {
            if (searchingSince < 0) searchingSince = wall.Seconds();
            if (wall.Seconds() - searchingSince > 0.5) shoot("match-search");
        }
        if (m->CountingPot() && m->updateCoinElapsedTime > 0.5f * m->updateCoinDuration) shoot("match-pot");
    };
    // The round's pictures, once what they show has come in: each side's first turn and the last
    // turn with its driver banner, and the opponent's ball list opened by the opponent.
    double bannerSince = -1, listSince = -1;
    auto watchRound = [&] {
        GameManager* gm = GameManager::Instance();
        GameHUD* hud = gm ? gm->HUD() : nullptr;
        if (g_match.shots.empty() || !hud) return;
        const double now = wall.Seconds();
        bannerSince = hud->DriverBannerShown() ? (bannerSince < 0 ? now : bannerSince) : -1;
        // ... and once the turn's avatar has slid in.
        const bool avatarMoving = hud->Avatar() && hud->Avatar()->Moving();
        if (bannerSince >= 0 && now - bannerSince > 0.5 && !avatarMoving) {
            shoot(gm->IsMyTurn() ? "turn-own" : "turn-other");
            // The last turn, with three turns' pips on the panels.
            if (Mode* mode = gm->GameMode(); mode && mode->CurrentTurnCount() + 1 == mode->MaxRoundCount())
                shoot("turn-last");
        }
        // The turn timer in its last seconds, as a new red second starts (a turn the plan lets
        // run out).
        if (hud->isChangedTimerColor && hud->drawIndex >= 0 && hud->drawIndex < 2) {
            const auto& p = hud->profileList[static_cast<size_t>(hud->drawIndex)];
            if (p.timerImage && p.timerImage->GetGameObject()->ActiveInHierarchy() && p.timerImage->color.r > 0.99f &&
                p.timerImage->color.g < 0.01f)
                shoot(gm->IsMyTurn() ? "timer-own" : "timer-other");
        }
        auto* ui = InterfaceManager::Existing();
        ScreenGroup* group = ui ? ui->GetScreenGroup() : nullptr;
        auto* list = group && group->GetUI(UIBallList::kId) ? ui->GetUIComponent<UIBallList>(UIBallList::kId) : nullptr;
        const bool otherList = list && list->Displayed() && !gm->IsMyTurn();
        listSince = otherList ? (listSince < 0 ? now : listSince) : -1;
        if (listSince >= 0 && now - listSince > 0.5) shoot("balls-other");
    };
    auto step = [&] {
        if (backAt >= 0 && wall.Seconds() >= backAt) {
            // The back key, once, while the opponent is on the matchmaking screen.
            backAt = 1e18;
            emit({{"event", "back"}, {"state", StateName(nm->NetworkState())}});
            engine::Input::InjectKeyPress(engine::KeyCode::Escape);
        }
        engine.Step(frame);
        keepHomeNotice();
        popupPresser.Frame(frame);
        ++frames;
        wall.Pace(frames, frame);
        watchScreens();
    };
    // A frame for the manager to start in the home scene, then the match as the home screen starts it.
    step();
    // The match starts from the home screen's card, as a tap on it does (the matchmaking screen
    // opens over home); a map without a card starts directly.
    int row = -1;
    if (auto* store = PlayerData::Existing())
        for (size_t i = 0; i < store->mapUIDatas.size(); ++i)
            if (quick ? store->mapUIDatas[i].name == "Quick Match" : store->mapUIDatas[i].enterTeeName == tee)
                row = static_cast<int>(i);
    UIHome* homeScreen = InterfaceManager::Existing() ? InterfaceManager::Existing()->GetUIComponent<UIHome>("home") : nullptr;
    auto timeLeft = [&] { return wall.Seconds() < limit; };
    if (!friendId.empty()) {
        // As the profile popup's match button: the invitation goes into the friend's mailbox and,
        // once written, this player opens the friend's room.
        if (auto* store = PlayerData::Existing()) store->SetMatchRequest(friendId, nullptr);
    } else if (friendAccept) {
        // The mailbox poll shows the invitation's banner; its play button joins the inviter.
        float shown = 0;
        bool pressed = false;
        while (timeLeft() && !pressed) {
            step();
            auto* ui = InterfaceManager::Existing();
            auto* banner = ui ? dynamic_cast<FriendMatchPopup*>(ui->GetPopup("friendMatchPopup")) : nullptr;
            if (!banner || !banner->Shown()) {
                shown = 0;
                continue;
            }
            if ((shown += frame) < 1.0f) continue;
            engine::Vector2 at;
            if (!ScreenCentre(FindChild(banner->GetGameObject(), "YesButton"), at)) continue;
            emit({{"event", "invitation"}, {"from", PlayerData::Existing() ? PlayerData::Existing()->matchRequestBackendId : ""}});
            engine::Input::InjectTap(at);
            pressed = true;
        }
        if (!pressed) {
            emit({{"event", "stuck"}, {"where", "waiting for an invitation"}});
            return 1;
        }
    } else {
        if (homeScreen && row >= 0) homeScreen->On1vs1(row);
        if (nm->GameType() == EGameType::None) {
            if (homeScreen && row >= 0) engine::Log::Info("[Match] the home screen's card did not start the match; starting it directly");
            if (quick) nm->StartGameplay(EGameType::QuickMatch, EModeType::Multiplay, ERuleType::AddOn, "", "");
            else
                nm->StartGameplay(EGameType::Multiplay, EModeType::Multiplay, ERuleType::AddOn,
                                  SeatServices().EnterSceneName(tee), tee);
        }
    }

    while (timeLeft() && !(sceneActive && GameManager::Instance()) && !home) step();
    if (home && g_match.leave == "connect") {
        // The one who pressed back is home; the match goes on without it.
        emitHome();
        engine.SendApplicationQuit();
        return 0;
    }
    if (!sceneActive || home) {
        emit({{"event", "stuck"}, {"where", "before the course"}, {"state", StateName(nm->NetworkState())}});
        return 1;
    }
    // Pausing in the second turn: the app goes to the background for a second and comes back.
    int pauseFrames = -1;
    // The resync asked for once, on the first frame after its turn starts.
    bool syncDue = false, syncAsked = false;
    const std::string syncKind = g_match.sync.substr(0, g_match.sync.find(':'));
    const int syncTurn = g_match.sync.find(':') == std::string::npos ? 2 : g_match.sync.back() - '0';
    bool emoticonSent = false;
    bool paused = false;
    // Once this machine leaves, no turn of its own follows.
    settings.finished = [&] { return home || (nmRef && nmRef->IsLeaving()); };
    // --match-ball: before each own shot the list opens with a tap on its button and the ball's
    // card is tapped, as a person picks it; a ball no longer listed (used up) is not looked for.
    BallPicker picker(g_match.ball);
    picker.onListOpen = [&] { shoot("ball-list"); };
    if (!g_match.ball.empty()) settings.mayPull = [&] { return picker.Frame(frame, emit); };
    // The result screen, once shown: after a game it runs its stages; once its buttons show the
    // bot reads it and presses back, or (--bot-end rematch, after the first game) rematch.
    auto resultScreen = []() -> UIRewardScreen* {
        auto* ui = InterfaceManager::Existing();
        ScreenGroup* group = ui ? ui->GetScreenGroup() : nullptr;
        return group && group->GetUI(UIRewardScreen::kId) ? ui->GetUIComponent<UIRewardScreen>(UIRewardScreen::kId) : nullptr;
    };
    auto press = [&](UIRewardScreen* screen, const char* name) {
        engine::Vector2 at;
        if (!screen || !ScreenCentre(FindChild(screen->GetGameObject(), name), at)) return false;
        // A pull the round's end cut short still holds the touch: the finger is lifted first.
        if (engine::Input::PointerHeld()) {
            engine::Input::InjectTouchUp(engine::Input::PointerPosition());
            step();
        }
        engine::Input::InjectTap(at);
        return true;
    };
    const std::vector<content::BotTurn> wholePlan = settings.plan;
    for (int played = 1;; ++played) {
        // A plan longer than one game goes on in the rematch: game N plays from turn
        // (N - 1) x the game's turns on; a shorter one is played again.
        {
            GameManager* gm = GameManager::Instance();
            const size_t turns = gm && gm->GameMode() ? static_cast<size_t>(gm->GameMode()->MaxRoundCount()) : 4;
            const size_t from = static_cast<size_t>(played - 1) * turns;
            settings.plan = wholePlan.size() > from
                                ? std::vector<content::BotTurn>(wholePlan.begin() + static_cast<std::ptrdiff_t>(from), wholePlan.end())
                                : wholePlan;
        }
        content::RoundBot bot(settings, [&](const std::string& line) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded()) return;
            const std::string ev = j.value("event", "");
            if (ev == "turnStart" && j.value("turn", 0) == 2 && g_match.leave == "pause" && pauseFrames < 0) pauseFrames = 0;
            if (ev == "turnStart" && j.value("turn", 0) == syncTurn && !g_match.sync.empty() && !syncAsked) syncDue = true;
            // One emoticon, at the start of this machine's first own turn.
            if (ev == "turnStart" && !emoticonSent && !j.contains("mine")) {
                emoticonSent = true;
                if (NetworkManager* live = NetworkManager::Instance())
                    if (Player* own = live->GetOwnerPlayer()) own->SendEmoticon(0);
            }
            if (ev == "gameEnd" || ev == "done") return;  // the match reports its own end
            emit(j);
        });
        const float botLimit = static_cast<float>(limit - wall.Seconds());
        const auto outcome = bot.Run(engine, botLimit, [&] {
            if (syncDue) {
                syncDue = false;
                syncAsked = true;
                static const std::map<std::string, std::string> kStates{{"play", "Play"}, {"pause", "Pause"}, {"end", "End"}};
                if (NetworkManager* live = NetworkManager::Instance())
                    if (Player* own = live->GetOwnerPlayer()) own->SyncDataRequest(kStates.at(syncKind));
            }
            if (pauseFrames >= 0) {
                if (pauseFrames == 0) {
                    emit({{"event", "pause"}});
                    engine.SendApplicationPause(true);
                    paused = true;
                }
                ++pauseFrames;
            }
            keepHomeNotice();
            popupPresser.Frame(frame);
            ++frames;
            wall.Pace(frames, frame);
            watchRound();
        });
        const bool leftBySync = syncKind == "pause" || syncKind == "end";
        if (outcome == content::RoundBot::Outcome::Ended && nmRef && nmRef->IsLeaving() &&
            (g_match.leave == "pause" || leftBySync)) {
            // This machine left the match (it paused, or its resync request sent it home): it
            // comes back, is told and goes home, without a result of its own.
            while (timeLeft() && !home) {
                if (paused && ++pauseFrames >= 50) {
                    emit({{"event", "resume"}});
                    engine.SendApplicationPause(false);
                    paused = false;
                }
                step();
            }
            if (!home) {
                emit({{"event", "stuck"}, {"where", "on the way home after leaving"}});
                return 1;
            }
            emitHome();
            engine.SendApplicationQuit();
            return 0;
        }
        GameManager* gm = GameManager::Instance();
        auto* mode = gm ? dynamic_cast<MultiplayMode*>(gm->GameMode()) : nullptr;
        if (outcome != content::RoundBot::Outcome::Ended || !mode || !mode->Ended()) {
            if (home && played > 1) break;  // the other player went before the rematch was played
            // A machine that lost its own link to the relay goes home without a result.
            if (peerLost && nmRef && nmRef->NetworkState() == NetworkManager::ENetworkState::Main) break;
            emit({{"event", "stuck"}, {"where", "in the round"}, {"state", StateName(nm->NetworkState())}});
            return 1;
        }
        const auto& r = mode->LastOutcome();
        emit({{"event", "gameEnd"}, {"my", r.my}, {"other", r.other}, {"isMyWin", r.isMyWin}, {"drop", r.isDrop}});
        UIRewardScreen* screen = nullptr;
        auto buttonsShown = [&] {
            screen = resultScreen();
            return screen && screen->GetGameObject()->ActiveInHierarchy() && screen->Stage() == UIRewardScreen::EStage::Buttons;
        };
        while (timeLeft() && !home && !buttonsShown()) step();
        if (home) break;
        if (!buttonsShown()) {
            emit({{"event", "stuck"}, {"where", "on the result screen"}});
            return 1;
        }
        shoot(played == 1 ? "result" : "result-" + std::to_string(played));
        const int winner = screen->OwnPanelOfWinner();
        emit({{"event", "result"},
              {"draw", screen->isDraw},
              {"winner", winner == 0 ? "own" : winner == 1 ? "other" : ""},
              {"pot", screen->PotShown()},
              {"rematchShown", screen->RematchShown()}});
        if (g_match.end == "rematch" && played == 1 && screen->RematchShown()) {
            // Rematch: the next game starts once both asked; when the other player goes instead
            // (or does not answer in time) this one goes home too.
            press(screen, "RematchButton");
            emit({{"event", "rematch"}});
            const double giveUpAt = wall.Seconds() + 30.0;
            while (timeLeft() && !home && !peerLost && mode->Ended() && wall.Seconds() < giveUpAt) step();
            if (home) break;
            if (!mode->Ended()) {
                emit({{"event", "rematchStart"}});
                continue;
            }
            emit({{"event", "rematchDeclined"}, {"peerLost", peerLost}});
            if (peerLost) {
                // A moment for the screen to say so, and its picture.
                const double seeAt = wall.Seconds() + 0.5;
                while (timeLeft() && !home && wall.Seconds() < seeAt) step();
                shoot("result-left");
            }
        } else {
            // Back comes after reading the result for a moment (a rematch wish of the other
            // player's is seen first).
            const double backAt = wall.Seconds() + 2.0;
            while (timeLeft() && !home && wall.Seconds() < backAt) step();
            if (home) break;
        }
        if (!press(resultScreen(), "BackButton")) {
            emit({{"event", "stuck"}, {"where", "no back button on the result screen"}});
            return 1;
        }
        // The back button moves when the rematch button goes (the other player left as the tap
        // was on its way): a tap that found nothing is made again where the button is now.
        double again = wall.Seconds() + 3.0;
        while (timeLeft() && !home) {
            step();
            if (wall.Seconds() < again) continue;
            again = wall.Seconds() + 3.0;
            UIRewardScreen* shown = resultScreen();
            if (shown && shown->GetGameObject()->ActiveInHierarchy() && !(nmRef && nmRef->IsLeaving())) {
                engine::Log::Info("[Match] the back button was not hit; it is pressed again");
                press(shown, "BackButton");
            }
        }
        break;
    }
    while (timeLeft() && !home) step();
    if (!home) {
        emit({{"event", "stuck"}, {"where", "on the way home"}});
        return 1;
    }
    // A moment at home for a notice to open.
    const double settleAt = wall.Seconds() + 0.5;
    while (timeLeft() && wall.Seconds() < settleAt) step();
    emitHome();
    engine.SendApplicationQuit();
    return 0;
}

ModeRegistrar g_matchMode({"match", 70, [](const AppOptions&) { return !g_match.match.empty(); }, RunMatch,
                           AddMatchOptions});

}  // namespace
}  // namespace golf::app

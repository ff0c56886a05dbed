// `golf [--headless] --bot`: plays a test round on a course through injected touches and prints one
// JSON object a line (turnStart, shot, turnEnd, gameEnd, done); logs stay on stderr. Exit 0 when
// the round ended, 1 when it got stuck (a "stuck" line says where), 2 for bad options. With
// --screenshot FILE --at S the moment S of the round is drawn by the software renderer.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/cli/CommandLine.h"
#include "app/golf/AccountOptions.h"
#include "app/golf/AppOptions.h"
#include "app/golf/SingleBotMode.h"
#include "app/golf/Startup.h"
#include "app/golf/UiDriver.h"
#include "app/golf/WindOption.h"
#include "content/courses/RoundBot.h"
#include "content/courses/RoundScene.h"
#include "content/courses/ShotSession.h"
#include "content/courses/TutorialBot.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "game/account/HomeScreens.h"
#include "game/account/PlayerData.h"
#include "game/network/NetworkManager.h"
#include "game/ui/InterfaceManager.h"

namespace golf::app {
namespace {

struct BotOptions {
    bool bot = false;
    std::string plan;
    float swipe = 0;
    std::string game = "test";
    std::string play;
    std::string golfer = "bot";
};
BotOptions g_bot;

void AddBotOptions(CLI::App& app) {
    app.add_flag("--bot", g_bot.bot, "play a test round with injected touches, one JSON line per event");
    app.add_option("--plan", g_bot.plan,
                   "the bot's turns: SIDE,RATE,ARROW, timeout or result:DIST:SURFACE (a rest as given), separated by ';'")
        ->type_name("PLAN");
    app.add_option("--swipe", g_bot.swipe, "a camera swipe of PX pixels before each pull")->type_name("PX");
    app.add_option("--game", g_bot.game,
                   "test (a test round, the default), single (the tee's single-play game) or tutorial (signed in, "
                   "from the home screen's tutorial button back home)")
        ->type_name("KIND");
    app.add_option("--play", g_bot.play, "the tee to play (its course scene unless --scene names one)")->type_name("TEE");
    app.add_option("--golfer", g_bot.golfer, "who plays the seat: bot (the plan's touches, the default) or computer "
                                             "(the computer golfer)")
        ->type_name("WHO");
}

int BotUsage(const std::string& what) {
    std::fprintf(stderr, "golf: %s\nusage: golf --headless --bot [--scene NAME] [--plan \"SIDE,RATE,ARROW;timeout;...\"] "
                         "[--swipe PX] [--wind X,Y,Z] [--seed N] [--seconds LIMIT] [--screenshot FILE --at S] "
                         "[--game test|single|tutorial] [--play TEE] [--golfer bot|computer]\n",
                 what.c_str());
    return 2;
}

// With --screenshot FILE --at S: after each frame, draws the first one at or after S once.
std::function<void()> ShotAtMoment(engine::Engine& engine, const AppOptions& o, StartedGame& game) {
    auto saved = std::make_shared<bool>(false);
    return [&engine, &o, &game, saved] {
        if (o.screenshot.empty() || *saved || engine.TimeSinceStart() + 1e-6 < o.at || !game.image) return;
        *saved = true;
        game.image->RenderNow();
        if (!game.image->SavePng(o.screenshot)) engine::Log::Error("[Bot] the screenshot could not be written");
        else engine::Log::Info("[Bot] screenshot at " + std::to_string(engine.TimeSinceStart()) + " s: " + o.screenshot);
    };
}

void PrintLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool AtHome() {
    auto* store = PlayerData::Existing();
    auto* ui = InterfaceManager::Existing();
    return store && store->LoadCompleted() && ui && ui->DisplayedScreenName() == "home";
}

nlohmann::json HomeLine() {
    auto* store = PlayerData::Existing();
    return nlohmann::json{{"event", "home"},
                          {"backendId", store ? store->BackendID : ""},
                          {"coin", store ? store->Coin : 0},
                          {"jewelry", store ? store->Jewelry : 0},
                          {"tutorialBox", store && store->IsTutorialBox()}};
}

// Signs in, reaches the home screen, opens the options with the gear and taps its tutorial button,
// then walks the tutorial back to the home screen.
int RunTutorialBot(const AppOptions& o, content::RoundBot::Settings settings, float limit) {
    engine::Engine engine;
    StartedGame game;
    AppOptions first = o;
    first.scene = NetworkManager::mainSceneName;
    if (!first.seed) first.seed = 1u;
    Presentation p;
    if (!o.screenshot.empty()) p = Presentation{RendererKind::Software, ClockKind::Simulated, o.width, o.height, false};
    if (!StartGame(engine, first, p, game)) return 1;
    if (!LoadFirstScene(engine, first)) return BotUsage("no home scene");
    const float dt = content::RoundBot::kFrame;
    auto stuck = [&](const char* where) {
        PrintLine(nlohmann::json{{"event", "stuck"}, {"where", where}}.dump());
        return 1;
    };
    LoginPresser presser(AccountOptions::Current().login.empty() ? "guest" : AccountOptions::Current().login);
    while (!AtHome()) {
        if (engine.TimeSinceStart() > limit) return stuck("before the home screen");
        if (auto* store = PlayerData::Existing(); store && store->LastStop()) return stuck("login");
        StepWaitingForBackend(engine, dt);
        presser.Frame(dt);
    }
    PrintLine(HomeLine().dump());
    // The tutorial button sits in the options popup that the gear of the top bar opens.
    auto settle = [&](float seconds) {
        for (float t = 0; t < seconds; t += dt) StepWaitingForBackend(engine, dt);
    };
    auto tap = [&](engine::GameObject* go) {
        engine::Vector2 at;
        if (!ScreenCentre(go, at)) return false;
        engine::Input::InjectTap(at);
        settle(0.6f);
        return true;
    };
    settle(1.0f);  // the home screen's opening
    auto* top = engine::FindObjectOfType<UISideMenuTop>();
    if (!top || !tap(LoginPresser::FindInChildren(top->GetGameObject(), "SettingsButton"))) return stuck("no settings button");
    UIPopup* options = InterfaceManager::Existing()->GetPopup("optionPopup");
    if (!options || !tap(LoginPresser::FindInChildren(options->GetGameObject(), "TutorialButton")))
        return stuck("no tutorial button");

    content::TutorialBot tutorial(PrintLine);
    settings.mayPull = [&tutorial] { return tutorial.MayPull(); };
    settings.finished = [&tutorial] { return tutorial.Finished(); };
    settings.step = [](engine::Engine& e, float frame) { StepWaitingForBackend(e, frame); };
    content::RoundBot bot(settings, PrintLine);
    auto shot = ShotAtMoment(engine, o, game);
    const auto outcome = bot.Run(engine, limit, [&] {
        tutorial.Frame(engine);
        shot();
    });
    if (outcome == content::RoundBot::Outcome::Ended) PrintLine(HomeLine().dump());
    engine.SendApplicationQuit();
    return outcome == content::RoundBot::Outcome::Ended ? 0 : 1;
}

int RunBot(const AppOptions& o) {
    content::RoundBot::Settings settings;
    std::string error;
    const std::string planText = g_bot.plan.empty() ? "0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0" : g_bot.plan;
    auto plan = content::ParseBotPlan(planText, error);
    if (!plan) return BotUsage(error);
    settings.plan = *plan;
    if (!std::isfinite(g_bot.swipe) || std::fabs(g_bot.swipe) > 2000.0f) return BotUsage("--swipe must lie between -2000 and 2000");
    settings.swipePixels = g_bot.swipe;
    if (!WindOptionText().empty()) {
        auto wind = content::ParseTriple(WindOptionText());
        auto unit = [](float v) { return v == -1.0f || v == 0.0f || v == 1.0f; };
        if (!wind || !unit(wind->x) || !unit(wind->z) || wind->y < 0.0f || wind->y > 100.0f)
            return BotUsage("--wind needs X,Y,Z with X and Z each -1, 0 or 1 and Y from 0 to 100");
        settings.wind = *wind;
    }
    const bool shot = !o.screenshot.empty();
    // The shared --seconds keeps its default of 5 for other modes; a round needs longer.
    const float limit = o.seconds == 5.0 ? 600.0f : static_cast<float>(o.seconds);
    if (limit <= 0) return BotUsage("--seconds must be above 0");

    if (g_bot.game == "tutorial") return RunTutorialBot(o, std::move(settings), limit);
    engine::Engine engine;
    Presentation p;
    if (shot) p = Presentation{RendererKind::Software, ClockKind::Simulated, o.width, o.height, false};
    // Without --headless the round is played in the window in real time, the same touches injected.
    else if (!o.headless) p = Presentation{RendererKind::Window, ClockKind::RealTime, o.width, o.height};
    StartedGame game;
    AppOptions first = o;
    if (first.scene.empty()) first.scene = g_bot.play.empty() ? "EasyWarmUp" : g_bot.play;
    if (g_bot.game != "test" && g_bot.game != "single" && g_bot.game != "tutorial")
        return BotUsage("--game must be test, single or tutorial");
    if (g_bot.golfer != "bot" && g_bot.golfer != "computer") return BotUsage("--golfer must be bot or computer");
    settings.computerGolfer = g_bot.golfer == "computer";
    // The same lines on every run: the random source starts from a fixed seed unless given one.
    if (!first.seed) first.seed = 1u;
    if (!StartGame(engine, first, p, game)) return 1;
    engine.GetOrAddSystem<content::RoundSeatOptions>()->computerGolfer = settings.computerGolfer;
    // Single play signed in starts from the home screen, as a person does.
    const bool singleFromHome = g_bot.game == "single" && SingleGamesFromHome();
    const std::string singleTee = g_bot.play.empty() ? first.scene : g_bot.play;
    if (singleFromHome) first.scene = NetworkManager::mainSceneName;
    if (g_bot.game == "single" && !singleFromHome)
        NetworkManager::RequestSceneGame(EGameType::Singleplay, EModeType::Singleplay, singleTee);
    if (!LoadFirstScene(engine, first)) return BotUsage("no scene named '" + first.scene + "'");

    auto onFrame = ShotAtMoment(engine, o, game);
    auto print = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    int code = 0;
    if (g_bot.game == "single") {
        code = RunSingleGames(engine, settings, singleTee, limit, onFrame, print);
    } else {
        content::RoundBot bot(settings, print);
        code = bot.Run(engine, limit, onFrame) == content::RoundBot::Outcome::Ended ? 0 : 1;
    }
    engine.SendApplicationQuit();
    if (game.window) game.window->Close();
    return code;
}

// Ahead of the screenshot and headless modes, which also want these options.
ModeRegistrar g_botMode({"bot", 60, [](const AppOptions&) { return g_bot.bot; }, RunBot, AddBotOptions});

}  // namespace
}  // namespace golf::app

/*
 * Plays a row of single-play games with a bot, either directly on the loaded course or after
 * signing in and starting from the home screen. Options parsed from the command line sit in
 * g_single, and RunSingleGames copies them into the bot's settings. On the home path it first
 * steps the engine until home is reached, pressing the login button and reporting script calls
 * through `emit`, then starts the tee. Both paths end in the same bot run, on whatever is left of
 * the time limit.
 */
#include "app/golf/SingleBotMode.h"

#include <nlohmann/json.hpp>

#include "app/cli/CommandLine.h"
#include "app/golf/AccountOptions.h"
#include "app/golf/AppOptions.h"
#include "app/golf/UiDriver.h"
#include "content/courses/SingleBot.h"
#include "game/account/PlayerData.h"

namespace golf::app {
namespace {

struct SingleGameOptions {
    int games = 1;
    std::string end = "exit";
};
SingleGameOptions g_single;

void AddSingleGameOptions(CLI::App& app) {
    cli::AddWhole(app, "--games", g_single.games, "single play: games to play in a row (default 1)", 1, 100);
    app.add_option("--end", g_single.end,
                   "single play: how each game's end popup is left, the last always with exit (default exit)")
        ->type_name("exit|restart|advert")
        ->check(CLI::Validator(
            [](std::string& v) {
                // An empty string accepts the word and any other text is the error shown, as CLI11
                // validators expect.
                return content::SingleBot::ParseEnd(v) ? std::string() : "'" + v + "' is not one of exit, restart, advert";
            },
            "", "end"));
}

const OptionsRegistrar kSingleGameOptions(OptionSet{"single-play bot", 59, AddSingleGameOptions});

// Prints the player store's script calls and their replies.
void WatchScripts(PlayerData* store, const std::function<void(const std::string&)>& emit) {
    // Both callbacks hold their own copy of `emit`, so they do not depend on the caller's
    // reference after this function returns.
    engine::backend::BackendClient::ScriptWatch w;
    w.request = [emit](const std::string& fn, const nlohmann::json& args) {
        emit(nlohmann::json{{"event", "backendRequest"}, {"function", fn}, {"arguments", args}}.dump());
    };
    w.reply = [emit](const std::string& fn, const nlohmann::json& args, const nlohmann::json& reply) {
        emit(nlohmann::json{{"event", "backendReply"}, {"function", fn}, {"arguments", args}, {"result", reply}}.dump());
    };
    store->Client().SetScriptWatch(std::move(w));
}

}  // namespace

bool SingleGamesFromHome() { return !AccountOptions::Current().login.empty(); }

int RunSingleGames(engine::Engine& engine, const content::RoundBot::Settings& round, const std::string& tee,
                   float secondsLimit, const std::function<void()>& onFrame,
                   const std::function<void(const std::string&)>& emit) {
    content::SingleBot::Settings s;
    s.round = round;
    s.games = g_single.games;
    // Dereferenced without a test because --end was checked while parsing; the default `exit` must
    // stay a word ParseEnd knows.
    s.end = *content::SingleBot::ParseEnd(g_single.end);
    s.step = [](engine::Engine& e, float dt) { StepWaitingForBackend(e, dt); };
    const float frame = content::RoundBot::kFrame;
    if (SingleGamesFromHome()) {
        // Signed in on the way to the home screen, then the tee's card as a person taps it.
        LoginPresser presser(AccountOptions::Current().login);
        // The store may not exist in the first frames, so it is looked up every round and watched
        // once, when first seen.
        bool watching = false;
        while (!content::SingleBot::AtHome()) {
            // Measured in engine time, so the wall time StepWaitingForBackend spends sleeping does
            // not count.
            if (engine.TimeSinceStart() > secondsLimit) {
                emit(nlohmann::json{{"event", "stuck"}, {"where", "before the home screen"}}.dump());
                return 1;
            }
            PlayerData* store = PlayerData::Existing();
            if (store && !watching) {
                WatchScripts(store, emit);
                watching = true;
            }
            if (store && store->LastStop()) {
                emit(nlohmann::json{{"event", "stuck"}, {"where", "login"}, {"stop", store->LastStop()->kind}}.dump());
                return 3;
            }
            StepWaitingForBackend(engine, frame);
            presser.Frame(frame);
            if (onFrame) onFrame();
        }
        PlayerData* store = PlayerData::Existing();
        emit(nlohmann::json{{"event", "login"}, {"backendId", store->BackendID}, {"coin", store->GetCoin()}}.dump());
        s.homeTee = tee;
        if (std::string why = content::SingleBot::StartFromHome(tee); !why.empty()) {
            emit(nlohmann::json{{"event", "stuck"}, {"where", "home: " + why}}.dump());
            return 1;
        }
    }
    content::SingleBot bot(s, emit);
    // Signing in uses up the same limit: of 600 seconds, 20 spent reaching home leave the bot 580.
    const float left = secondsLimit - static_cast<float>(engine.TimeSinceStart());
    return bot.Run(engine, left, onFrame) == content::RoundBot::Outcome::Ended ? 0 : 1;
}

}  // namespace golf::app

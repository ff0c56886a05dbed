/*
 * Registers the account options with the client's CLI11 parser. Some options are bound to fields
 * of the one AccountOptions object, which other modes read later; the rest write straight into the
 * backend, sign-in, advert or clock settings from their callbacks. Checks return an empty string
 * for a good value and the reason for a bad one. CLI11 runs an option's checks before its
 * callback, and callbacks that dereference a parse result depend on that order.
 */
#include "app/golf/AccountOptions.h"

#include "app/cli/CommandLine.h"
#include "app/golf/AppOptions.h"
#include "engine/platform/Adverts.h"
#include "engine/platform/SignIn.h"
#include "engine/platform/UtcClock.h"
#include "game/account/AccountRules.h"
#include "game/account/PlayerData.h"

namespace golf::app {

// The parser keeps references to these fields, so the object must outlive it; a function-local
// static does, and it is built on the first call.
AccountOptions& AccountOptions::Current() {
    static AccountOptions o;
    return o;
}

namespace {

// The validator could rewrite the text it gets; passing it on as const keeps checks from changing
// the value. The empty description adds nothing to the option's type in --help.
CLI::Validator Check(std::function<std::string(const std::string&)> why, const std::string& name) {
    return CLI::Validator([why](std::string& text) { return why(text); }, "", name);
}

CLI::Validator OneOf(std::vector<std::string> choices) {
    return Check(
        [choices](const std::string& v) {
            for (auto& c : choices)
                if (v == c) return std::string();
            // With guest, social and platform as choices, 'x' gives "'x' is not one of guest,
            // social, platform".
            std::string all;
            for (auto& c : choices) all += (all.empty() ? "" : ", ") + c;
            return "'" + v + "' is not one of " + all;
        },
        "choice");
}

std::string BackendAddressProblem(const std::string& v) {
    // The last colon separates the port, so a host may itself contain colons: "::1:47100" splits
    // into "::1" and "47100".
    auto colon = v.rfind(':');
    if (colon == std::string::npos || colon == 0) return "'" + v + "' is not HOST:PORT";
    // Port 0 is refused, unlike in cli::AddPort: "host:0" and "host:65536" fail, "host:1" passes.
    auto port = account::ParseDecimal(v.substr(colon + 1));
    if (!port || *port <= 0 || *port > 65535) return "the port of '" + v + "' is not 1 to 65535";
    return {};
}

void AddAccountOptions(CLI::App& app) {
    auto& o = AccountOptions::Current();
    app.add_option_function<std::string>(
           "--backend",
           [](const std::string& v) {
               // Must split at the same colon as BackendAddressProblem, whose success is what
               // makes the dereference below valid.
               auto colon = v.rfind(':');
               auto& cfg = AccountConfig::Current();
               cfg.backend.host = v.substr(0, colon);
               cfg.backend.port = static_cast<int>(*account::ParseDecimal(v.substr(colon + 1)));
           },
           "the game backend (default 127.0.0.1:47100)")
        ->type_name("HOST:PORT")
        ->check(Check(BackendAddressProblem, "address"));
    // Stays empty when not given; the bot and match modes then press guest.
    app.add_option("--login", o.login, "press this button of the login popup when it shows")
        ->type_name("guest|social|platform")
        ->check(OneOf({"guest", "social", "platform"}));
    app.add_option("--until", o.until, "run until the home screen (or a stop), print one JSON line")
        ->type_name("home")
        ->check(OneOf({"home"}));
    // The lower bound refuses zero and negative waits.
    cli::AddDecimal(app, "--timeout", o.timeout, "wall seconds before --until or --ui-script gives up (default 30)",
                    0.001, 1e9, "S");
    app.add_option("--ui-script", o.uiScript, "run UI commands from FILE, one a line ('-': standard input)")
        ->type_name("FILE");
    app.add_option("--shots-dir", o.shotsDir, "folder of the ui-script's screenshots (default .)")->type_name("DIR");
    app.add_option_function<std::string>(
           "--social-user", [](const std::string& v) { engine::SignInSettings::Current().socialUser = v; },
           "the social network's user (the password only from GOLF_SIGNIN_PASSWORD)")
        ->type_name("NAME");
    app.add_option_function<std::string>(
           "--social-friends",
           [](const std::string& v) {
               // The given list replaces the earlier one, and empty names are dropped.
               auto& list = engine::SignInSettings::Current().socialFriends;
               list.clear();
               for (auto& f : account::Split(v, ','))
                   if (!f.empty()) list.push_back(f);
           },
           "the social user's friends")
        ->type_name("A,B");
    app.add_option_function<std::string>(
           "--social-graph", [](const std::string& v) { engine::SignInSettings::Current().socialGraph = v; },
           "the social network's address, where its users' pictures are (default https://graph.social.local/v3.2/)")
        ->type_name("URL");
    app.add_option_function<std::string>(
           "--platform-user", [](const std::string& v) { engine::SignInSettings::Current().platformUser = v; },
           "the game platform's user (default: the social user)")
        ->type_name("NAME");
    // Only these four words reach Parse, so a new outcome has to be added to the check as well.
    app.add_option_function<std::string>(
           "--ads",
           [](const std::string& v) { engine::AdSettings::Parse(v, engine::AdSettings::Current().mode); },
           "what a shown advert reports (default: a placeholder advert for 2 s, then watched)")
        ->type_name("watched|skipped|failed|none")
        ->check(OneOf({"watched", "skipped", "failed", "none"}));
    app.add_option_function<std::string>(
           "--utc", [](const std::string& v) { engine::UtcClock::StartAt(*account::ParseDateTime(v)); },
           "start the store's UTC clock at TIME")
        ->type_name("TIME")
        ->check(Check(
            [](const std::string& v) {
                // Parsed here only to test it; the callback parses the same text again.
                return account::ParseDateTime(v) ? std::string() : "'" + v + "' is not a date-time like 2026-12-27T12:00:00Z";
            },
            "time"));
    app.add_flag_callback(
        "--log", [] { AccountConfig::Current().keepLogOn = true; },
        "keep the log on (the build switch turns it off once the player store exists)");
}

// Order 55 puts this heading below those of the match (70) and bot (60) modes.
const OptionsRegistrar kAccountOptions(OptionSet{"account", 55, AddAccountOptions});

}  // namespace
}  // namespace golf::app

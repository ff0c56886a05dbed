// `golf --until home`: from the logo through the login and the start-up load against the backend
// to the home screen (or a stop), then one JSON line on stdout. Exit 0 home, 3 a stop, 4 time-out.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "app/golf/AccountOptions.h"
#include "app/golf/AppOptions.h"
#include "app/golf/Startup.h"
#include "app/golf/UiDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "game/account/InventoryArchive.h"
#include "game/account/LoginManager.h"
#include "game/account/PlayerData.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/StockPopups.h"

namespace golf::app {

namespace {

// Both singletons are looked up anew on each call, because either may not exist yet in the early
// frames. A finished load alone is not enough: the home screen must also be the one displayed.
bool AtHome() {
    auto* store = PlayerData::Existing();
    auto* ui = InterfaceManager::Existing();
    return store && store->LoadCompleted() && ui && ui->DisplayedScreenName() == "home";
}

// Works at any moment of the run. Without a player store the fields fall back to empty strings,
// zeros and nulls, so a time-out before the store exists still gives every key. The ordered JSON
// type keeps the keys in the order they are set here.
nlohmann::ordered_json Report(bool home, const char* stopKind) {
    nlohmann::ordered_json j;
    auto* store = PlayerData::Existing();
    j["home"] = home;
    if (stopKind) j["stop"] = stopKind;
    else j["stop"] = nullptr;
    std::string title, message;
    if (store && store->LastStop() && !home) {
        title = store->LastStop()->title;
        message = store->LastStop()->message;
    }
    j["title"] = title.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(title);
    j["message"] = message.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(message);
    ELoginType t = store ? store->loginType : ELoginType::None;
    const char* login = t == ELoginType::Guest ? "guest" : t == ELoginType::Social ? "social" : t == ELoginType::Platform ? "platform" : nullptr;
    j["login"] = login ? nlohmann::ordered_json(login) : nlohmann::ordered_json(nullptr);
    j["backendId"] = store ? store->BackendID : "";
    j["name"] = store ? store->playerInfoData.name : "";
    j["versionKey"] = store ? store->versionKey : "";
    j["catalogVersion"] = store ? store->BackendCatalogVersion : "";
    j["matchVersion"] = store ? store->MatchVersion : "";
    j["coin"] = store ? store->Coin : 0;
    j["jewelry"] = store ? store->Jewelry : 0;
    j["score"] = store ? store->GetScore() : 0;
    nlohmann::ordered_json eq = nlohmann::ordered_json::object();
    if (store) {
        eq["avatar"] = store->GetSelectItemId(ItemDefine::ECategory::avatar);
        eq["ball"] = store->GetSelectItemId(ItemDefine::ECategory::ball);
        eq["driver"] = store->GetSelectItemId(ItemDefine::ECategory::driver);
    }
    j["equipped"] = eq;
    auto* inv = InventoryArchive::Existing();
    j["inventory"] = inv ? inv->GetCount() : 0;
    j["rewardBoxes"] = store ? nlohmann::ordered_json(store->listRewardBox) : nlohmann::ordered_json::array();
    // Cuts the wall time to whole milliseconds rather than rounding it: 12.3456 becomes 12345,
    // then 12.345.
    j["seconds"] = static_cast<double>(static_cast<long long>(WallSeconds() * 1000)) / 1000.0;
    return j;
}

// A failed start returns 1 and a failed first scene returns 2, both before the loop, so neither
// prints a JSON line.
int RunUntilHome(const AppOptions& o) {
    const auto& ao = AccountOptions::Current();
    engine::Engine engine;
    Presentation p;
    StartedGame game;
    if (!StartGame(engine, o, p, game)) return 1;
    engine::Random::InitState(o.seed.value_or(1u));
    if (!LoadFirstScene(engine, o)) return 2;
    LoginPresser presser(ao.login);
    const float dt = 1.0f / 60.0f;
    int code = 4;
    nlohmann::ordered_json out;
    for (;;) {
        // Tested before the step, so a frame that reaches home or a stop still counts even if the
        // limit passed during that frame.
        if (WallSeconds() > ao.timeout) {
            out = Report(false, "timeout");
            code = 4;
            break;
        }
        StepWaitingForBackend(engine, dt);
        presser.Frame(dt);
        // Home is tested before the stop: if both hold after the same step, the run reports home
        // with exit code 0.
        if (AtHome()) {
            out = Report(true, nullptr);
            code = 0;
            break;
        }
        auto* store = PlayerData::Existing();
        if (store && store->LastStop()) {
            out = Report(false, store->LastStop()->kind.c_str());
            code = 3;
            break;
        }
    }
    // The report is already built by now, so nothing done on quitting can change what is printed.
    engine.SendApplicationQuit();
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    return code;
}

// Registers the mode during static initialisation. The test ignores its argument and reads the
// account options when called, which main does only after parsing.
const ModeRegistrar kUntilHome(AppMode{"until-home", 60, [](const AppOptions&) { return AccountOptions::Current().until == "home"; },
                                       RunUntilHome});

}  // namespace
}  // namespace golf::app

// Logo to home against a golf-backend started on loopback: the wall time of the six start-up
// requests as the player store sends them (title data, user data and inventory at once; catalog
// and read-only data after the title data; the shop script after the read-only data), and of the
// whole run from the first scene to the home screen, the intro and logo animations included
// (reported apart as simulated seconds). The goal: under 1 s beyond those animations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "content/scenes/UiScenes.h"
#include "engine/backend/BackendClient.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Device.h"
#include "game/account/LoginManager.h"
#include "game/account/PlayerData.h"
#include "game/account/Requests.h"
#include "game/ui/InterfaceManager.h"
#include "tests/integration/common/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::backend::BackendClient;

struct Server {
    std::filesystem::path dir;
    std::unique_ptr<golf::test::ChildProcess> child;
    int port = 0;
    Server() {
        dir = std::filesystem::temp_directory_path() / ("golf-account-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        child = std::make_unique<golf::test::ChildProcess>(
            std::vector<std::string>{GOLF_BACKEND_BIN, "--port", "0", "--db", (dir / "b.db").string(), "--seed", "3"});
        port = golf::test::PortOfListeningLine(child->WaitLine("listening on 127.0.0.1:", 10));
    }
    ~Server() {
        child.reset();
        std::filesystem::remove_all(dir);
    }
};

Server& TheServer() {
    static Server s;
    return s;
}

// Drains the main-thread queue until `done`, up to ten seconds.
bool Pump(const std::function<bool()>& done) {
    auto end = Clock::now() + std::chrono::seconds(10);
    while (!done() && Clock::now() < end) {
        if (engine::MainThreadQueue::Drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

void BM_SixStartupRequests(benchmark::State& state) {
    auto& server = TheServer();
    if (server.port <= 0) return state.SkipWithError("golf-backend did not start");
    engine::Engine engine;  // the queue the replies come back on
    engine::backend::ClientSettings s;
    s.port = server.port;
    BackendClient client(s);
    bool loggedIn = false;
    client.LoginWithAndroidDeviceID("bench-device", true, true, [&](const auto&) { loggedIn = true; }, [](const auto&) {});
    if (!Pump([&] { return loggedIn; })) return state.SkipWithError("no login");
    auto fail = [](const engine::backend::BackendError&) {};
    for (auto _ : state) {
        int done = 0;
        client.GetTitleData({"1.0.0-1-g"}, [&](const auto&) {
            ++done;
            client.GetCatalogItems("v1", [&](const auto&) { ++done; }, fail);
            client.GetUserReadOnlyData("", {}, [&](const auto&) {
                ++done;
                client.ExecuteScript("GetShopItemList", {{"catalogversion", "v1"}}, true, [&](const auto&) { ++done; }, fail);
            }, fail);
        }, fail);
        client.GetUserData("", {}, [&](const auto&) { ++done; }, fail);
        client.GetUserInventory([&](const auto&) { ++done; }, fail);
        if (!Pump([&] { return done == 6; })) state.SkipWithError("a start-up request failed");
    }
}
BENCHMARK(BM_SixStartupRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_LogoToHome(benchmark::State& state) {
    auto& server = TheServer();
    if (server.port <= 0) return state.SkipWithError("golf-backend did not start");
    golf::AccountConfig::Current().backend.port = server.port;
    double simulated = 0, runs = 0;
    int n = 0;
    for (auto _ : state) {
        // A fresh phone each time: the guest login, then the whole start-up load.
        auto data = server.dir / ("phone" + std::to_string(n++));
        std::filesystem::create_directories(data);
        engine::DataFolder::SetPath(data.string());
        engine::Device::Reset();
        std::filesystem::path login = data / "LoginInfo.bytes";
        engine::Engine engine;
        engine.GetOrAddSystem<engine::Input>();
        golf::content::RegisterUiScenes();
        engine.LoadScene("Intro");
        bool pressed = false;
        auto end = Clock::now() + std::chrono::seconds(20);
        for (;;) {
            auto* store = golf::PlayerData::Existing();
            auto* ui = golf::InterfaceManager::Existing();
            if (store && store->LoadCompleted() && ui && ui->DisplayedScreenName() == "home") break;
            if (Clock::now() > end) {
                state.SkipWithError("home was not reached");
                break;
            }
            while (golf::account::RequestsInFlight() > 0 && engine::MainThreadQueue::Pending() == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            engine.Step(1.0f / 60.0f);
            if (!pressed)
                if (auto* lm = golf::LoginManager::Existing(); lm && lm->loginPopup && lm->loginPopup->IsDisplayed()) {
                    lm->OnGuestLoginClick();  // the button's own handler, without waiting for the popup's animation
                    pressed = true;
                }
        }
        simulated += engine.TimeSinceStart();
        runs += 1;
    }
    state.counters["simulatedSeconds"] = runs > 0 ? simulated / runs : 0;
}
BENCHMARK(BM_LogoToHome)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

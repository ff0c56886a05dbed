// Single-play games played by the bot in this process, their rewards claimed through the signed-in
// player's store from a real golf-backend process.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "content/courses/Courses.h"
#include "content/courses/RoundBot.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "game/account/PlayerData.h"
#include "game/account/Requests.h"
#include "game/network/NetworkManager.h"
#include "game/rounds/GameManager.h"
#include "game/rounds/SingleplayMode.h"
#include "tests/integration/account/AccountProcesses.h"

namespace golf {
namespace {

using namespace golf::account::test;

// Steps the engine in real time for `seconds` or until `done` holds.
template <class F>
void StepUntil(engine::Engine& e, float seconds, F done) {
    // The deadline is wall-clock time because the backend is a separate process that answers in
    // real time, while each pass moves the engine on by one bot frame. Running out of time is not
    // reported, so callers check their condition again afterwards.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!done() && std::chrono::steady_clock::now() < end) {
        e.Step(content::RoundBot::kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The end popup stays up until the player acts on it (here: the restart).
class HoldingScreens : public ISingleScreens {
public:
    // One entry per end popup, kept across games, so its size tells how many games have reached
    // their popup.
    std::vector<int> coins;
    std::vector<std::string> errors;
    bool ShowEndCoin(int coin, bool) override {
        coins.push_back(coin);
        return true;
    }
    bool ShowError(const std::string& message, std::function<void()>) override {
        errors.push_back(message);
        return true;
    }
};

TEST(SingleAgainstBackend, WarmUpPaysItsShotsAndARestartInsideTheCooldownStaysPlayable) {
    auto dir = TestDir("single");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    engine::Engine e;
    e.GetOrAddSystem<engine::Input>();
    engine::Random::InitState(5);
    AccountConfig::Current().backend.port = b.Port();
    auto* store = engine::GameObject::Create("PlayerData")->AddComponent<PlayerData>();
    engine::GameObject::DontDestroyOnLoad(store->GetGameObject());
    std::string me;
    // The reply arrives while StepUntil steps the engine and writes the id into the local above.
    // The error callback does nothing, so a refused login shows up as an id still empty after 10
    // s.
    store->Client().LoginWithCustomID("single-test", true, false, [&](const engine::backend::LoginResult& r) { me = r.BackendId; },
                                      [](const auto&) {});
    StepUntil(e, 10, [&] { return !me.empty(); });
    ASSERT_FALSE(me.empty());
    store->BackendID = me;

    HoldingScreens screens;
    InstallSingleScreens(&screens);
    content::RegisterCourseScenes();
    // The game is requested before its scene is loaded, and the scene name is the same in both
    // calls.
    NetworkManager::RequestSceneGame(EGameType::Singleplay, EModeType::Singleplay, "EasyWarmUp");
    ASSERT_TRUE(e.LoadScene("EasyWarmUp"));
    std::string error;
    auto plan = content::ParseBotPlan("0,1.0,0;0,1.0,0;0,1.0,0;0,1.0,0", error);
    ASSERT_TRUE(plan) << error;

    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        // Read anew for each game, so the second game is measured against a balance that already
        // includes the first one's reward.
        const int coinsBefore = store->GetCoin();
        std::vector<std::string> pips;
        content::RoundBot bot({*plan, 0, engine::Vector3{0, 0, 0}}, [&](const std::string& l) {
            auto j = nlohmann::json::parse(l);
            // Each turn end overwrites the list, leaving the pips of the last finished turn when
            // the bot returns.
            if (j["event"] == "turnEnd") pips = j["pips"].get<std::vector<std::string>>();
        });
        ASSERT_EQ(bot.Run(e, 600), content::RoundBot::Outcome::Ended);
        GameManager* gm = GameManager::Instance();
        ASSERT_TRUE(gm);
        auto* mode = dynamic_cast<EasyWarmUpMode*>(gm->GameMode());
        ASSERT_TRUE(mode);
        int successes = 0;
        for (auto& p : pips) successes += p == "green" ? 1 : 0;
        // Without a success the first game would also expect 0 coins and could not be told apart
        // from the unpaid second one.
        ASSERT_GE(successes, 1);
        // The popup count carries over: game 2 starts with one entry and waits for the second. An
        // error ends the wait early.
        StepUntil(e, 15, [&] { return screens.coins.size() == static_cast<size_t>(game) || !screens.errors.empty(); });
        // The streamed message is evaluated only if the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(screens.errors.empty()) << screens.errors.front();
        ASSERT_TRUE(mode->isReciveRewardComplete);
        ASSERT_TRUE(mode->listRewardItem && !mode->listRewardItem->empty());
        // The first game pays 15 coins a successful shot; the second ends within the warm-up's
        // cooldown: it is answered (no "Your abnormal game play") and pays nothing.
        const int expected = game == 1 ? 15 * successes : 0;
        // The reward item is the coin amount as text: three green pips in game 1 give "45", and
        // game 2 gives "0".
        EXPECT_EQ(mode->listRewardItem->front(), std::to_string(expected));
        EXPECT_EQ(store->GetCoin() - coinsBefore, expected);
        EXPECT_EQ(screens.coins.back(), expected);
        // Restarts only after the first game; the next pass then attaches a new bot to the
        // restarted round in the same engine.
        if (game == 1) gm->OnSingleplayRestart();
    }
}

}  // namespace
}  // namespace golf

// The single-play modes on their own: the warm-up's and desert highway's turn scoring and effects,
// the reward flow against scripted answers of the player store, the goal area's reports and the
// course file's single-play part.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/courses/SingleCourse.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderers.h"
#include "game/gameplay/DrawBallPath.h"
#include "game/gameplay/Effects.h"
#include "game/gameplay/Golfer.h"
#include "game/network/NetworkManager.h"
#include "game/rounds/Balloon.h"
#include "game/rounds/GoalArea.h"
#include "game/rounds/Raft.h"
#include "game/rounds/SingleplayMode.h"

namespace golf {
namespace {

// Equality compares both fields, so a whole list of calls can be checked at once in order. PrintTo
// makes a failed check print an entry as, for instance, "EasyWarmUp:-1" instead of raw bytes.
struct Request {
    std::string map;
    int count;
    bool operator==(const Request&) const = default;
    friend void PrintTo(const Request& r, std::ostream* os) { *os << r.map << ":" << r.count; }
};

// Answers the reward calls from a script: a result per call (in order), or holds the answer.
class ScriptedRewards : public ISingleRewards {
public:
    // The defaults describe a plain success without coins or items, so a script needs to name only
    // the answers that differ from that.
    struct Answer {
        std::string result = "ok";
        int coin = 0;
        std::vector<std::string> items = {};
        bool hold = false;
    };
    // Indexed by the number of calls so far. Coin and box calls draw from the same sequence, so
    // entry 0 answers the first call of either kind.
    std::vector<Answer> script;
    std::vector<Request> requests;
    // Answers kept back by hold, in call order. Nothing here runs them on its own: a test calls an
    // entry when the late answer should arrive.
    std::vector<std::function<void()>> held;

    void GetSingleRewardCoin(const std::string& label, int count, CoinCallback cb) override {
        Answer a = Next(label, count);
        // The lambda owns copies of the callback and the answer, because a held one runs long
        // after this call and its local variables are gone.
        auto run = [cb, a] { cb(a.result, a.coin); };
        if (a.hold) held.push_back(run);
        else run();
    }
    void GetMapBox(const std::string& tee, int count, BoxCallback cb) override {
        Answer a = Next(tee, count);
        // An empty item list is handed over as a null pointer, so a box answer can also come
        // without a list. The pointer otherwise refers to the lambda's own copy and is good only
        // while that lambda lives.
        auto run = [cb, a] { cb(a.result, a.items.empty() ? nullptr : &a.items); };
        if (a.hold) held.push_back(run);
        else run();
    }

private:
    Answer Next(const std::string& map, int count) {
        // Recorded before the lookup, so the index is the size minus one: the first call reads
        // script[0]. A call past the end of the script gets a default "ok" instead of failing.
        requests.push_back({map, count});
        const size_t i = requests.size() - 1;
        return i < script.size() ? script[i] : Answer{};
    }
};

// Records what the flow shows; an error is confirmed at once.
class RecordingScreens : public ISingleScreens {
public:
    std::vector<std::string> errors;
    // Empty means the end screen was not shown, which differs from a screen shown with 0 coins.
    // The reward outcomes below rely on that difference.
    std::optional<int> endCoin;
    std::optional<bool> endAdvert;
    std::vector<std::vector<std::string>> boxes;
    std::vector<std::string> results;

    bool ShowEndCoin(int coin, bool showAdvert) override {
        endCoin = coin;
        endAdvert = showAdvert;
        return true;
    }
    bool ShowRewardBox(const std::vector<std::string>& items, std::function<void()> onClose) override {
        boxes.push_back(items);
        // Closing the box inside the call lets the flow go on to its next screen without a
        // simulated tap. onClose must hold a function, since calling an empty std::function
        // throws.
        onClose();
        return true;
    }
    bool ShowResult(const std::string& tee) override {
        results.push_back(tee);
        return true;
    }
    bool ShowError(const std::string& message, std::function<void()> onConfirm) override {
        errors.push_back(message);
        // The confirm callback may be empty, for a message that nothing follows.
        if (onConfirm) onConfirm();
        return true;
    }
};

class SingleModeTest : public ::testing::Test {
protected:
    // Builds the surroundings a mode works in: the player store with scripted rewards and recorded
    // screens, the golfer who holds the turn results, and an effect manager with one child per
    // effect id. No mode exists yet, because tests may first need scene objects that the mode
    // looks for.
    void SetUp() override {
        nm = engine::GameObject::Create("NetworkManager")->AddComponent<NetworkManager>();
        // The fixture's own members are installed by address. Tests can therefore reset them by
        // assigning a fresh object, without installing them again.
        InstallSingleRewards(&rewards);
        InstallSingleScreens(&screens);
        golfer = engine::GameObject::Create("Golfer")->AddComponent<Golfer>();
        engine::GameObject* fx = engine::GameObject::Create("EffectManager");
        // The two effects are placed under the manager's object before the manager component is
        // added, so they are already there when it comes to life.
        for (const char* id : {"success", "fail"}) {
            engine::GameObject* e = engine::GameObject::Create(id, fx->GetTransform());
            e->AddComponent<EffectBase>()->id = id;
        }
        effects = fx->AddComponent<EffectManager>();
        engine.Step(0.02f);
    }
    // Returns a mode whose game has already started. The tee name is set first, since it is the
    // name the reward calls carry. Scene objects the mode depends on, such as a goal area, must
    // exist before this call: without one, the desert highway reports an error during it.
    template <class M>
    M* MakeMode(const std::string& tee) {
        nm->SetMatchTeeName(tee);
        auto* m = engine::GameObject::Create("Mode")->AddComponent<M>();
        m->Initialize(nullptr, nullptr);
        m->OnStartGame(nullptr);
        return m;
    }
    // The ids of the effects shown since the last call.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        // Entries may be null, so each is tested before use. The shown effects are switched off
        // and the list emptied, which keeps an effect of one turn from being reported again for
        // the next.
        for (auto& e : effects->deleteEffects)
            if (e) {
                out.push_back(e->id);
                e->GetGameObject()->SetActive(false);
            }
        effects->deleteEffects.clear();
        return out;
    }
    // Advances simulated time, not real time, in steps of 0.02 s: 2 s is about 100 steps. The
    // float sum may give one step more or less, so time checks need a margin wider than a step.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.02f) engine.Step(0.02f);
    }

    engine::Engine engine;
    // These point to components created in SetUp. The fixture only borrows them and does not
    // delete them.
    NetworkManager* nm = nullptr;
    Golfer* golfer = nullptr;
    EffectManager* effects = nullptr;
    ScriptedRewards rewards;
    RecordingScreens screens;
};

TEST_F(SingleModeTest, WarmUpScoresFairwaysShowsTheirEffectsAndClaimsTheSuccesses) {
    auto* mode = MakeMode<EasyWarmUpMode>("EasyWarmUp");
    // The first answer goes to the reset call, the second to the claim. The 30 coins come from
    // this script and are not worked out from the number of successes.
    rewards.script = {{"ok"}, {"ok", 30}};
    struct Turn {
        EFieldType field;
        bool timeOut;
        bool success;
        std::vector<std::string> effects;
    };
    // Both fairway kinds count as a success. A miss shows "fail", while a time-out is recorded as
    // a miss without showing an effect. The fourth turn ends the game, as the mode keeps its
    // default turn count here.
    const Turn turns[] = {
        {EFieldType::Fairway, false, true, {"success"}},
        {EFieldType::Rough, false, false, {"fail"}},
        {EFieldType::None, true, false, {}},
        {EFieldType::Fairway2, false, true, {"success"}},
    };
    std::vector<bool> expected;
    for (const Turn& t : turns) {
        mode->OnTurnEnd(golfer, 300.0f, t.field, t.timeOut);
        expected.push_back(t.success);
        // The whole history is compared after each turn, so a result that is missing or entered
        // twice shows up at the turn that caused it.
        EXPECT_EQ(golfer->GetTurnInfo().IsFields, expected);
        EXPECT_EQ(Shown(), t.effects);
    }
    EXPECT_EQ(mode->CurrentTurnCount(), 4);
    // Gives the end of the game time to pass through the reward answers to the end screen.
    Run(2.0f);
    // The reset with -1 comes first, then the claim with 2, for the first and the fourth turn.
    EXPECT_EQ(rewards.requests, (std::vector<Request>{{"EasyWarmUp", -1}, {"EasyWarmUp", 2}}));
    EXPECT_EQ(screens.endCoin, 30);
    EXPECT_EQ(screens.endAdvert, true);
    EXPECT_TRUE(screens.errors.empty());
}

TEST_F(SingleModeTest, ATimedOutTurnKeepsItsPlaceAmongTheShotPaths) {
    engine::GameObject* paths = engine::GameObject::Create("DrawBallPath");
    std::vector<engine::LineRenderer*> lines;
    // One line per turn, created in order, so that line i belongs to turn i. They start inactive,
    // so an active line later proves that a path was drawn on it.
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* line = engine::GameObject::Create("Path" + std::to_string(i), paths->GetTransform());
        lines.push_back(line->AddComponent<engine::LineRenderer>());
        line->SetActive(false);
    }
    auto* drawer = paths->AddComponent<DrawBallPath>();
    engine.Step(0.02f);
    auto* mode = MakeMode<EasyWarmUpMode>("EasyWarmUp");
    ASSERT_EQ(mode->DrawPath(), drawer);
    const std::vector<engine::Vector3> flight = {{0, 0, 0}, {0, 20, 100}, {0, 0, 200}};
    // A fairway shot, a time-out, a second-fairway shot, a time-out: the balls save the shots'
    // paths as they land; the time-outs save empty ones.
    drawer->SavePathInfo(flight);
    mode->OnTurnEnd(golfer, 200.0f, EFieldType::Fairway, false);
    mode->OnTimeOut(golfer);
    drawer->SavePathInfo(flight);
    mode->OnTurnEnd(golfer, 200.0f, EFieldType::Fairway2, false);
    mode->OnTimeOut(golfer);
    std::vector<size_t> sizes;
    // The flight has three points and a time-out adds an entry of none. Without those empty
    // entries the list would be {3, 3}, and the third turn's shot would be drawn on the second
    // turn's line.
    for (auto& p : drawer->pathList) sizes.push_back(p.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{3, 0, 3, 0}));
    // The end draws each shot in its own turn's colour; the time-outs draw nothing.
    Run(6.0f);
    // Both shots rested on a fairway, so both lines are expected in the same colour. What shows
    // that the turns were not shifted is which lines are active: 0 and 2, not 0 and 1.
    const engine::Color green{0, 1, 0, 1};
    EXPECT_TRUE(lines[0]->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(lines[1]->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(lines[2]->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(lines[3]->GetGameObject()->ActiveSelf());
    EXPECT_EQ(lines[0]->color, green);
    EXPECT_EQ(lines[2]->color, green);
    // All three points of the flight must reach the line, not just its ends.
    EXPECT_EQ(lines[2]->PositionCount(), 3);
    // A new game starts without the last game's paths.
    mode->Reset();
    EXPECT_TRUE(drawer->pathList.empty());
    EXPECT_FALSE(lines[0]->GetGameObject()->ActiveSelf());
}

TEST_F(SingleModeTest, DesertHighwayCountsOnlyABallThatRestsInsideTheGoalArea) {
    engine::GameObject* area = engine::GameObject::Create("GoalArea");
    auto* goal = area->AddComponent<GoalArea>();
    goal->isPlayEffectSound = false;
    auto* mode = MakeMode<DesertHighwayMode>("DesertHighway");
    ASSERT_EQ(mode->Goal(), goal);
    engine::GameObject* ball = engine::GameObject::Create("Ball");
    struct Turn {
        std::vector<bool> moves;  // true: the ball enters, false: it leaves
        bool timeOut;
        bool success;
        std::vector<std::string> effects;
    };
    // The last move before the turn ends decides: entering and leaving is a miss, while entering
    // again makes it a success. The time-out row shows no effect, as in the warm-up.
    const Turn turns[] = {
        {{true}, false, true, {"success"}},
        {{true, false}, false, false, {"fail"}},
        {{}, true, false, {}},
        {{true, false, true}, false, true, {"success"}},
    };
    std::vector<bool> expected;
    for (const Turn& t : turns) {
        // Clears the previous turn's result, so each row begins with the ball outside. Otherwise
        // the time-out row, which makes no moves, would depend on the row before it.
        mode->SetSuccessTurn(false);
        for (bool in : t.moves) in ? goal->OnBallEnter(ball) : goal->OnBallExit(ball);
        // The ball rests on a road in each row, and two rows still succeed. The goal area's
        // reports decide here, not the field type.
        mode->OnTurnEnd(golfer, 0.0f, EFieldType::Road, t.timeOut);
        expected.push_back(t.success);
        EXPECT_EQ(golfer->GetTurnInfo().IsFields, expected);
        EXPECT_EQ(Shown(), t.effects);
    }
    Run(2.0f);
    EXPECT_EQ(rewards.requests, (std::vector<Request>{{"DesertHighway", -1}, {"DesertHighway", 2}}));
}

TEST_F(SingleModeTest, DesertHighwayStartsEveryGameWithoutAnEarlierSuccess) {
    engine::GameObject::Create("GoalArea")->AddComponent<GoalArea>();
    auto* mode = MakeMode<DesertHighwayMode>("DesertHighway");
    // Leaves a success behind as an earlier game would, then restarts with Reset and OnStartGame.
    // The test holds the pair to clearing it and does not say which of the two does so.
    mode->SetSuccessTurn(true);
    mode->Reset();
    mode->OnStartGame(nullptr);
    EXPECT_FALSE(mode->isSuccessTurn);
}

TEST_F(SingleModeTest, DesertHighwayWithoutAGoalAreaReportsTheFailedStart) {
    // The error is already recorded when MakeMode returns, so no engine step follows. The mode
    // itself is not needed.
    MakeMode<DesertHighwayMode>("DesertHighway");
    EXPECT_EQ(screens.errors, (std::vector<std::string>{"Initialize Failed..."}));
}

TEST_F(SingleModeTest, GoalAreaReportsEntriesAndExitsAndShowsItsEffects) {
    struct Case {
        bool sound;
        std::vector<bool> moves;
        std::vector<bool> reports;
        bool aroundShown, confettiShown;
    };
    // The effect around the field follows the ball: shown while it is inside, hidden once it
    // leaves. The confetti needs the sound flag as well, which is why the third row has the first
    // but not the second. Each move gives one report, in order.
    const Case cases[] = {
        {true, {true}, {true}, true, true},
        {true, {true, false}, {true, false}, false, false},
        {false, {true}, {true}, true, false},
        {false, {true, false, true}, {true, false, true}, true, false},
    };
    for (const Case& c : cases) {
        engine::GameObject* area = engine::GameObject::Create("GoalArea");
        auto* goal = area->AddComponent<GoalArea>();
        // Makes a child of the goal area in a chosen starting state. The coins start visible and
        // the other two hidden, so each change the goal makes on entry can be seen.
        auto effect = [&](const char* name, bool active) {
            engine::GameObject* go = engine::GameObject::Create(name, area->GetTransform());
            go->SetActive(active);
            return engine::Ref<engine::GameObject>(go);
        };
        goal->fieldAroundEffect = effect("Around", false);
        goal->floatingCoinEffect = effect("Coins", true);
        goal->confettiEffect = effect("Confetti", false);
        goal->isPlayEffectSound = c.sound;
        std::vector<bool> reports;
        goal->Setup([&](bool v) { reports.push_back(v); });
        engine::GameObject* ball = engine::GameObject::Create("Ball");
        ball->GetTransform()->SetPosition({0, 1, 0});
        for (bool in : c.moves) in ? goal->OnBallEnter(ball) : goal->OnBallExit(ball);
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(goal->fieldAroundEffect->ActiveSelf(), c.aroundShown);
        EXPECT_EQ(goal->confettiEffect->ActiveSelf(), c.confettiShown);
        // The coins stay hidden even in the row that ends with the ball outside: leaving does not
        // bring them back.
        EXPECT_FALSE(goal->floatingCoinEffect->ActiveSelf());
        if (c.confettiShown) {
            // The ball was placed at height 1, so the confetti is expected 3 units above it.
            EXPECT_NEAR(goal->confettiEffect->GetTransform()->Position().y, 4.0f, 1e-4f);
        }
    }
}

TEST_F(SingleModeTest, RewardFlowOutcomes) {
    using A = ScriptedRewards::Answer;
    // One finished game per case: the script goes in, and the calls and screens that result are
    // compared. An empty endCoin demands that the coin screen was not shown, while 0 demands that
    // it was shown with nothing won.
    struct Case {
        const char* name;
        std::string tee;
        std::vector<A> script;
        float answerHeldAfter;  // seconds after the end when a held answer is given; 0: none held
        std::vector<Request> requests;
        std::vector<std::string> errors;
        std::optional<int> endCoin;
        size_t boxes, results;
    };
    const std::string sorry = "Sorry...\n Reward Failed";
    // A failed reset sends no claim. A failed coin claim still shows the coin screen, with 0,
    // while a failed box claim goes to the result screen. An answer after 3 s is within the 5 s
    // wait, so its 15 coins count; after 9 s the wait has already ended with the apology and the
    // result screen, so the same answer changes nothing.
    const Case cases[] = {
        {"coins granted", "EasyWarmUp", {{"ok"}, {"ok", 30}}, 0, {{"EasyWarmUp", -1}, {"EasyWarmUp", 1}}, {}, 30, 0, 0},
        {"failed reset stops the flow", "EasyWarmUp", {{"fail"}}, 0, {{"EasyWarmUp", -1}}, {"Reward Failed"}, std::nullopt, 0, 0},
        {"errortime", "EasyWarmUp", {{"ok"}, {"errortime"}}, 0, {{"EasyWarmUp", -1}, {"EasyWarmUp", 1}},
         {"Your abnormal game play. Return to main scene"}, std::nullopt, 0, 0},
        {"failed coin claim", "EasyWarmUp", {{"ok"}, {"fail"}}, 0, {{"EasyWarmUp", -1}, {"EasyWarmUp", 1}}, {sorry}, 0, 0, 0},
        {"answer 3 s late", "EasyWarmUp", {{"ok"}, {"ok", 15, {}, true}}, 3.0f, {{"EasyWarmUp", -1}, {"EasyWarmUp", 1}}, {}, 15, 0, 0},
        {"no answer in 5 s, a later one dropped", "EasyWarmUp", {{"ok"}, {"ok", 15, {}, true}}, 9.0f,
         {{"EasyWarmUp", -1}, {"EasyWarmUp", 1}}, {sorry}, std::nullopt, 0, 1},
        {"box granted", "DesertHighway", {{"ok"}, {"ok", 0, {"4406"}}}, 0, {{"DesertHighway", -1}, {"DesertHighway", 1}}, {},
         std::nullopt, 1, 1},
        {"failed box claim", "DesertHighway", {{"ok"}, {"fail"}}, 0, {{"DesertHighway", -1}, {"DesertHighway", 1}}, {sorry},
         std::nullopt, 0, 1},
        {"a tee without a reward waits in vain", "Elsewhere", {}, 0, {}, {sorry}, std::nullopt, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A full reset also drops answers still held from the case before, and restarts the script
        // index at 0.
        rewards = ScriptedRewards{};
        screens = RecordingScreens{};
        rewards.script = c.script;
        // Has to come before MakeMode, which would otherwise record a failed start among this
        // case's errors.
        if (c.tee == "DesertHighway") engine::GameObject::Create("GoalArea")->AddComponent<GoalArea>();
        // The cast to the base class gives both branches of the conditional one common pointer
        // type.
        SingleplayMode* mode = c.tee == "DesertHighway" ? static_cast<SingleplayMode*>(MakeMode<DesertHighwayMode>(c.tee))
                                                        : MakeMode<EasyWarmUpMode>(c.tee);
        // With a single turn, the one OnTurnEnd below ends the game and starts the reward flow.
        mode->maxTurnCount = 1;
        // The desert highway's success comes from its goal area.
        if (auto* desert = dynamic_cast<DesertHighwayMode*>(mode)) desert->SetSuccessTurn(true);
        mode->OnTurnEnd(golfer, 200.0f, EFieldType::Fairway, false);
        if (c.answerHeldAfter > 0) {
            Run(c.answerHeldAfter);
            // Each entry delivers its stored answer now, so the case decides whether it arrives
            // before or after the wait has run out.
            for (auto& h : rewards.held) h();
        }
        // Longer than the 5 s wait, so a case in which no answer comes still reaches its apology
        // and result screen.
        Run(8.0f);
        EXPECT_EQ(rewards.requests, c.requests);
        EXPECT_EQ(screens.errors, c.errors);
        EXPECT_EQ(screens.endCoin, c.endCoin);
        EXPECT_EQ(screens.boxes.size(), c.boxes);
        EXPECT_EQ(screens.results.size(), c.results);
        // The turn results live on the golfer, who is shared by the cases. If they were kept, the
        // next game would begin with this one's success already entered.
        golfer->GetTurnInfo().IsFields.clear();
        // The mode and any goal area are removed and one step is run, so the next case does not
        // meet objects of this one.
        engine::GameObject::Destroy(mode->GetGameObject());
        if (auto* g = engine::FindObjectOfType<GoalArea>()) engine::GameObject::Destroy(g->GetGameObject());
        engine.Step(0.02f);
    }
}

TEST_F(SingleModeTest, EachTeeResetsItsRewardWithMinusOneAndThenClaimsItsSuccesses) {
    struct Case {
        std::string tee;
        std::vector<bool> successes;  // per turn
    };
    // Four turns fill a game at the default turn count. The claims are therefore 3, 0, 4 and 1: a
    // game without a success still sends its claim, with 0.
    const Case cases[] = {
        {"EasyWarmUp", {true, false, true, true}},
        {"CrossTheRiver", {false, false, false, false}},  // played with the warm-up's rules
        {"DesertHighway", {true, true, true, true}},
        {"MovingBalloon", {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tee);
        rewards = ScriptedRewards{};
        screens = RecordingScreens{};
        std::vector<engine::GameObject*> made;
        if (c.tee == "DesertHighway") made.push_back(engine::GameObject::Create("GoalArea"));
        if (c.tee == "DesertHighway") made.back()->AddComponent<GoalArea>();
        if (c.tee == "MovingBalloon") {
            made.push_back(engine::GameObject::Create("Balloon"));
            // The tag and the component are in place before the mode is made, so it can find its
            // balloon when it starts.
            made.back()->SetTag("Balloon");
            made.back()->AddComponent<BalloonControl>();
        }
        SingleplayMode* mode = nullptr;
        if (c.tee == "DesertHighway") mode = MakeMode<DesertHighwayMode>(c.tee);
        else if (c.tee == "MovingBalloon") mode = MakeMode<MovingBalloonMode>(c.tee);
        else mode = MakeMode<EasyWarmUpMode>(c.tee);
        for (bool success : c.successes) {
            if (auto* desert = dynamic_cast<DesertHighwayMode*>(mode)) desert->SetSuccessTurn(success);
            if (auto* balloon = dynamic_cast<MovingBalloonMode*>(mode)) {
                // Follows the order of a real shot: first the stroke, then the hit. The flag is
                // set directly instead of through OnBallHit, so that OnTurnEnd below ends the turn
                // and not the delayed end of a real hit.
                balloon->UpdateAfterShooting();
                balloon->isHitBalloon = success;
            }
            // The field type matters to the warm-up's rules. The other two modes already have
            // their result from the lines above.
            mode->OnTurnEnd(golfer, 200.0f, success ? EFieldType::Fairway : EFieldType::Rough, false);
        }
        Run(2.0f);
        int n = 0;
        for (bool b : c.successes) n += b ? 1 : 0;
        EXPECT_EQ(rewards.requests, (std::vector<Request>{{c.tee, -1}, {c.tee, n}}));
        EXPECT_TRUE(screens.errors.empty());
        golfer->GetTurnInfo().IsFields.clear();
        engine::GameObject::Destroy(mode->GetGameObject());
        for (auto* go : made) engine::GameObject::Destroy(go);
        engine.Step(0.02f);
    }
}

TEST_F(SingleModeTest, AnAnswerOfTheGameBeforeARestartIsDropped) {
    // Three answers for two games: the first game's reset is held, then the second game's reset
    // and claim are answered at once.
    rewards.script = {{"ok", 0, {}, true}, {"ok"}, {"ok", 45}};
    auto* mode = MakeMode<EasyWarmUpMode>("EasyWarmUp");
    mode->maxTurnCount = 1;
    mode->OnTurnEnd(golfer, 200.0f, EFieldType::Fairway, false);
    // No step has run since the turn ended, so this also shows that the reset is asked inside the
    // OnTurnEnd that closes the game.
    ASSERT_EQ(rewards.held.size(), 1u);
    // The restart: a new game on the same mode before the first game's reset was answered.
    mode->Reset();
    // The golfer starts over together with the mode. The final claim must be 1, for the second
    // game's success alone.
    golfer->ResetTurn();
    mode->OnStartGame(nullptr);
    // Delivers the first game's "ok" while the second game is running. If it were accepted, a
    // claim would follow at once and the count below would be 2.
    rewards.held.front()();
    EXPECT_EQ(rewards.requests.size(), 1u);
    mode->OnTurnEnd(golfer, 200.0f, EFieldType::Fairway, false);
    Run(3.0f);
    // Two resets and one claim: the first game never gets to claim, and the second goes through
    // its own full sequence.
    EXPECT_EQ(rewards.requests, (std::vector<Request>{{"EasyWarmUp", -1}, {"EasyWarmUp", -1}, {"EasyWarmUp", 1}}));
    EXPECT_EQ(screens.endCoin, 45);
}

TEST_F(SingleModeTest, FromTheFourthGameTheAdvertIsNoLongerOffered) {
    rewards.script = {};
    auto* mode = MakeMode<EasyWarmUpMode>("EasyWarmUp");
    mode->maxTurnCount = 1;
    // The count of games lives in the mode and must survive Reset: games 1 to 3 offer the advert,
    // game 4 does not. MakeMode has already started game 1, so only later ones are restarted here.
    for (int game = 1; game <= 4; ++game) {
        if (game > 1) {
            mode->Reset();
            mode->OnStartGame(nullptr);
        }
        screens = RecordingScreens{};
        mode->OnTurnEnd(golfer, 200.0f, EFieldType::Fairway, false);
        Run(2.0f);
        // The optional is compared with a plain bool, so a missing end screen fails the check as
        // well, even in game 4 where false is expected.
        EXPECT_EQ(screens.endAdvert, game < 4) << "game " << game;
    }
    EXPECT_EQ(mode->showAdVideoCount, 4);
}

TEST_F(SingleModeTest, BalloonPathPointsAlongItsCurves) {
    auto* path = engine::GameObject::Create("Path")->AddComponent<BalloonPath>();
    // The path is moved away from the origin to show that its points are in its own space: the x
    // values below are expected 100 higher.
    path->GetTransform()->SetPosition({100, 0, 0});
    // Two curves that share d: a to d and d to g. A path of k curves thus has 3k + 1 points, here
    // 7.
    const engine::Vector3 a{0, 0, 0}, b{0, 3, 0}, c{3, 3, 0}, d{3, 0, 0}, e{3, -3, 0}, f{6, -3, 0}, g{6, 0, 0};
    struct Case {
        std::vector<engine::Vector3> points;
        float t;
        engine::Vector3 expected;  // in the path's space
    };
    // With two curves, t is spread over both: 0.5 gives 2 × 0.5 = 1, the joint d, and 0.75 gives
    // 1.5, the middle of the second curve. Values outside 0 to 1 are held at the ends, so 7 gives
    // d and -2 gives a.
    const Case cases[] = {
        {{a, b, c, d}, 0.5f, BalloonPath::Bezier(a, b, c, d, 0.5f)},
        {{a, b, c, d}, 0.0f, a},
        {{a, b, c, d}, 1.0f, d},
        {{a, b, c, d}, 7.0f, d},
        {{a, b, c, d}, -2.0f, a},
        {{a, b, c, d, e, f, g}, 0.5f, d},
        {{a, b, c, d, e, f, g}, 0.75f, BalloonPath::Bezier(d, e, f, g, 0.5f)},
        {{a, b, c, d, e, f, g}, 1.0f, g},
        {{a, b, c}, 0.5f, {0, 0, 0}},  // no whole curve: the path's own position
        {{}, 0.5f, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        path->points = k.points;
        const engine::Vector3 p = path->GetPoint(k.t);
        EXPECT_NEAR(p.x, k.expected.x + 100.0f, 1e-4f) << k.points.size() << " points at " << k.t;
        EXPECT_NEAR(p.y, k.expected.y, 1e-4f) << k.points.size() << " points at " << k.t;
    }
    // Ties Bezier itself to a number worked out by hand, since the table above uses it for its own
    // expectations. At 0.5 the inner points weigh 3/8 each: 3 × 3/8 + 3 × 3/8 = 2.25.
    EXPECT_NEAR(BalloonPath::Bezier(a, b, c, d, 0.5f).y, 2.25f, 1e-5f);
}

TEST(BalloonTravelTest, ProgressGoesRoundItsPathEndlessly) {
    struct Case {
        float progress, speed, dt;
        int dir;
        float duration, expected;
    };
    // A step is speed × dt / duration in the given direction. At 0.98, 0.25 / 5 adds 0.05 and 1.03
    // wraps to 0.03. One exact pass from 0 ends at 1 and is not folded back to 0. 1000 s at a
    // duration of 5 is 200 whole passes, which leaves 0.1. A duration of 0 or less leaves the
    // progress as it was.
    const Case cases[] = {
        {0.98f, 1, 0.25f, 1, 5, 0.03f},    // 0.05 a step past the end continues at the start
        {0.02f, 1, 0.25f, -1, 5, 0.97f},   // backward past the start continues at the end
        {0.0f, 1, 5.0f, 1, 5, 1.0f},       // one pass at speed 1 takes the duration
        {0.5f, 2, 1.0f, 1, 5, 0.9f},
        {0.5f, 1, 1.0f, 1, 0, 0.5f},       // a duration of 0 never divides
        {0.5f, 1, 1.0f, 1, -3, 0.5f},
        {0.1f, 1, 1000.0f, 1, 5, 0.1f},    // many passes in one step stay on the path
    };
    for (const Case& c : cases) {
        const float p = BalloonControl::Advance(c.progress, c.speed, c.dt, c.dir, c.duration);
        EXPECT_NEAR(p, c.expected, 1e-3f) << c.progress << " +" << c.dt << " s";
        // Checked apart from the expected value, because the tolerance there would let a result
        // slightly outside the path pass.
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
    }
}

TEST_F(SingleModeTest, BalloonWithoutPathsStaysAndReportsNothing) {
    auto* balloon = engine::GameObject::Create("Balloon")->AddComponent<BalloonControl>();
    balloon->GetTransform()->SetPosition({1, 2, 3});
    balloon->OnUpdatePath();
    auto* path = engine::GameObject::Create("Short")->AddComponent<BalloonPath>();
    // Two points make no whole curve, which needs four. This path lies at the origin and reaches
    // only z = 1, so a balloon placed on it would lose its z of 3.
    path->points = {{0, 0, 0}, {1, 1, 1}};
    balloon->pathList.emplace_back(path);
    balloon->OnUpdatePath();
    for (int i = 0; i < 10; ++i) engine.Step(0.02f);
    EXPECT_NEAR(balloon->GetTransform()->Position().z, 3.0f, 1e-5f);
}

TEST_F(SingleModeTest, BalloonHitEndsItsTurnLaterAndTheRestDoesNotCountAgain) {
    engine::GameObject* go = engine::GameObject::Create("Balloon");
    go->SetTag("Balloon");
    auto* balloon = go->AddComponent<BalloonControl>();
    auto* mode = MakeMode<MovingBalloonMode>("MovingBalloon");
    ASSERT_EQ(mode->Balloon(), balloon);
    // Empties the list first, so anything left from the start is not mistaken for an effect of the
    // turns below.
    Shown();
    engine::GameObject* ball = engine::GameObject::Create("Ball");

    // Two time-outs in a row each end their turn as a miss, without an effect.
    mode->OnTimeOut(golfer);
    mode->OnTimeOut(golfer);
    EXPECT_EQ(golfer->GetTurnInfo().IsFields, (std::vector<bool>{false, false}));
    EXPECT_TRUE(Shown().empty());
    // Time for the next turn to begin before the ball is struck.
    Run(2.0f);

    // A hit: "success" at once; the turn ends 2.5 s later; the ball's rest then does not count.
    mode->UpdateAfterShooting();
    balloon->OnBallHit(ball);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"success"}));
    EXPECT_FALSE(go->ActiveSelf());
    // The checks at 2.4 s and 2.6 s close in on the 2.5 s delay from both sides. The margin of 0.1
    // s is about five steps, enough for the rounding in Run.
    Run(2.4f);
    EXPECT_EQ(mode->CurrentTurnCount(), 2);
    Run(0.2f);
    EXPECT_EQ(mode->CurrentTurnCount(), 3);
    // The ball comes to rest on a fairway after the hit has already ended the turn. Neither the
    // turn count nor the list of results may grow.
    mode->OnTurnEnd(golfer, 100.0f, EFieldType::Fairway, false);
    EXPECT_EQ(mode->CurrentTurnCount(), 3);
    EXPECT_EQ(golfer->GetTurnInfo().IsFields, (std::vector<bool>{false, false, true}));
    Run(2.0f);  // the next turn brings the balloon back on a new pass
    EXPECT_TRUE(go->ActiveSelf());

    // A hit whose turn runs out before the delayed end: the delayed end is dropped.
    mode->UpdateAfterShooting();
    balloon->OnBallHit(ball);
    // Takes away the "success" that the hit showed at once.
    Shown();
    mode->OnTimeOut(golfer);
    // Runs past the 2.5 s at which the hit would have ended the turn. The count stays at 4, and
    // the turn keeps the time-out's miss although the balloon was hit.
    Run(3.0f);
    EXPECT_EQ(mode->CurrentTurnCount(), 4);
    EXPECT_EQ(golfer->GetTurnInfo().IsFields, (std::vector<bool>{false, false, true, false}));
}

TEST(RaftTest, WeightedKindDraws) {
    struct Case {
        std::vector<float> weights;
        float uniform;
        int expected;
    };
    // The draw is scaled by the sum of the weights: with {3, 1}, 0.74 × 4 = 2.96 falls within the
    // first 3, while 0.76 × 4 = 3.04 falls in the second kind. A draw of exactly 1 still gives a
    // valid index, and a kind of weight 0 is passed over even by a draw of 0.
    const Case cases[] = {
        {{3, 1}, 0.0f, 0}, {{3, 1}, 0.74f, 0}, {{3, 1}, 0.76f, 1}, {{3, 1}, 1.0f, 1},
        {{0, 0, 0}, 0.5f, 2},  // all weights 0: the last index
        {{0, 2}, 0.0f, 1},
        {{}, 0.5f, -1},        // no kinds: nothing
    };
    for (const Case& c : cases) EXPECT_EQ(RaftManager::GetRandomIndex(c.weights, c.uniform), c.expected) << c.uniform;
}

TEST_F(SingleModeTest, ALaneLaunchesOnlyWhenItsRearmostRaftIsClearOfTheSpawnPoint) {
    struct Case {
        float direction, rearmostX;  // the spawn point stands at x = 0
        bool launches;
    };
    // The distance counts along the lane's direction: 6 × 1 and -6 × -1 both give 6, past the
    // interval of 5, while 1 is too close. A raft on the wrong side of the spawn point blocks the
    // launch however far away it is.
    const Case cases[] = {
        {1, 1, false}, {1, 6, true}, {1, -6, false}, {-1, -1, false}, {-1, -6, true}, {-1, 6, false},
    };
    for (const Case& c : cases) {
        RaftManager::SpawnInfo lane;
        lane.spawnPoint = engine::Ref<engine::Transform>(engine::GameObject::Create("Spawn")->GetTransform());
        lane.movementDirection = c.direction;
        lane.minDistanceInterval = 5;
        auto* raft = engine::GameObject::Create("Raft")->AddComponent<Raft>();
        raft->GetTransform()->SetPosition({c.rearmostX, 0, 0});
        lane.floatingRaftList.emplace_back(raft);
        // Names the raft to measure from by its index in floatingRaftList, here the only one.
        lane.prevRaftIndex = 0;
        EXPECT_EQ(RaftManager::ReadyToLaunch(lane), c.launches) << c.direction << " " << c.rearmostX;
    }
}

TEST_F(SingleModeTest, RaftsDriftAcrossAndLeaveAtTheFarEnd) {
    engine::GameObject* root = engine::GameObject::Create("RaftManager");
    // Kept inactive while the finish points and lanes are filled in, so the manager starts with
    // its full setup when it is switched on below.
    root->SetActive(false);
    auto* manager = root->AddComponent<RaftManager>();
    auto point = [](float x) {
        engine::GameObject* go = engine::GameObject::Create("Point");
        go->GetTransform()->SetPosition({x, 0, 0});
        return engine::Ref<engine::Transform>(go->GetTransform());
    };
    manager->leftFinishPoint = point(-50);
    manager->rightFinishPoint = point(50);
    manager->spawnRaftNum = 3;
    engine::GameObject* templ = engine::GameObject::Create("RaftTemplate");
    // The template only serves as a pattern, so it stays hidden and should not drift along with
    // the others.
    templ->SetActive(false);
    auto* raft = templ->AddComponent<Raft>();
    raft->size = {4, 1, 2};
    RaftManager::SpawnInfo lane;
    lane.spawnPoint = point(-50);
    lane.raftInfoList = {{engine::Ref<Raft>(raft), 1}};
    lane.minSpeed = 10;
    lane.maxSpeed = 11;
    lane.minDistanceInterval = 5;
    lane.maxDistanceInterval = 6;
    lane.spawnTimeInterval = 0.5f;
    manager->spawnInfoList.push_back(lane);
    // A lane without kinds stays empty instead of failing.
    RaftManager::SpawnInfo empty;
    empty.spawnPoint = point(0);
    manager->spawnInfoList.push_back(empty);
    root->SetActive(true);
    Run(0.5f);
    EXPECT_EQ(manager->spawnInfoList[0].floatingRaftList.size(), 3u);
    EXPECT_TRUE(manager->spawnInfoList[1].floatingRaftList.empty());
    // Steps by hand instead of through Run, so the rules are checked after each step and a raft
    // out of place for a moment is caught.
    for (float t = 0; t < 20; t += 0.02f) {
        engine.Step(0.02f);
        for (Raft* r : manager->ShownRafts()) {
            // A raft may overshoot the finish by one step before it is taken away: at most 11 ×
            // 0.02 = 0.22, which is within 0.3.
            EXPECT_LE(r->GetTransform()->Position().x, 50.0f + 0.3f);
            // Behind the start there is room for the largest interval, 6, and half the raft's
            // length of 4.
            EXPECT_GE(r->GetTransform()->Position().x, -50.0f - 6.0f - 2.0f);
        }
        const auto shown = manager->ShownRafts();
        // Looks at each pair once. Speeds differ between 10 and 11, so a faster raft gains on a
        // slower one ahead, yet their centres must stay at least 2 apart.
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_GE(std::fabs(shown[i]->GetTransform()->Position().x - shown[j]->GetTransform()->Position().x), 2.0f);
    }
    // At 10 units a second a raft crosses the 100-unit river in 10 s: in 20 s every raft has left
    // at least once and the lane keeps launching.
    EXPECT_FALSE(manager->ShownRafts().empty());
}

TEST(SingleCourseTest, TheSinglePlayPartOfACourseFileIsChecked) {
    struct Case {
        const char* text;
        const char* error;  // "" when it reads
    };
    // Apart from the rows that read, each text has a fault whose message must name its exact
    // place, with indices from 0. A raft kind is also an index from 0: with a single kind listed,
    // 1 is already out of range. Four points make one curve, so the last row gets past the points
    // check and fails on its duration.
    const Case cases[] = {
        {R"({"name": "X"})", ""},
        {R"({"single": {"modes": [{"tee": "T", "type": "DesertHighway"}], "goalAreas": [{"center": [0, 3, 500]}]}})", ""},
        {R"({"single": []})", "single must be an object"},
        {R"({"single": {"modes": [{"tee": "T", "type": "Golf"}]}})", "single.modes[0].type 'Golf' is no single-play mode"},
        {R"({"single": {"modes": [{"type": "EasyWarmUp"}]}})", "single.modes[0].tee is missing"},
        {R"({"single": {"modes": [{"tee": "T", "type": "EasyWarmUp", "maxTurnCount": 0}]}})",
         "single.modes[0].maxTurnCount must be a whole number from 1 to 10"},
        {R"({"single": {"goalAreas": [{"size": [1, 1, 1]}]}})", "single.goalAreas[0].center is missing"},
        {R"({"single": {"goalAreas": [{"center": [0, 0]}]}})", "single.goalAreas[0].center must be [x, y, z]"},
        {R"({"single": {"goalAreas": [{"center": [0, 0, 0], "size": [1, 0, 1]}]}})", "single.goalAreas[0].size must be above 0"},
        {R"({"single": {"goalAreas": [{"center": [0, 0, 0], "layer": 40}]}})", "single.goalAreas[0].layer must be 0 to 31"},
        {R"({"single": {"maps": [{"driverDistance": 1}]}})", "single.maps[0].mapName is missing"},
        {R"({"single": {"balloons": [{"paths": []}]}})", "single.balloons[0].paths must list at least one path"},
        {R"({"single": {"rafts": {"kinds": []}}})", "single.rafts.kinds must list at least one raft kind"},
        {R"({"single": {"rafts": {"kinds": [{}], "lanes": [{"spawnPoint": [0, 0, 0], "kinds": [{"kind": 1}]}]}}})",
         "single.rafts.lanes[0].kinds[0].kind must name one of the raft kinds"},
        {R"({"single": {"rafts": {"kinds": [{}], "lanes": [{"spawnPoint": [0, 0, 0], "direction": 0, "kinds": [{"kind": 0}]}]}}})",
         "single.rafts.lanes[0].direction must be 1 or -1"},
        {R"({"single": {"rafts": {"kinds": [{}], "lanes": [{"spawnPoint": [0, 0, 0], "kinds": [{"kind": 0}]}]}}})", ""},
        {R"({"single": {"balloons": [{"paths": [{"points": [[0, 0, 0], [1, 0, 0]]}]}]}})",
         "single.balloons[0].paths[0].points must hold 3k + 1 points (k curves, at least one)"},
        {R"({"single": {"balloons": [{"duration": 0, "paths": [{"points": [[0, 0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0]]}]}]}})",
         "single.balloons[0].duration must be above 0"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto data = content::ParseSingleCourse(c.text, error);
        // A result comes back exactly when there is no error text, so a caller can rely on either
        // sign.
        EXPECT_EQ(data.has_value(), std::string(c.error).empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    // The second text leaves out the goal area's layer and the mode's turn count, so the values
    // checked below are the reader's defaults.
    auto data = content::ParseSingleCourse(cases[1].text, error);
    // Stops the test here if nothing was read, since the lines below look inside the result.
    ASSERT_TRUE(data);
    ASSERT_EQ(data->goalAreas.size(), 1u);
    EXPECT_EQ(data->goalAreas[0].layer, 12);
    EXPECT_EQ(data->modes[0].maxTurnCount, 4);
}

}  // namespace
}  // namespace golf

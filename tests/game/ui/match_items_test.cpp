// The in-match ball list and emoticons: the ball panel's size and slide by its rows, rows of three,
// picks only on the own turn; the emoticon bubble's grow, hold and shrink, a second emoticon
// replacing the first at once, the opponent's bubble mirrored.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "content/courses/MatchRoundScreens.h"
#include "game/account/InventoryArchive.h"
#include "game/ui/BallList.h"
#include "game/ui/Emoticon.h"

namespace {

using namespace engine;
using golf::BallScroller;
using golf::EGameType;
using golf::InventoryArchive;
using golf::UIBallList;
using golf::UIEmoticon;
using golf::UIEmoticonFrame;

TEST(BallPanel, SizeAndSlideGrowWithTheRowsUpToThree) {
    // One row gives a height of 796.5 and a slide of 335; each further row adds its full height to
    // the first and half of it to the second. Two rows of 150 give 796.5 + 150 = 946.5 and 335 +
    // 75 = 410. Zero rows take the size of one and four rows that of three, so the table covers
    // both ends of the range.
    struct Case {
        int rows;
        float rowHeight, height, moveY;
    } cases[] = {{0, 200, 796.5f, 335}, {1, 200, 796.5f, 335}, {2, 200, 996.5f, 435},
                 {3, 200, 1196.5f, 535}, {4, 200, 1196.5f, 535}, {2, 150, 946.5f, 410}};
    for (const auto& c : cases) {
        const auto s = BallScroller::SizeFor(c.rows, c.rowHeight);
        EXPECT_FLOAT_EQ(s.height, c.height) << c.rows << " rows of " << c.rowHeight;
        EXPECT_FLOAT_EQ(s.moveY, c.moveY) << c.rows << " rows of " << c.rowHeight;
    }
}

// Builds a ball list with an own and an opponent's scroller under a canvas, and answers what the
// list asks of the game with lambdas on this fixture. Tests steer it through usable, mine and
// myTurn, which are read at call time, and find the outcome in shows, hides and picked.
class BallListTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("ballList", canvas->GetTransform());
        EnsureRect(go);
        list = go->AddComponent<UIBallList>();
        // The first pass makes the own scroller, the second the opponent's. Each gets a
        // background, whose size and position the tests measure, and a content object, under which
        // the cards are found.
        for (int i = 0; i < 2; ++i) {
            GameObject* panel = GameObject::Create(i ? "Other" : "Mine", go->GetTransform());
            auto* s = panel->AddComponent<BallScroller>();
            s->backgroundRectTr = Ref<RectTransform>(EnsureRect(panel));
            s->content = Ref<GameObject>(GameObject::Create("Content", panel->GetTransform()));
            EnsureRect(s->content.Get());
            (i ? list->otherScroller : list->myScroller) = Ref<BallScroller>(s);
        }
        list->links.isUsableItem = [this] { return usable; };
        list->links.myBalls = [this] { return mine; };
        list->links.ballsOf = [](const std::vector<std::string>& ids) {
            std::vector<BallScroller::Ball> out;
            for (auto& id : ids) out.push_back({id, id, 0, nullptr, false, {}});
            return out;
        };
        list->links.isMyTurn = [this] { return myTurn; };
        list->links.isPlayReady = [] { return true; };
        list->links.sendShow = [this] { ++shows; };
        list->links.sendHide = [this] { ++hides; };
        list->links.sendAbility = [this](const std::string& id) { picked.push_back(id); };
    }
    std::vector<BallScroller::Ball> Balls(int n) {
        std::vector<BallScroller::Ball> out;
        for (int i = 0; i < n; ++i) out.push_back({"Ball-" + std::to_string(i), "B", 3, nullptr, true, {}});
        return out;
    }
    // As a member, the engine is constructed before SetUp creates the first object, and each test
    // gets a new one.
    Engine engine;
    UIBallList* list = nullptr;
    std::vector<BallScroller::Ball> mine;
    bool usable = true, myTurn = true;
    int shows = 0, hides = 0;
    std::vector<std::string> picked;
};

TEST_F(BallListTest, TheOwnListLoadsInRowsOfThreeAndParksBelowBySize) {
    // Rows are the balls divided by three, rounded up, but an empty list still counts one row: 4
    // balls make 2 rows, 10 make 4. The row count itself is not held to three, only the height is,
    // so 10 balls stop at 1196.5.
    struct Case {
        int balls, rows;
        float height;
    } cases[] = {{0, 1, 796.5f}, {3, 1, 796.5f}, {4, 2, 996.5f}, {10, 4, 1196.5f}};
    for (const auto& c : cases) {
        mine = Balls(c.balls);
        // Initialize runs again on the same list for each case, so it has to replace the rows of
        // the case before, not add to them.
        list->Initialize();
        BallScroller* s = list->myScroller.Get();
        EXPECT_EQ(s->RowCount(), c.rows) << c.balls;
        EXPECT_FLOAT_EQ(s->backgroundRectTr->sizeDelta.y, c.height) << c.balls;
        EXPECT_FLOAT_EQ(s->backgroundRectTr->anchoredPosition.y, -s->moveY) << c.balls << ": parked below";
    }
}

TEST_F(BallListTest, WithoutEquipmentTheOwnListNeverLoads) {
    // The four balls are offered all the same, so only isUsableItem can keep the list from
    // loading. A loaded empty list would report 1 row, which makes 0 the sign of a list that was
    // not loaded.
    usable = false;
    mine = Balls(4);
    list->Initialize();
    EXPECT_EQ(list->myScroller->RowCount(), 0);
}

TEST_F(BallListTest, PicksAndClosesOnlyOnTheOwnTurnAndTheOpponentsListShowsItsBalls) {
    mine = Balls(2);
    list->Initialize();
    // The empty id in the middle is skipped, and the order of the other two is kept.
    list->SetupOtherPlayerTemplate({"Ball-X", "", "Ball-Y"});
    EXPECT_EQ(list->listOtherItemId, (std::vector<std::string>{"Ball-X", "Ball-Y"}));
    EXPECT_TRUE(list->otherScroller->GetGameObject()->ActiveSelf());
    // The same two calls are made on the opponent's turn and then on the own one. The counters are
    // not reset in between, so the later totals also prove that the first round sent nothing.
    myTurn = false;
    list->ShowButtonReleased();
    list->SetSelectedBallCard("Ball-0");
    EXPECT_EQ(shows, 0);
    EXPECT_TRUE(picked.empty()) << "no pick on the opponent's turn";
    myTurn = true;
    list->ShowButtonReleased();
    EXPECT_EQ(shows, 1);
    list->SetSelectedBallCard("Ball-1");
    EXPECT_EQ(picked, (std::vector<std::string>{"Ball-1"}));
    EXPECT_EQ(hides, 1) << "a pick closes the list on both machines";
    list->RemoveOtherUseBall("Ball-X");
    EXPECT_EQ(list->listOtherItemId, (std::vector<std::string>{"Ball-Y"}));
    list->SetupOtherPlayerTemplate({});
    EXPECT_FALSE(list->otherScroller->GetGameObject()->ActiveSelf()) << "no balls: no list";
}

// The ball's use at the shot, against a real inventory whose backend requests are recorded.
class BallUseTest : public BallListTest {
protected:
    static constexpr const char* kDefault = "Ball-T1-0001000";
    // The base SetUp has to run first, since it makes the list and the links that are changed
    // here.
    void SetUp() override {
        BallListTest::SetUp();
        inv = GameObject::Create("Inventory")->AddComponent<InventoryArchive>();
        // Requests are only recorded. No answer comes by itself, so a test decides when a use is
        // confirmed through OnCompleteConsumeItem or refused through OnFailedConsumeItem, and can
        // also leave it waiting.
        inv->consumeSender = [this](const std::string& instance, int count) { sent.push_back({instance, count}); };
        GameObject* close = GameObject::Create("Close", list->myScroller->GetGameObject()->GetTransform());
        EnsureRect(close);
        close->AddComponent<Button>();
        list->closeButton = Ref<GameObject>(close);
        for (BallScroller* s : {list->myScroller.Get(), list->otherScroller.Get()}) s->defaultBallId = kDefault;
        // The links set below come after this call, so the test's own lambdas stand whichever of
        // them it fills too.
        golf::content::LinkBallUse(list->links);
        // The own list as the course lists it: the default ball, then every owned ball with uses.
        list->links.myBalls = [this] {
            std::vector<BallScroller::Ball> out{{kDefault, "Ball", 0, nullptr, true, {}}};
            // A ball without any count is listed, one whose count has reached 0 is not.
            for (const auto& b : inv->listBalls)
                if (!b.RemainingUses || *b.RemainingUses > 0)
                    out.push_back({b.ItemId, b.ItemId, static_cast<int>(b.RemainingUses.value_or(0)), nullptr, true, {}});
            return out;
        };
        list->links.gameType = [this] { return type; };
        list->links.setSyncBall = [this](const std::string& id) { synced.push_back(id); };
        list->links.sendRemoveUseBall = [this](const std::string& id) { removed.push_back(id); };
        list->links.onConsumed = [this](const std::string& id, std::optional<int64_t> left) { uses.push_back({id, left.value_or(-1)}); };
    }
    // Adds a ball under two ids: id names the kind of ball and is what the list picks by, instance
    // names the owned one and is what a request carries. An empty left means a ball without a
    // count.
    void Own(const std::string& id, const std::string& instance, std::optional<int64_t> left) {
        InventoryArchive::Item i;
        i.ItemId = id;
        i.ItemInstanceId = instance;
        i.ItemClass = "ball";
        i.RemainingUses = left;
        inv->AddItem(i);
    }
    // The own turn of a match, with `id` picked from the own list and taken by the host (its
    // answer comes back through the seat).
    void PickOnOwnTurn(const std::string& id) {
        // The order counts. Initialize reads the balls, so Own has to be called before this
        // method; OnUpdateTemplate makes the own list the current one; OnSelected sends the pick
        // out; SetSelectedCard then plays the host's answer, without which the choice would not
        // change.
        myTurn = true;
        list->Initialize();
        list->OnUpdateTemplate(true);
        list->myScroller->OnSelected(id);
        list->SetSelectedCard(true, id);
    }
    const InventoryArchive::Item* Owned(const std::string& id) const {
        return inv->GetItem(golf::ItemDefine::ECategory::ball, id);
    }
    // Reads the count from the card and not from the inventory, as the two differ while a request
    // waits. The bracketed texts let a failed check tell a missing card from a missing count.
    std::string CountShown(const std::string& id) {
        GameObject* card = nullptr;
        Transform* t = list->myScroller->content->GetTransform();
        for (int i = 0; i < t->ChildCount(); ++i)
            if (t->GetChild(i)->GetGameObject()->Name() == "Card_" + id) card = t->GetChild(i)->GetGameObject();
        if (!card) return "(no card)";
        Transform* ct = card->GetTransform();
        for (int i = 0; i < ct->ChildCount(); ++i)
            if (ct->GetChild(i)->GetGameObject()->Name() == "Count") return ct->GetChild(i)->GetGameObject()->GetComponent<Text>()->text;
        return "(no count)";
    }
    InventoryArchive* inv = nullptr;
    EGameType type = EGameType::Multiplay;
    std::vector<std::pair<std::string, int>> sent;
    std::vector<std::string> synced, removed;
    std::vector<std::pair<std::string, int64_t>> uses;
};

TEST_F(BallUseTest, AShotUsesTheChosenBallOnlyInAMatchOnTheShootersOwnTurn) {
    struct Case {
        EGameType type;
        bool myTurn;
        const char* pick;
        bool sent;
    } cases[] = {
        {EGameType::Multiplay, true, "Ball-A", true},    {EGameType::AIPlay, true, "Ball-A", true},
        {EGameType::Singleplay, true, "Ball-A", false},  {EGameType::Testplay, true, "Ball-A", false},
        {EGameType::Tutorial, true, "Ball-A", false},    {EGameType::None, true, "Ball-A", false},
        {EGameType::AIPlay, false, "Ball-A", false},     // the computer's shot
        {EGameType::Multiplay, true, kDefault, false},   // the default ball is never used up
        {EGameType::Multiplay, true, "Ball-Gone", false},  // picked, but no longer owned
    };
    // Each case starts from 3 uses of Ball-A. Requests get no answer in this test, so the waiting
    // ones are cleared as well; otherwise the use of a1 in one case could hold back that of the
    // next.
    for (const auto& c : cases) {
        inv->ClearAll();
        inv->dicConsumeItems.clear();
        sent.clear();
        Own("Ball-A", "a1", 3);
        Own(kDefault, "d0", std::nullopt);  // a new account owns the default ball, without a count
        type = c.type;
        PickOnOwnTurn(c.pick);
        // PickOnOwnTurn sets myTurn to true, so the case's own value must come after it. For the
        // computer's shot, the ball is thus picked on the own turn and the turn has passed by the
        // time of the shot.
        myTurn = c.myTurn;
        list->UseBallItem();
        const std::string what = std::string(golf::ToString(c.type)) + (c.myTurn ? " own turn " : " other turn ") + c.pick;
        if (c.sent) {
            // The request names the instance a1, not Ball-A, and asks for one use. The record goes
            // from 3 to 2 although no answer has come.
            EXPECT_EQ(sent, (std::vector<std::pair<std::string, int>>{{"a1", 1}})) << what;
            EXPECT_EQ(Owned("Ball-A")->RemainingUses, 2) << what << ": the local record drops at once";
        } else {
            EXPECT_TRUE(sent.empty()) << what;
            EXPECT_EQ(Owned("Ball-A")->RemainingUses, 3) << what;
        }
    }
}

TEST_F(BallUseTest, TheAnswerLowersTheCountOrAtTheLastUseDropsTheBallEverywhere) {
    // The field uses is the count before the shot, answer the count reported after it. From 2 uses
    // the answer 1 keeps the ball; from 1 use the answer 0 drops it. Both outcomes are tried with
    // the turn kept and with the turn passed.
    struct Case {
        int64_t uses, answer;
        bool myTurnAtAnswer;
    } cases[] = {{3, 2, true}, {2, 1, false}, {1, 0, true}, {1, 0, false}};
    for (const auto& c : cases) {
        inv->ClearAll();
        inv->dicConsumeItems.clear();
        synced.clear();
        removed.clear();
        uses.clear();
        Own("Ball-B", "b1", c.uses);
        Own("Ball-C", "c1", 5);
        PickOnOwnTurn("Ball-B");
        // The pick has already synced Ball-B, so the record is emptied to leave only what the
        // answer causes.
        synced.clear();
        list->UseBallItem();
        // The answer may come once the turn has passed to the opponent.
        myTurn = c.myTurnAtAnswer;
        // Once the turn has passed, the opponent's list is the current one. The answer must still
        // reach the own list, so it cannot simply go to whichever list is current.
        list->OnUpdateTemplate(c.myTurnAtAnswer);
        inv->OnCompleteConsumeItem({"b1", c.answer});
        const std::string what = std::to_string(c.uses) + " uses, " + (c.myTurnAtAnswer ? "own turn" : "other turn");
        // The answer carries the instance b1, yet the list reports the ball's id, even at the last
        // use, when the inventory record itself goes.
        EXPECT_EQ(uses, (std::vector<std::pair<std::string, int64_t>>{{"Ball-B", c.answer}})) << what;
        if (c.answer > 0) {
            EXPECT_EQ(CountShown("Ball-B"), "X" + std::to_string(c.answer)) << what;
            EXPECT_EQ(list->myScroller->SelectedBallId, "Ball-B") << what;
            EXPECT_TRUE(removed.empty()) << what;
            EXPECT_TRUE(synced.empty()) << what;
        } else {
            EXPECT_EQ(list->myScroller->Find("Ball-B"), nullptr) << what << ": the ball leaves the own list";
            EXPECT_NE(list->myScroller->Find("Ball-C"), nullptr) << what;
            EXPECT_EQ(list->myScroller->SelectedBallId, kDefault) << what;
            EXPECT_EQ(removed, (std::vector<std::string>{"Ball-B"})) << what << ": the opponent is told";
            // The own list falls back to the default ball in both cases, but this is synced to the
            // round only while the turn is still the own one.
            EXPECT_EQ(synced, c.myTurnAtAnswer ? std::vector<std::string>{kDefault} : std::vector<std::string>{}) << what;
            EXPECT_EQ(Owned("Ball-B"), nullptr) << what << ": and the inventory";
        }
        EXPECT_EQ(list->otherScroller->RowCount(), 0) << what << ": the opponent's list is never touched";
    }
}

TEST_F(BallUseTest, UsesWaitingForTheirAnswerAndAnswersOfNoOwnedBallChangeNothing) {
    Own("Ball-D", "d1", 4);
    PickOnOwnTurn("Ball-D");
    // The second call finds the request for d1 still open and does nothing: one request is
    // recorded, and the count goes from 4 to 3, not to 2.
    list->UseBallItem();
    list->UseBallItem();  // the first has no answer yet
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(Owned("Ball-D")->RemainingUses, 3) << "one use counted locally, not two";
    // A failed request is logged and frees the ball: the next shot asks again.
    inv->OnFailedConsumeItem("d1");
    list->UseBallItem();
    EXPECT_EQ(sent.size(), 2u);
    // Answers the list cannot place: the default ball, an unknown ball, an instance not owned.
    for (const char* id : {kDefault, "Ball-Unknown", ""}) list->OnUpdateBallList(id);
    // No owned ball has the instance x9, so its 0 must not be taken for the last use of another
    // ball.
    inv->OnCompleteConsumeItem({"x9", 0});
    EXPECT_TRUE(uses.empty());
    EXPECT_TRUE(removed.empty());
    // Two requests went out but neither was completed, so the card still shows the 4 it was filled
    // with.
    EXPECT_EQ(CountShown("Ball-D"), "X4");
}

// A client's pick goes to the host, which judges it; the list, the round's "BallItemID" and the
// ball the shot uses change only with the host's answer, so a pick the host drops (the round not
// ready, not this seat's turn, a ball it never announced) leaves this machine on the ball the
// host kept for the seat.
TEST_F(BallUseTest, APickTakesEffectOnlyAsTheHostSendsItBack) {
    struct Pick {
        const char* id;
        bool taken;  // the host sends it back; false: the host dropped it
    };
    // In the case "dropped after one taken", Ball-A and Ball-B are both asked for and only Ball-A
    // comes back. The round is then synced with Ball-A alone, the list stays on it, and the shot
    // uses a1.
    struct Case {
        const char* what;
        std::vector<Pick> picks;
        const char* ball;      // the ball this machine then plays
        const char* instance;  // the owned ball the shot then uses ("" none: the default ball)
    } cases[] = {
        {"taken", {{"Ball-A", true}}, "Ball-A", "a1"},
        {"dropped first", {{"Ball-A", false}}, kDefault, ""},
        {"dropped after one taken", {{"Ball-A", true}, {"Ball-B", false}}, "Ball-A", "a1"},
        {"taken after one dropped", {{"Ball-B", false}, {"Ball-A", true}}, "Ball-A", "a1"},
        {"the default ball taken back", {{"Ball-B", true}, {kDefault, true}}, kDefault, ""},
    };
    for (const auto& c : cases) {
        inv->ClearAll();
        inv->dicConsumeItems.clear();
        sent.clear();
        picked.clear();
        Own("Ball-A", "a1", 3);
        Own("Ball-B", "b1", 3);
        myTurn = true;
        list->myScroller->SelectedBallId.clear();  // a new round's list, on the default ball
        list->Initialize();
        list->OnUpdateTemplate(true);
        // Initialize syncs the default ball on a fresh list, which is no answer of the host, so
        // the record is emptied before the picks.
        synced.clear();
        std::vector<std::string> taken;
        for (const auto& p : c.picks) {
            // This may only send the request. If it changed the choice as well, the cases that end
            // with a dropped pick would finish on that ball.
            list->myScroller->OnSelected(p.id);
            // What the host answers, through the seat, on this machine.
            if (p.taken) {
                list->SetSelectedCard(true, p.id);
                taken.push_back(p.id);
            }
        }
        std::vector<std::string> asked;
        for (const auto& p : c.picks) asked.push_back(p.id);
        EXPECT_EQ(picked, asked) << c.what << ": every pick is sent to the host";
        EXPECT_EQ(list->myScroller->SelectedBallId, c.ball) << c.what;
        EXPECT_EQ(list->GetCurrentItemId(), c.ball) << c.what;
        EXPECT_EQ(synced, taken) << c.what << ": the round's ball follows the host's answers only";
        list->UseBallItem();
        if (*c.instance) EXPECT_EQ(sent, (std::vector<std::pair<std::string, int>>{{c.instance, 1}})) << c.what;
        else EXPECT_TRUE(sent.empty()) << c.what << ": the default ball is never used up";
        // This also covers the case where Ball-B was taken, because the default ball replaced it
        // before the shot.
        EXPECT_EQ(Owned("Ball-B")->RemainingUses, 3) << c.what << ": a dropped pick is never used";
    }
}

TEST_F(BallUseTest, EachTurnsSetUpSwitchesTheListAndTheCloseButton) {
    Own("Ball-E", "e1", 2);
    list->Initialize();
    EXPECT_EQ(list->GetCurrentItemId(), kDefault) << "the default ball is the choice until another is picked";
    EXPECT_EQ(synced, std::vector<std::string>{kDefault});
    PickOnOwnTurn("Ball-E");
    list->SetupOtherPlayerTemplate({"Ball-X", "Ball-Y"});
    auto* close = list->closeButton->GetComponent<Button>();
    // The argument decides whose list is current and whether the close button works; myTurn stays
    // true throughout this test.
    list->OnUpdateTemplate(false);
    EXPECT_FALSE(close->IsInteractable());
    EXPECT_EQ(list->Current(), list->otherScroller.Get());
    EXPECT_EQ(list->GetCurrentItemId(), kDefault) << "the opponent's list starts on the default ball";
    // Each list keeps its own choice: Ball-Y here does not disturb Ball-E, which is current again
    // after the switch back.
    list->otherScroller->SetSelectedCard("Ball-Y");
    EXPECT_EQ(list->GetCurrentItemId(), "Ball-Y");
    list->OnUpdateTemplate(true);
    EXPECT_TRUE(close->IsInteractable());
    EXPECT_EQ(list->GetCurrentItemId(), "Ball-E");
    // The opponent used up its choice: its copy drops it and falls back to the default ball.
    list->RemoveOtherUseBall("Ball-Y");
    EXPECT_EQ(list->otherScroller->SelectedBallId, kDefault);
    EXPECT_EQ(list->otherScroller->Find("Ball-Y"), nullptr);
    EXPECT_NE(list->otherScroller->Find("Ball-X"), nullptr);
}

TEST(BallStatLines, OneLineAStatInTableOrderWithItsSignAndFormat) {
    // The map sorts TIME before WIND, yet WIND comes first in the result, so the order is the
    // table's. Halves round away from zero, 2.5 to +3 and -2.5 to -3, and -0.4 becomes +0 with a
    // plus. The texts "0" and "" leave the line out, while "0.0", "many", "nan" and the too large
    // "1e999" show +0 %.
    struct Case {
        std::map<std::string, std::string> data;
        const char* keys;
        const char* values;
    } cases[] = {
        {{{"WIND", "5"}, {"TIME", "-2"}}, "WIND\r\nTIME", "+5 %\r\n-2 SEC"},
        {{{"TIME", "1"}, {"DISTANCE", "7"}, {"WIND", "30"}}, "WIND\r\nDIST\r\nTIME", "+30 %\r\n+7 %\r\n+1 SEC"},
        {{{"WIND", "2.5"}, {"DISTANCE", "-2.5"}}, "WIND\r\nDIST", "+3 %\r\n-3 %"},
        {{{"CONCENTRATION", "0"}, {"COINBONUS", ""}, {"BACKSPIN", "60"}}, "BACKSPIN", "+60 %"},
        {{{"BUNKERIGNORE", "many"}, {"COINBONUS", "-0.4"}}, "COIN\r\nBUNKER", "+0 %\r\n+0 %"},
        {{{"WIND", "nan"}, {"DISTANCE", "1e999"}, {"CONCENTRATION", "0.0"}}, "WIND\r\nDIST\r\nCONC", "+0 %\r\n+0 %\r\n+0 %"},
        {{{"grade", "t3"}, {"imagename", "GHOST"}}, "", ""},
    };
    for (const auto& c : cases) {
        // The lookup tells a missing stat (nullopt) from one that is present but empty; neither
        // gives a line. Entries that are no stat of the table, such as grade, are not shown.
        const auto lines = golf::BallStatLinesOf([&](const std::string& key) -> std::optional<std::string> {
            auto it = c.data.find(key);
            if (it == c.data.end()) return std::nullopt;
            return it->second;
        });
        EXPECT_EQ(lines.keys, c.keys) << c.values;
        EXPECT_EQ(lines.values, c.values) << c.keys;
    }
}

TEST_F(BallListTest, ACardShowsItsBallsStatLines) {
    BallScroller::Ball ghost{"Ball-G", "GHOST", 2, nullptr, true, {"WIND", "+70 %"}};
    mine = {ghost};
    list->Initialize();
    Transform* card = list->myScroller->content->GetTransform()->GetChild(0);
    // Gathering the texts by name keeps the checks free of the order of the card's children. A
    // missing text reads as an empty string and fails its comparison.
    std::map<std::string, std::string> texts;
    for (int i = 0; i < card->ChildCount(); ++i)
        if (auto* t = card->GetChild(i)->GetGameObject()->GetComponent<Text>()) texts[card->GetChild(i)->GetGameObject()->Name()] = t->text;
    EXPECT_EQ(texts["Name"], "GHOST");
    EXPECT_EQ(texts["Count"], "X2");
    EXPECT_EQ(texts["StatKeys"], "WIND");
    EXPECT_EQ(texts["StatValues"], "+70 %");
}

TEST(EmoticonBubble, GrowsHoldsAndShrinksOverThreeSeconds) {
    // The bubble grows for 0.5 s, holds for 2 s and shrinks for 0.5 s. At 0.25 s the scale is 0.25
    // / 0.5 = 0.5, at 2.75 s it is (3 - 2.75) / 0.5 = 0.5. At 4 s it must stay at 0 and not turn
    // negative.
    struct Case {
        float at, scale;
    } cases[] = {{0, 0}, {0.25f, 0.5f}, {0.5f, 1}, {1.5f, 1}, {2.5f, 1}, {2.75f, 0.5f}, {3.0f, 0}, {4.0f, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(UIEmoticon::BubbleScale(c.at, 0.5f, 2.0f), c.scale) << c.at;
}

// Sets up a panel with three choices, of which only the last has a text, and an image and a text
// bubble for each player. Entry 0 of listEmojiInfo is the own side, entry 1 the opponent's. The
// emoticons sent are recorded by index.
class EmoticonTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("emoticon", canvas->GetTransform());
        EnsureRect(go);
        panel = go->AddComponent<UIEmoticon>();
        for (int i = 0; i < 3; ++i) {
            GameObject* f = GameObject::Create("Choice", go->GetTransform());
            EnsureRect(f);
            auto* frame = f->AddComponent<UIEmoticonFrame>();
            frame->image = Ref<Image>(f->AddComponent<Image>());
            if (i == 2) {
                GameObject* t = GameObject::Create("Text", f->GetTransform());
                EnsureRect(t);
                frame->text = Ref<Text>(t->AddComponent<Text>());
                frame->text->text = "NICE SHOT!";
            }
            panel->listEmoticons.emplace_back(frame);
        }
        for (auto& b : panel->listEmojiInfo) {
            GameObject* img = GameObject::Create("ImageBubble", go->GetTransform());
            b.imageEmojiBgRectTr = Ref<RectTransform>(EnsureRect(img));
            b.imageEmoji = Ref<Image>(img->AddComponent<Image>());
            GameObject* txt = GameObject::Create("TextBubble", go->GetTransform());
            b.textEmojiBgRectTr = Ref<RectTransform>(EnsureRect(txt));
            b.textEmoji = Ref<Text>(txt->AddComponent<Text>());
        }
        panel->links.isMatch = [] { return true; };
        panel->links.send = [this](int i) { sent.push_back(i); };
        panel->Initialize();
    }
    // Returns the scale with its sign, so a mirrored bubble at full size reads -1 and a hidden one
    // 0.
    float ScaleX(int player, bool text = false) const {
        auto& b = panel->listEmojiInfo[static_cast<size_t>(player)];
        return (text ? b.textEmojiBgRectTr : b.imageEmojiBgRectTr)->GetTransform()->LocalScale().x;
    }
    Engine engine;
    UIEmoticon* panel = nullptr;
    std::vector<int> sent;
};

TEST_F(EmoticonTest, ABubbleIsGoneAfterThreeSecondsAndASecondOneRestartsItsGrow) {
    panel->ShowEmoticon(0, 0);
    // The 0.6 s are past the grow of 0.5 s. With 1 s more the bubble is at 1.6 s, inside the hold
    // that lasts to 2.5 s, so the second emoticon meets it at full size.
    engine.RunFor(0.6f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(ScaleX(0), 1.0f);
    engine.RunFor(1.0f, 1.0f / 60.0f);
    panel->ShowEmoticon(1, 0);  // within 2 s of the first
    // No frame runs between the call and this check, so ShowEmoticon itself has to set the scale
    // back to 0.
    EXPECT_FLOAT_EQ(ScaleX(0), 0.0f) << "the showing bubble is replaced at once";
    engine.RunFor(0.25f, 1.0f / 60.0f);
    // A frame of 1/60 s changes the scale by about 0.033, so the margin of 0.05 allows for one
    // frame more or less.
    EXPECT_NEAR(ScaleX(0), 0.5f, 0.05f) << "and grows again";
    engine.RunFor(3.0f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(ScaleX(0), 0.0f);
    EXPECT_FALSE(panel->Showing(0));
}

TEST_F(EmoticonTest, TheOpponentsBubbleIsMirroredAndATextChoiceUsesTheTextBubble) {
    panel->ShowEmoticon(2, 1);
    engine.RunFor(0.6f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(ScaleX(1, true), -1.0f);
    EXPECT_EQ(panel->listEmojiInfo[1].textEmoji->text, "NICE SHOT!");
    EXPECT_FLOAT_EQ(ScaleX(1, false), 0.0f);
    // Index 7 lies outside the choices 0 to 2. The call must leave the bubble that is showing as
    // it is.
    panel->ShowEmoticon(7, 1);  // not a choice
    EXPECT_TRUE(panel->Showing(1));
    // A click sends the index of the choice. Showing an emoticon sends nothing, so the two
    // ShowEmoticon calls above leave no entry in sent.
    panel->OnEmoticonClick(1);
    EXPECT_EQ(sent, (std::vector<int>{1}));
}

}  // namespace

// The in-match ball list and emoticons: the ball panel's size and slide by its rows, rows of three,
// picks only on the own turn; the emoticon bubble's grow, hold and shrink, a second emoticon
// replacing the first at once, the opponent's bubble mirrored.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/BallList.h"
#include "game/ui/Emoticon.h"

namespace {

using namespace engine;
using golf::BallScroller;
using golf::UIBallList;
using golf::UIEmoticon;
using golf::UIEmoticonFrame;

TEST(BallPanel, SizeAndSlideGrowWithTheRowsUpToThree) {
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

class BallListTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* go = GameObject::Create("ballList", canvas->GetTransform());
        EnsureRect(go);
        list = go->AddComponent<UIBallList>();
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
            for (auto& id : ids) out.push_back({id, id, 0, nullptr, false});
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
        for (int i = 0; i < n; ++i) out.push_back({"Ball-" + std::to_string(i), "B", 3, nullptr, true});
        return out;
    }
    Engine engine;
    UIBallList* list = nullptr;
    std::vector<BallScroller::Ball> mine;
    bool usable = true, myTurn = true;
    int shows = 0, hides = 0;
    std::vector<std::string> picked;
};

TEST_F(BallListTest, TheOwnListLoadsInRowsOfThreeAndParksBelowBySize) {
    struct Case {
        int balls, rows;
        float height;
    } cases[] = {{0, 1, 796.5f}, {3, 1, 796.5f}, {4, 2, 996.5f}, {10, 4, 1196.5f}};
    for (const auto& c : cases) {
        mine = Balls(c.balls);
        list->Initialize();
        BallScroller* s = list->myScroller.Get();
        EXPECT_EQ(s->RowCount(), c.rows) << c.balls;
        EXPECT_FLOAT_EQ(s->backgroundRectTr->sizeDelta.y, c.height) << c.balls;
        EXPECT_FLOAT_EQ(s->backgroundRectTr->anchoredPosition.y, -s->moveY) << c.balls << ": parked below";
    }
}

TEST_F(BallListTest, WithoutEquipmentTheOwnListNeverLoads) {
    usable = false;
    mine = Balls(4);
    list->Initialize();
    EXPECT_EQ(list->myScroller->RowCount(), 0);
}

TEST_F(BallListTest, PicksAndClosesOnlyOnTheOwnTurnAndTheOpponentsListShowsItsBalls) {
    mine = Balls(2);
    list->Initialize();
    list->SetupOtherPlayerTemplate({"Ball-X", "", "Ball-Y"});
    EXPECT_EQ(list->listOtherItemId, (std::vector<std::string>{"Ball-X", "Ball-Y"}));
    EXPECT_TRUE(list->otherScroller->GetGameObject()->ActiveSelf());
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

TEST(EmoticonBubble, GrowsHoldsAndShrinksOverThreeSeconds) {
    struct Case {
        float at, scale;
    } cases[] = {{0, 0}, {0.25f, 0.5f}, {0.5f, 1}, {1.5f, 1}, {2.5f, 1}, {2.75f, 0.5f}, {3.0f, 0}, {4.0f, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(UIEmoticon::BubbleScale(c.at, 0.5f, 2.0f), c.scale) << c.at;
}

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
    engine.RunFor(0.6f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(ScaleX(0), 1.0f);
    engine.RunFor(1.0f, 1.0f / 60.0f);
    panel->ShowEmoticon(1, 0);  // within 2 s of the first
    EXPECT_FLOAT_EQ(ScaleX(0), 0.0f) << "the showing bubble is replaced at once";
    engine.RunFor(0.25f, 1.0f / 60.0f);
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
    panel->ShowEmoticon(7, 1);  // not a choice
    EXPECT_TRUE(panel->Showing(1));
    panel->OnEmoticonClick(1);
    EXPECT_EQ(sent, (std::vector<int>{1}));
}

}  // namespace

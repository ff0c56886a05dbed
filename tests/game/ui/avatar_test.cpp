// The avatar (caddie) panel on engine time: each turn slides the last picture out, waits, then
// slides the turn's avatar in; a new turn drops the show the turn before was waiting for; the
// tutorial shows BRIAN even where equipment does not apply; single play keeps the picture where it
// is; the tutorial's own show and hide; the shot's reaction sprites.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameSetting.h"
#include "game/ui/GameHUD.h"

namespace golf {
namespace {

using engine::Ref;
using Sprite = std::shared_ptr<engine::Sprite>;

constexpr float kFrame = 0.02f;
constexpr float kOut = 140;  // the picture's x as laid out: out of sight

struct Panel {
    engine::Engine engine;
    UIAvatar* avatar = nullptr;
    engine::RectTransform* picture = nullptr;
    EGameType game = EGameType::Multiplay;
    bool usable = true;  // equipment applies on the map
    // Three poses per avatar.
    std::vector<std::vector<Sprite>> poses;

    explicit Panel(EGameType type = EGameType::Multiplay, bool usableItems = true, float laidOutX = kOut)
        : game(type), usable(usableItems) {
        auto map = std::make_shared<MapDetaile>();
        map->mapName = "Map";
        map->IsUsableItem = usable;
        GameSetting* settings = GameSetting::Instance();
        settings->singleMapInfoList.push_back(map);
        settings->SetMapDetaile("Map", EGameType::Singleplay);
        engine::GameObject* go = engine::GameObject::Create("avatar");
        engine::EnsureRect(go);
        avatar = go->AddComponent<UIAvatar>();
        engine::GameObject* pic = engine::GameObject::Create("Picture", go->GetTransform());
        picture = engine::EnsureRect(pic);
        picture->anchoredPosition = {laidOutX, 1160};
        pic->AddComponent<engine::Image>();
        for (const char* name : {"RONALD", "MULLIN", "BRIAN"}) {
            std::vector<Sprite> p;
            for (int i = 0; i < 3; ++i) p.push_back(std::make_shared<engine::Sprite>());
            poses.push_back(p);
            avatar->infos.push_back({name, p});
        }
        avatar->links.avatarOf = [](const std::string& id) -> std::optional<std::pair<std::string, float>> {
            if (id == "Avatar-Mullin") return std::pair<std::string, float>{"MULLIN", 5.0f};
            return std::nullopt;
        };
        avatar->links.ownAvatarName = [] { return std::string("RONALD"); };
        avatar->links.gameType = [this] { return game; };
        avatar->Initialize();
    }
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Step(kFrame);
    }
    float X() const { return picture->anchoredPosition.x; }
    bool Shown() const { return avatar->avatarImage->GetGameObject()->ActiveSelf(); }
    Sprite Current() const { return avatar->avatarImage->sprite; }
};

TEST(AvatarTest, ATurnSlidesThePictureOutWaitsAndSlidesItsAvatarIn) {
    {
        Panel p;
        EXPECT_FLOAT_EQ(p.avatar->originImagePositionX, kOut);
        EXPECT_FLOAT_EQ(p.avatar->toImagePositionX, -kOut);
        EXPECT_FALSE(p.Shown()) << "hidden until a turn shows it";
        // The picture stands shown from the turn before, with the opponent's avatar.
        p.avatar->SetOtherAvatar("Avatar-Mullin");
        p.avatar->SetCurrentAvatar(false);
        p.Run(1.0f);
        ASSERT_FLOAT_EQ(p.X(), -kOut);
        ASSERT_EQ(p.Current(), p.poses[1][0]);

        p.avatar->SetCurrentAvatar(true);
        EXPECT_EQ(p.avatar->currentAvatarIndex, 0);
        EXPECT_TRUE(p.avatar->Moving());
        // Times from the turn's start; the slides ease out (quadratically).
        const struct {
            float at;
            float x;
            Sprite sprite;
            bool moving;
        } cases[] = {
            // halfway through the 0.2 s back: three quarters of the way
            {0.1f, -kOut + 2 * kOut * 0.75f, p.poses[1][0], true},
            {0.2f, kOut, p.poses[1][0], true},                      // out of sight, still the last avatar
            {0.58f, kOut, p.poses[1][0], true},                     // waiting
            {0.9f, -kOut, p.poses[0][0], false},                    // 0.6 s, then 0.3 s in, with its resting sprite
            {1.5f, -kOut, p.poses[0][0], false},
        };
        float now = 0;
        for (const auto& c : cases) {
            p.Run(c.at - now);
            now = c.at;
            EXPECT_NEAR(p.X(), c.x, 0.5f) << c.at;
            EXPECT_EQ(p.Current(), c.sprite) << c.at;
            EXPECT_TRUE(p.Shown()) << c.at;
            EXPECT_EQ(p.avatar->Moving(), c.moving) << c.at;
        }
    }
    // The show itself: after the wait the sprite changes at once and the picture moves in.
    Panel q;
    q.avatar->SetCurrentAvatar(true);
    q.Run(0.64f);
    EXPECT_EQ(q.Current(), q.poses[0][0]);
    EXPECT_LT(q.X(), kOut);
    EXPECT_GT(q.X(), -kOut);
}

TEST(AvatarTest, ANewTurnDropsTheShowThePreviousTurnWaitedFor) {
    const struct {
        const char* other;  // the opponent's avatar item
        bool shownAtEnd;
        int index;
    } cases[] = {
        {"", false, -1},                // none arrived
        {"Avatar-Missing", false, -1},  // not in the catalog: no picture in the opponent's turns
        {"Avatar-Mullin", true, 1},
    };
    for (const auto& c : cases) {
        Panel p;
        p.avatar->SetOtherAvatar(c.other);
        p.avatar->SetCurrentAvatar(true);
        p.Run(0.4f);
        p.avatar->SetCurrentAvatar(false);  // the next turn before the own avatar came in
        EXPECT_EQ(p.avatar->currentAvatarIndex, c.index) << c.other;
        // Past the moment the first turn's show was due: nothing came in, no own sprite.
        p.Run(0.4f);
        EXPECT_FLOAT_EQ(p.X(), kOut) << c.other;
        EXPECT_NE(p.Current(), p.poses[0][0]) << c.other;
        p.Run(1.0f);
        EXPECT_EQ(p.Shown(), c.shownAtEnd) << c.other;
        EXPECT_FLOAT_EQ(p.X(), c.shownAtEnd ? -kOut : kOut) << c.other;
        EXPECT_NE(p.Current(), p.poses[0][0]) << c.other;
        if (c.shownAtEnd) {
            EXPECT_EQ(p.Current(), p.poses[1][0]);
        }
        EXPECT_FALSE(p.avatar->Moving());
    }
}

TEST(AvatarTest, TheTutorialShowsBrianWhereEquipmentDoesNotApply) {
    const struct {
        EGameType game;
        bool usable;
        int myIndex;  // the own avatar: BRIAN in the tutorial, else the equipped RONALD
        bool shown;
    } cases[] = {
        {EGameType::Tutorial, false, 2, true},
        {EGameType::Tutorial, true, 2, true},
        {EGameType::Multiplay, false, 0, false},  // equipment off: no avatar at all
        {EGameType::Multiplay, true, 0, true},
        {EGameType::Singleplay, false, 0, false},
    };
    for (const auto& c : cases) {
        Panel p(c.game, c.usable);
        EXPECT_EQ(p.avatar->myAvatarIndex, c.myIndex) << static_cast<int>(c.game) << c.usable;
        p.avatar->SetCurrentAvatar(true);
        EXPECT_EQ(p.avatar->currentAvatarIndex, c.shown ? c.myIndex : -1) << static_cast<int>(c.game) << c.usable;
        p.Run(1.0f);
        EXPECT_EQ(p.Shown(), c.shown) << static_cast<int>(c.game) << c.usable;
        EXPECT_FLOAT_EQ(p.X(), c.shown ? -kOut : kOut) << static_cast<int>(c.game) << c.usable;
        if (c.shown) {
            EXPECT_EQ(p.Current(), p.poses[static_cast<size_t>(c.myIndex)][0]);
        }
    }
    // A tutorial whose panel has no BRIAN shows no avatar.
    Panel none(EGameType::Tutorial, false);
    none.avatar->infos.pop_back();
    none.avatar->Initialize();
    EXPECT_EQ(none.avatar->myAvatarIndex, -1);
    none.avatar->SetCurrentAvatar(true);
    none.Run(1.0f);
    EXPECT_FALSE(none.Shown());
}

TEST(AvatarTest, SinglePlayKeepsThePictureWhereItIsBetweenTurns) {
    const struct {
        EGameType game;
        float xAfterBack;  // 0.2 s into the next turn
    } cases[] = {{EGameType::Singleplay, -kOut}, {EGameType::Multiplay, kOut}, {EGameType::AIPlay, kOut}};
    for (const auto& c : cases) {
        Panel p(c.game, true);
        p.avatar->SetCurrentAvatar(true);
        p.Run(1.0f);
        ASSERT_FLOAT_EQ(p.X(), -kOut);
        p.avatar->SetCurrentAvatar(true);
        p.Run(0.2f);
        EXPECT_FLOAT_EQ(p.X(), c.xAfterBack) << static_cast<int>(c.game);
        p.Run(0.8f);
        EXPECT_FLOAT_EQ(p.X(), -kOut) << static_cast<int>(c.game);
        EXPECT_TRUE(p.Shown());
    }
}

TEST(AvatarTest, ShowAndHideSlideToTheMirroredSidesOfTheLaidOutX) {
    for (float laidOut : {kOut, -kOut}) {
        Panel p(EGameType::Tutorial, false, laidOut);
        EXPECT_FLOAT_EQ(p.avatar->originImagePositionX, laidOut);
        p.avatar->Show();
        EXPECT_TRUE(p.Shown());
        EXPECT_FLOAT_EQ(p.avatar->toImagePositionX, -kOut) << laidOut;
        p.Run(0.1f);
        if (laidOut > 0) {
            EXPECT_GT(p.X(), -kOut);
        }
        p.Run(0.2f);
        EXPECT_FLOAT_EQ(p.X(), -kOut) << laidOut;
        p.avatar->Hide();
        EXPECT_FLOAT_EQ(p.avatar->toImagePositionX, kOut) << laidOut;
        p.Run(0.3f);
        EXPECT_FLOAT_EQ(p.X(), kOut) << laidOut;
        EXPECT_TRUE(p.Shown()) << "hidden by sliding away, not switched off";
        // A turn's show while hidden slides to the hidden side: it stays out of sight.
        p.avatar->SetCurrentAvatar(true);
        p.Run(1.0f);
        EXPECT_FLOAT_EQ(p.X(), kOut) << laidOut;
        p.avatar->Show();
        p.avatar->Hide();  // the last one asked for wins
        p.Run(0.3f);
        EXPECT_FLOAT_EQ(p.X(), kOut) << laidOut;
    }
}

TEST(AvatarTest, AShotsReactionGivesWayToTheRestingSpriteThreeSecondsLater) {
    using F = EBallFlightType;
    const struct {
        F type;
        bool perfect;
        int pose;  // the sprite right after the shot
    } cases[] = {
        {F::None, false, 0},  {F::Strait, false, 2}, {F::Push, false, 2}, {F::Pull, false, 2}, {F::Draw, false, 2},
        {F::Fade, false, 2},  {F::Hook, false, 1},   {F::Slice, false, 1},
        {F::Hook, true, 0},  // a perfect shot changes no sprite
        {F::Strait, true, 0},
    };
    for (const auto& c : cases) {
        Panel p;
        p.avatar->SetCurrentAvatar(true);
        p.Run(1.0f);
        p.avatar->OnUpdate(c.type, c.perfect);
        EXPECT_EQ(p.Current(), p.poses[0][static_cast<size_t>(c.pose)]) << static_cast<int>(c.type) << c.perfect;
        p.Run(2.9f);
        EXPECT_EQ(p.Current(), p.poses[0][static_cast<size_t>(c.pose)]) << static_cast<int>(c.type) << c.perfect;
        p.Run(0.2f);
        EXPECT_EQ(p.Current(), p.poses[0][0]) << static_cast<int>(c.type) << c.perfect;
    }
    // Only the last reaction's delay puts the resting sprite back.
    {
        Panel p;
        p.avatar->SetCurrentAvatar(true);
        p.Run(1.0f);
        p.avatar->OnUpdate(F::Hook, false);
        p.Run(2.0f);
        p.avatar->OnUpdate(F::Strait, false);
        p.Run(1.5f);
        EXPECT_EQ(p.Current(), p.poses[0][2]);
        p.Run(1.6f);
        EXPECT_EQ(p.Current(), p.poses[0][0]);
    }
    // Without a current avatar, or an index outside the entries, nothing happens.
    Panel q;
    q.avatar->OnUpdate(F::Hook, false);
    EXPECT_EQ(q.Current(), nullptr);
    q.avatar->currentAvatarIndex = 7;
    q.avatar->OnUpdate(F::Hook, false);
    q.Run(3.2f);
    EXPECT_EQ(q.Current(), nullptr);
}

}  // namespace
}  // namespace golf

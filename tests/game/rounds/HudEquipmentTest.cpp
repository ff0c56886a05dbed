// The HUD's driver banner and the avatar panel's opponent: what each shows in whose turn.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/ui/GameHUD.h"

namespace golf {
namespace {

using engine::Ref;

// Builds a HUD and an avatar panel from bare objects and replaces their data sources with small
// lambdas, so no real catalog or account is needed. Driver data for each player is handed to the
// HUD first; a turn change then picks one player's data, writes it to the shared banner and
// returns the length of the turn. The avatar panel turns an opponent's id into a picture index and
// a time bonus, which the HUD adds to that turn.
class HudEquipmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* go = engine::GameObject::Create("gameInfo");
        hud = go->AddComponent<GameHUD>();
        auto text = [&](const char* n) {
            return Ref<engine::Text>(engine::GameObject::Create(n, go->GetTransform())->AddComponent<engine::Text>());
        };
        hud->textDriverDisplayName = text("Name");
        hud->textDriverGrade = text("Grade");
        hud->textDriverUpgradeLevel = text("Level");
        hud->imageDriver = Ref<engine::Image>(engine::GameObject::Create("Picture", go->GetTransform())->AddComponent<engine::Image>());
        banner = engine::GameObject::Create("Banner", go->GetTransform())->AddComponent<engine::Animator>();
        hud->animDriverUI = Ref<engine::Animator>(banner);
        // The lambda below hands out this same pointer, which lets a test compare sprites by
        // identity.
        picture = std::make_shared<engine::Sprite>();
        // A catalog of two drivers; the player plays the first at level 2.
        hud->links.ownDriver = [] { return std::pair<std::string, std::string>{"Driver-Own", "2"}; };
        // Returns false for an unknown id and leaves the info untouched, so the fields then keep
        // what the HUD put in them beforehand.
        hud->links.describeDriver = [this](const std::string& id, GameHUD::UsedDriverInfo& info) {
            static const std::map<std::string, std::pair<std::string, std::string>> catalog{
                {"Driver-Own", {"Rookie", "COMMON"}}, {"Driver-T3-0020000", {"Breezy", "RARE"}}};
            auto it = catalog.find(id);
            if (it == catalog.end()) return false;
            info.displayName = it->second.first;
            info.gradeName = it->second.second;
            info.gradeColor = engine::Color{0.2f, 0.4f, 1.0f, 1};
            info.imageSprite = picture;
            return true;
        };

        engine::GameObject* panel = engine::GameObject::Create("avatar");
        avatar = panel->AddComponent<UIAvatar>();
        avatar->avatarImage = Ref<engine::Image>(engine::GameObject::Create("Picture", panel->GetTransform())->AddComponent<engine::Image>());
        // The order matters: the panel's indices point into this list, so RONALD is 0 and MULLIN
        // is 1.
        avatar->infos = {{"RONALD", {}}, {"MULLIN", {}}};
        // Gives the avatar's name and its bonus in seconds. NOBODY is known here but has no entry
        // in the panel's list, which keeps the missing picture apart from the missing avatar.
        avatar->links.avatarOf = [](const std::string& id) -> std::optional<std::pair<std::string, float>> {
            if (id == "Avatar-T4-0030000") return std::pair<std::string, float>{"MULLIN", 5.0f};
            if (id == "Avatar-T3-0020000") return std::pair<std::string, float>{"RONALD", 0.0f};
            if (id == "Avatar-Unnamed") return std::pair<std::string, float>{"NOBODY", 3.0f};
            return std::nullopt;
        };
        avatar->links.ownAvatarName = [] { return std::string("RONALD"); };
        hud->avatarComp = Ref<UIAvatar>(avatar);
        // Widgets and links are all in place before either Initialize runs, and the panel is
        // initialized before the HUD that refers to it.
        avatar->Initialize();
        hud->Initialize();
        hud->Reset();
    }
    engine::Engine engine;
    GameHUD* hud = nullptr;
    UIAvatar* avatar = nullptr;
    engine::Animator* banner = nullptr;
    std::shared_ptr<engine::Sprite> picture;
};

TEST_F(HudEquipmentTest, EachTurnShowsItsPlayersDriverAndTheShotHidesIt) {
    hud->SetMyPlayerDriverInfo();
    hud->SetOtherPlayerDriverInfo("Driver-T3-0020000", "4");
    struct Turn {
        bool mine;
        const char *name, *grade, *level;
    } turns[] = {{false, "Breezy", "RARE", "4"}, {true, "Rookie", "COMMON", "2"}, {false, "Breezy", "RARE", "4"}};
    for (const auto& t : turns) {
        hud->SetCurrentTurnProfile(t.mine);
        EXPECT_TRUE(hud->DriverBannerShown()) << t.name;
        EXPECT_EQ(hud->textDriverDisplayName->GetText(), t.name);
        EXPECT_EQ(hud->textDriverGrade->GetText(), t.grade);
        EXPECT_EQ(hud->textDriverUpgradeLevel->GetText(), t.level);
        EXPECT_TRUE(hud->textDriverGrade->color == (engine::Color{0.2f, 0.4f, 1.0f, 1}));
        EXPECT_EQ(hud->imageDriver->sprite, picture);
        // Ending the timer hides the banner as well, so the next pass has to bring it back.
        hud->HideTimer();  // the shot starts
        EXPECT_FALSE(hud->DriverBannerShown()) << t.name;
    }
}

TEST_F(HudEquipmentTest, ADriverTheCatalogLacksShowsOnlyItsLevelAndNoPicture) {
    // The level arrives as an argument and not from the catalog, which is why it still shows when
    // the lookup fails.
    hud->SetOtherPlayerDriverInfo("Driver-Unknown", "7");
    hud->SetCurrentTurnProfile(false);
    EXPECT_TRUE(hud->DriverBannerShown());
    EXPECT_EQ(hud->textDriverDisplayName->GetText(), "");
    EXPECT_EQ(hud->textDriverGrade->GetText(), "");
    EXPECT_EQ(hud->textDriverUpgradeLevel->GetText(), "7");
    // The whole object is switched off, because an image without a sprite would still draw as a
    // plain square.
    EXPECT_FALSE(hud->imageDriver->GetGameObject()->ActiveSelf());  // no empty square
}

TEST_F(HudEquipmentTest, WithoutTheDriversDataOrTheBannersAnimatorNothingShows) {
    // Before any equipment arrived: no data for either player.
    hud->SetCurrentTurnProfile(false);
    EXPECT_FALSE(hud->DriverBannerShown());
    // The link for the own driver exists, but a turn change does not ask it: the data is there
    // only after SetMyPlayerDriverInfo, which this test leaves out.
    hud->SetCurrentTurnProfile(true);
    EXPECT_FALSE(hud->DriverBannerShown());
    EXPECT_EQ(hud->textDriverDisplayName->GetText(), "");
    // A course without the banner's animator: the data is kept, nothing is written.
    hud->SetOtherPlayerDriverInfo("Driver-T3-0020000", "4");
    // An empty reference stands for the course without an animator. The driver's data is stored
    // before it is removed, so only the writing on the turn change is affected.
    hud->animDriverUI = Ref<engine::Animator>();
    hud->SetCurrentTurnProfile(false);
    EXPECT_EQ(hud->textDriverDisplayName->GetText(), "");
    // This member holds the opponent's driver. The optional is checked first because the next line
    // reads through it.
    ASSERT_TRUE(hud->yourUsedDriverInfo.has_value());
    EXPECT_EQ(hud->yourUsedDriverInfo->displayName, "Breezy");
}

TEST_F(HudEquipmentTest, TheOpponentsAvatarGivesItsPictureAndItsTurnTimeBonus) {
    // The rows run in order on one panel, and the empty id relies on that: it must still show the
    // values of the row before. The unnamed avatar proves that the bonus comes from the catalog
    // even without a picture, and the missing one that an old bonus of 3 goes back to 0.
    const struct {
        const char* id;
        int index;
        float bonus;
        const char* kept;  // the opponent's avatar id afterwards
    } cases[] = {
        {"Avatar-T4-0030000", 1, 5.0f, "Avatar-T4-0030000"},
        {"", 1, 5.0f, "Avatar-T4-0030000"},                // an empty id changes nothing
        {"Avatar-T3-0020000", 0, 0.0f, "Avatar-T3-0020000"},
        {"Avatar-Unnamed", -1, 3.0f, "Avatar-Unnamed"},    // in the catalog, without an entry of the panel
        {"Avatar-Missing", -1, 0.0f, "Avatar-Missing"},    // not in the catalog: no picture, no bonus
    };
    for (const auto& c : cases) {
        avatar->SetOtherAvatar(c.id);
        EXPECT_EQ(avatar->otherAvatarIndex, c.index) << c.id;
        EXPECT_FLOAT_EQ(avatar->otherTimeBonus, c.bonus) << c.id;
        EXPECT_EQ(avatar->OtherAvatarID(), c.kept);
    }
    // The loop ended on a missing avatar, so the bonus is set again here: 60 + 5 = 65 for the
    // opponent, 60 + 0 for the own player.
    avatar->SetOtherAvatar("Avatar-T4-0030000");
    // The opponent's turn lasts the map's time and its avatar's bonus; the own one is RONALD's.
    EXPECT_FLOAT_EQ(hud->SetCurrentTurnProfile(false), 65.0f);
    EXPECT_EQ(avatar->myAvatarIndex, 0);
    EXPECT_FLOAT_EQ(hud->SetCurrentTurnProfile(true), 60.0f);
}

}  // namespace
}  // namespace golf

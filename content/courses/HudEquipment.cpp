/*
 * Builds the driver banner on the HUD and connects the banner and the avatar panel to the player's
 * equipment and the item catalog. AddHudEquipment is the entry: it registers the shop sprites,
 * builds the banner, and then sets callbacks on the HUD and the avatar panel. The callbacks
 * capture nothing and look up the store or the network manager on each call, so they follow
 * whatever exists at that moment. The avatar entries are different: they are copied from the
 * catalog once, during setup.
 */
#include "content/courses/HudEquipment.h"

#include <memory>

#include "content/scenes/ShopArt.h"
#include "content/scenes/UiBuild.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/account/PlayerData.h"
#include "game/network/NetworkManager.h"
#include "game/network/SeatLinks.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/ui/GameHUD.h"

namespace golf::content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Ref;
namespace u = golf::content::ui;

// The banner grows in when "isShow" rises and shrinks away when it falls.
std::shared_ptr<const engine::AnimatorController> DriverBannerController() {
    using Track = engine::AnimationTrack;
    // Built on the first call and then shared: each later call returns the same controller, so it
    // must not hold anything that belongs to one banner.
    static auto c = [] {
        auto ctl = std::make_shared<engine::AnimatorController>();
        ctl->name = "DriverBanner";
        ctl->parameters["isShow"] = false;
        engine::AnimatorState hidden{"Hidden", {"Hidden", 0.0f, false, {}, {{"", Track::Property::LocalScale, {{0, 0}}}}}, 1};
        // Key pairs are time and scale: Show goes from 0 to 1 within 0.2, and Hide runs the same
        // way back.
        engine::AnimatorState show{"Show", {"Show", 0.2f, false, {}, {{"", Track::Property::LocalScale, {{0, 0}, {0.2f, 1}}}}}, 1};
        engine::AnimatorState hide{"Hide", {"Hide", 0.2f, false, {}, {{"", Track::Property::LocalScale, {{0, 1}, {0.2f, 0}}}}}, 1};
        ctl->states = {hidden, show, hide};
        ctl->defaultState = "Hidden";
        // No transition leads back to Hidden. After its first showing the banner rests in Hide,
        // whose last key is scale 0 as well, and the "*" entry can bring it up again from there.
        ctl->transitions = {{"*", "Show", {{"isShow", true}}}, {"Show", "Hide", {{"isShow", false}}}};
        return ctl;
    }();
    return c;
}

void BuildDriverBanner(GameObject* hudScreen, GameHUD* hud) {
    // At the bottom, between the emoticon and ball-list buttons, below the pull's reach.
    GameObject* banner = u::Rect("DriverBanner", hudScreen, {0.5f, 0}, {0, 330}, {480, 150});
    // The panel and the picture are display only, so both are taken out of raycasts.
    u::AddImage(banner, "Round/Panel")->raycastTarget = false;
    auto* picture = u::AddImage(u::Rect("DriverImage", banner, {0.5f, 0.5f}, {-170, 0}, {120, 120}), "Shop/driver/t1");
    picture->raycastTarget = false;
    hud->imageDriver = Ref<engine::Image>(picture);
    hud->textDriverDisplayName = Ref<engine::Text>(
        u::AddText(u::Rect("DriverName", banner, {0.5f, 0.5f}, {60, 30}, {330, 60}), "", 40, Color::white()));
    hud->textDriverGrade = Ref<engine::Text>(
        u::AddText(u::Rect("DriverGrade", banner, {0.5f, 0.5f}, {-5, -35}, {190, 50}), "", 32, Color::white()));
    // "LV" is fixed text, so the HUD gets no reference to it, only to the number beside it.
    u::AddText(u::Rect("DriverLevelLabel", banner, {0.5f, 0.5f}, {120, -35}, {70, 50}), "LV", 30, Color{1, 0.9f, 0.3f});
    hud->textDriverUpgradeLevel = Ref<engine::Text>(
        u::AddText(u::Rect("DriverLevel", banner, {0.5f, 0.5f}, {180, -35}, {60, 50}), "", 34, Color{1, 0.9f, 0.3f}));
    auto* anim = banner->AddComponent<engine::Animator>();
    anim->SetController(DriverBannerController());
    hud->animDriverUI = Ref<engine::Animator>(anim);
}

void LinkDriverBanner(GameHUD* hud) {
    hud->links.ownDriver = [] {
        const UsedItemData own = SeatServices().OwnUsedItems();
        // An empty level is reported as "1", so the banner has a number to show; the id is passed
        // on as it is, even when empty.
        return std::pair<std::string, std::string>{own._driverId, own._driverLevel.empty() ? "1" : own._driverLevel};
    };
    hud->links.describeDriver = [](const std::string& id, GameHUD::UsedDriverInfo& info) {
        PlayerData* store = PlayerData::Existing();
        const PlayerData::Catalog* item = store ? store->GetCatalog(id) : nullptr;
        // Without a store or a catalog entry the result is false and info is left untouched, so
        // the caller must check the result before using it.
        if (!item) return false;
        info.displayName = item->DisplayName;
        // The item's own picture, else the default driver's, else its grade's shop picture.
        const std::string image = store->GetCatalogCustomData(id, "imagename").value_or("");
        info.imageSprite = store->GetImageSprite(image.empty() ? store->GetDefaultDriver() : image);
        // This also covers a picture that the item names but the store does not find. That case
        // goes straight to the shop picture and does not try the default driver.
        if (!info.imageSprite) info.imageSprite = ItemPicture(id);
        info.gradeName = store->GetCatalogCustomDataGradeString(id);
        info.gradeColor = store->GetCatalogCustomDataGradeColor(id);
        return true;
    };
}

void LinkAvatarPanel(UIAvatar* avatar) {
    // One entry per avatar of the catalog; the shop's picture stands for all three poses.
    if (PlayerData* store = PlayerData::Existing())
        for (const auto& item : store->catalogOrder)
            if (item.ItemClass == "avatar" && avatar->GetAvatarIndex(item.DisplayName) < 0) {
                // Entries are matched by display name, and a name the panel already knows is
                // skipped, so a prepared entry keeps its own poses.
                auto picture = ItemPicture(item.ItemId);
                avatar->infos.push_back(UIAvatar::AvatarInfo{item.DisplayName, {picture, picture, picture}});
            }
    // Gives the avatar's display name, the same text the entries above are stored under, together
    // with the item's "TIME" value. An unknown id gives an empty result.
    avatar->links.avatarOf = [](const std::string& id) -> std::optional<std::pair<std::string, float>> {
        PlayerData* store = PlayerData::Existing();
        const PlayerData::Catalog* item = store ? store->GetCatalog(id) : nullptr;
        if (!item) return std::nullopt;
        return std::pair<std::string, float>{item->DisplayName, store->GetCatalogCustomDataFloat(id, "TIME")};
    };
    avatar->links.ownAvatarName = []() -> std::string {
        PlayerData* store = PlayerData::Existing();
        const PlayerData::Catalog* item = store ? store->GetSelectCatalogItem(ItemDefine::ECategory::avatar) : nullptr;
        // With no store or no selected avatar the name is empty instead of the call failing.
        return item ? item->DisplayName : "";
    };
    avatar->links.gameType = [] {
        NetworkManager* nm = NetworkManager::Instance();
        return nm ? nm->GameType() : EGameType::None;
    };
}

}  // namespace

// Either hud or avatar may be null, and its part is then left out. The sprites have to be
// registered first, because linking the avatar panel asks for item pictures at once and not later
// through a callback.
void AddHudEquipment(GameObject* hudScreen, GameHUD* hud, UIAvatar* avatar) {
    RegisterShopSprites();  // the item pictures, when the course was opened without the shop
    if (hud) {
        BuildDriverBanner(hudScreen, hud);
        LinkDriverBanner(hud);
    }
    if (avatar) LinkAvatarPanel(avatar);
}

}  // namespace golf::content

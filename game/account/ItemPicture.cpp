/*
 * Finds the sprite for a catalog item by trying the player store's image first and the drawn shop
 * sprites after it, with one plain card as the last resort.
 */
#include "game/account/ItemPicture.h"

#include "game/account/PlayerData.h"

namespace golf {

std::shared_ptr<engine::Sprite> ItemPicture(const std::string& itemId) {
    auto* store = PlayerData::Existing();
    if (!store) return engine::SpriteLibrary::Find("Shop/Card");
    if (auto name = store->GetCatalogCustomData(itemId, "imagename"))
        if (auto s = store->GetImageSprite(*name)) return s;
    const auto* item = store->GetCatalog(itemId);
    // Class "ball" without a grade gives "Shop/ball/t1".
    std::string grade = store->GetCatalogCustomData(itemId, "grade").value_or("t1");
    if (item)
        if (auto s = engine::SpriteLibrary::Find("Shop/" + item->ItemClass + "/" + grade)) return s;
    return engine::SpriteLibrary::Find("Shop/Card");
}

}  // namespace golf

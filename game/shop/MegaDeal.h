#pragma once
// The mega deal: a card that offers one catalog bundle bought in one purchase and previews its
// contents as tiles, and the contents popup with one row per content. Both are built against the
// catalog as it comes: the card stays hidden while its deal resolves to no catalog item.
#include <array>
#include <string>
#include <vector>

#include "engine/backend/BackendTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/ItemDefine.h"

namespace golf {

using CatalogItem = engine::backend::CatalogItem;

// What one content bundle of a deal stands for: its title, count and content item (the catalog
// item it stands for, or none). A currency bundle's content item comes from its id: with five
// or more "-" parts (else those of its display name), parts 1 to 3 name the item.
struct MegaDealContent {
    ItemDefine::ECategory category = ItemDefine::ECategory::none;
    std::string title;
    int64_t count = 0;
    const CatalogItem* item = nullptr;
    bool isJewelry = false;
};
MegaDealContent ResolveMegaDealContent(const CatalogItem& bundle);
// The view a content shows in: "avatar", "ball", "driver", "jewelry", "coin", or "".
std::string MegaDealViewName(ItemDefine::ECategory category, bool isJewelry);
// The stat block of a content item: only the statistics it has (a "0" or missing value adds no line).
struct MegaDealStats {
    std::string keys, values;
};
MegaDealStats MegaDealStatLines(const CatalogItem& item, const std::vector<std::string>& listDesc,
                                const std::vector<std::string>& listDescView, const std::vector<std::string>& listDescValue);

class MegaDealPopupItem : public engine::Component {
public:
    struct MegaDealPopupItemData {
        std::string name;
        engine::Ref<engine::GameObject> groupLeft, groupRight, gameObjectTalk;
        engine::Ref<engine::Text> title, count, textDescKey, textDescValue, textTalk, textJewelry, textCoin;
        engine::Ref<engine::Image> icon;
        // The content's picture inside the description bubble (the avatar's face); optional.
        engine::Ref<engine::Image> imageTalk;
        engine::Ref<engine::Button> buttonInfo;
    };
    std::vector<MegaDealPopupItemData> megaDealPopupItemDatas;
    std::vector<std::string> listDesc = {"WIND", "DISTANCE", "CONCENTRATION", "COINBONUS", "TIME", "BACKSPIN", "BUNKERIGNORE"};
    std::vector<std::string> listDescView = {"WIND", "DISTANCE", "CONCENTRATION", "COINBONUS", "TIME", "BACKSPIN", "BUNKERIGNORE"};
    std::vector<std::string> listDescValue = {"{0} %", "{0} %", "{0} %", "{0} %", "{0} SEC", "{0} %", "{0} %"};

    void Show(const CatalogItem* bundledItem);
    void BlankItem();
    // The info button of a view toggles that view's own description bubble; the button stands only
    // when the bubble has a description or a picture to show.
    void OnClickToggleTalk(const std::string& viewName);
    // The view shown now ("" while the row is blank).
    std::string ShownView() const;

private:
    MegaDealPopupItemData* GetItem(const std::string& key);
};

class MegaDealPopup : public engine::Component {
public:
    std::vector<engine::Ref<MegaDealPopupItem>> listMegaDealPopupItems;

    virtual ~MegaDealPopup() = default;
    virtual void Show(const std::vector<std::string>& listKeys);
    void OnClickClose() { GetGameObject()->SetActive(false); }
};

class MegaDealCard : public engine::Component {
public:
    std::string buyKeyPlatform;
    std::vector<std::string> listKeys;
    std::vector<engine::Ref<engine::GameObject>> listCards;
    std::vector<engine::Ref<engine::Text>> textTitles, textCounts;
    std::vector<engine::Ref<engine::Image>> imageIcons;
    engine::Ref<engine::Text> textTitle, textPrice;
    engine::Ref<MegaDealPopup> megaDealPopup;
    double packetTime = 0;

    void OnEnable() override { Show(); }
    void Show();
    void OnClickPopup();
    void OnClickBuyOK();
    // The deal on sale now, or none (the card is then hidden by the shop page).
    const CatalogItem* Deal() const;
    void OnPurchaseItemError(const engine::backend::BackendError& e);
    void OnCompletePurchaseItem(const std::vector<engine::backend::ItemInstance>& items);
    void OnCompleteGetUserInventory(const engine::backend::InventoryResult* r);
};

}  // namespace golf

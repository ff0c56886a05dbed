#pragma once
// The shop's cards: one tile per shop data key (the bundle on sale today, and whether its slot has
// been bought), showing the item inside the bundle with its name, grade look, picture, count,
// price and, for an owned driver, its upgrade progress. A tap opens the card's item popup while
// the entry is for sale. The shop screen's pages hold the cards, rebuilt when the catalog comes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/BackendTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/core/ItemDefine.h"

namespace golf {

using CatalogItem = engine::backend::CatalogItem;
class CommonPopup;
class MegaDealCard;

namespace shop {

// The upgrade level an owned item carries in its custom data; 1 when it has none or none readable.
int OwnedUpgradeLevel(const engine::backend::ItemInstance* owned);

// The most copies of one item a player holds.
constexpr int64_t kMaxCount = 9999;

// Whether a card's entry may be bought now: the slot's buy value (when the card has a buy key)
// is empty or "none", and an item the player owns is a driver below its maximum level, an avatar
// with no uses, and any owned stack below 9999.
bool IsSaleFor(const std::string& keyBuy, const std::string& buyValue, ItemDefine::ECategory category,
               const engine::backend::ItemInstance* owned, int maxUpgradeLevel);

// What a coin pack's count reads: "12,345" when the id's third part is "COIN" and its fifth the
// pack's coin amount; the plain "x<amount>" otherwise (an id of fewer than five parts included).
// `note` gets "Coin Missmatch", "Not Coin" or "Short Id" for the last cases, else stays empty.
std::string CoinPackCountText(const std::string& bundleId, int64_t coins, std::string* note = nullptr);

// The number a bundle holds: the length of its item list for an avatar, ball or driver bundle,
// else its jewels, else its coins; 0 for a bundle without contents.
int64_t BundleCount(const CatalogItem& bundle);

// The picture of a bundle on a card (`second` false) or in its popup (`second` true): the bundle's
// "imagename" (first or second of two names joined by ","), else the shown item's own picture.
std::shared_ptr<engine::Sprite> BundlePicture(const CatalogItem& bundle, const CatalogItem& item, bool second);

}  // namespace shop

class CommonCard : public engine::Component {
public:
    std::string key_Result, key_Buy, value_Result;
    engine::Ref<engine::Text> textTitle, textSellCount, textPriceCoin, textPriceJewelry, textUpgradeCountBar, textLevel;
    std::vector<engine::Ref<engine::GameObject>> gameObjectsBGGrade, gameObjectsEffectGrade;
    engine::Ref<engine::GameObject> gameObjectCoin, gameObjectJewelry, gameObjectUpgradeGroup, gameObjectUpgradeEffect;
    engine::Ref<engine::Image> imageItem, imageUpgradeCountBar;
    engine::Ref<CommonPopup> commonPopup;
    std::optional<CatalogItem> bundledItem, catalogItem;

    void OnEnable() override { OnUpdate(false); }
    virtual void OnClickBuy();
    virtual void OnUpdate(bool bLoad);
    bool IsSale() const;

protected:
    // An update that finds nothing to show leaves no bundle, item, picture or price behind.
    void Clear();
};

// A coin pack's card: its count is the coin amount written in full.
class CoinCard : public CommonCard {
public:
    void OnUpdate(bool bLoad) override;
};

// A ball's card: the shop keys of the packs its ball popup offers, in slot order.
class BallCard : public CommonCard {
public:
    std::vector<std::string> listKeys;
};

// The shop screen's cards on three pages (deals, balls, coins): the daily slots' six fixed cards,
// then one ball card per "BALLCARD" value and one coin card per "COINCARD" value of the catalog,
// rebuilt when the catalog changes and redrawn when the shop data changes.
class ShopCardPages : public engine::Component {
public:
    enum class EKind { Daily, Ball, Coin };
    // Builds one card of the kind under `parent`; the scene supplies the look.
    std::function<CommonCard*(engine::GameObject* parent, EKind kind, const std::string& name)> makeCard;
    engine::Ref<engine::RectTransform> dailyContent, ballContent, coinContent;
    engine::Ref<MegaDealCard> megaDeal;  // shown over the daily cards while its deal resolves
    engine::Ref<CommonPopup> itemPopup, ballPopup, coinPopup;
    engine::Vector2 cardSize{320, 330};
    float gap = 20;

    static const std::vector<std::string>& DailyKeys();  // "Avatar-1-Slot" .. "Driver-3-Slot"
    void Update() override;
    void LoadData();
    void RefreshCards();
    // Redraws the cards that sell drivers (after an upgrade changed a level or a card count).
    void OnUpdateDirverCard();
    // The page's cards by their key names, in order.
    std::vector<CommonCard*> Cards(EKind kind) const;

private:
    void Place(engine::RectTransform* content, std::vector<CommonCard*>& cards, float top);
    size_t shownCatalog_ = static_cast<size_t>(-1);
    std::string shownShopData_;
    bool shownMegaDeal_ = false;
};

}  // namespace golf

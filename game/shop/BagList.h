#pragma once
// The bag: the player's own items in three sections (caddies, balls, drivers), each a title row,
// rows of up to four cells and an end row; a tap clears the item's badge and opens its popup.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "game/account/HomeScreens.h"
#include "game/core/ItemDefine.h"

namespace golf {

class CommonPopup;
class DriverLevelUp;

// One item cell of a bag row.
struct RowShopDataGroup {
    int id = -1;          // the item's index in its inventory list when the list was built
    std::string itemId;   // and its id, so a changed list is noticed at the tap
    std::string title;
    engine::Color colortitle = engine::Color::white();
    std::shared_ptr<engine::Sprite> icon;
    std::string count;
    bool upgrade = false;
    float upgradecount = 0;
    int upgradelevel = 1;
    bool upgradeenable = false;
    bool unlimited = false;
    bool badge = false;
};

// One row of the bag list.
struct ShopData {
    enum class EKind { Title, Row, End };
    EKind kind = EKind::Row;
    std::string title;                                        // a title row's section name
    ItemDefine::ECategory eCategory = ItemDefine::ECategory::none;  // an item row's category
    std::vector<RowShopDataGroup> listGroup;                  // at most four
    int _index = -1;                                          // the slot marked as equipped
};

// The rows of the bag from the inventory and the catalog, equipped items marked.
std::vector<ShopData> BuildBagRows();
// Marks in every item row the slot holding the equipped item of its category (-1 when none).
void MarkEquipped(std::vector<ShopData>& rows);

class ShopScroller : public engine::Component {
public:
    std::vector<ShopData> _data;
    engine::Ref<engine::ScrollRect> scroller;
    engine::Ref<engine::RectTransform> content;
    engine::Ref<CommonPopup> driverPopup, ballPopup, defaultballPopup, avatarPopup;
    engine::Ref<DriverLevelUp> driverlevelupPopup;
    int selectShopID = -1;
    float titleHeight = 90, rowHeight = 300, endHeight = 40;

    void OnEnable() override;
    void OnDisable() override { listener_.Clear(); }
    void Update() override;
    // A reload at the next frame: never under a cell whose tap is still being handled.
    void RequestReload() { reloadPending_ = true; }
    void LoadData();
    void UpdateCellViewSelected();
    void GotoIndex(const std::string& category);
    void CellViewSelected(int rowIndex, int slot);
    // The bag screen's part: the popup for the picked item by its category.
    void OnClickSelectItem(const std::string& itemId);
    void OnClickComplete(bool bLoad);
    void OnClickDriverLevelUpComplete(bool bLoad);

private:
    void Rebuild();
    void FillRow(size_t rowIndex);
    std::vector<engine::Ref<engine::GameObject>> rowObjects_;
    std::string selectedItemId_;
    StoreListener listener_;
    bool reloadPending_ = false;
};

}  // namespace golf

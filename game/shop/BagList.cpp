/*
 * Turns the player's inventory into a flat list of title, item and end rows, builds one UI object
 * per row and reacts to taps on the cells. BuildBagRows fills _data, Rebuild creates the objects,
 * and FillRow copies a row's data into its cells, so _data and rowObjects_ must keep the same
 * indices. Store events just set a flag that the next Update turns into a reload, while a popup's
 * completion callback reloads at once or refreshes the equipped marks. A tap passes through
 * CellViewSelected, which checks the cell against the current inventory, to OnClickSelectItem,
 * which picks the popup.
 */
#include "game/shop/BagList.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Selectable.h"
#include "game/account/AccountRules.h"
#include "game/account/InventoryArchive.h"
#include "game/account/PlayerData.h"
#include "game/shop/CommonPopup.h"
#include "game/shop/RewardBoxScreen.h"
#include "game/ui/Widgets.h"

namespace golf {

using engine::Color;
using engine::GameObject;
using engine::Log;
using C = ItemDefine::ECategory;

namespace {

// Writes one section; six items give Title, a Row with 4 cells, a Row with 2, and End. The store
// is used here without a null test, so the caller must have checked PlayerData::Existing() first,
// as BuildBagRows does.
void AppendSection(std::vector<ShopData>& rows, C category, const std::string& title) {
    auto* inv = InventoryArchive::Instance();
    auto* store = PlayerData::Existing();
    ShopData t;
    t.kind = ShopData::EKind::Title;
    t.title = title;
    rows.push_back(t);
    const int n = inv->GetCount(category);
    // The placeholder keeps the default kind Row, so an empty section still takes a full row
    // height and shows four cells with their Empty panel.
    if (n <= 0) {
        ShopData empty;
        empty.eCategory = C::none;  // the placeholder row of an empty section
        rows.push_back(empty);
    } else {
        // Starting at the full count makes the first item open a row, so rows.back() below is an
        // item row and not the title.
        int slots = 4;
        for (int index = 0; index < n; ++index) {
            const auto* item = inv->GetItemIndex(category, index);
            // A null entry uses no slot, so a cell's position can differ from its inventory index;
            // the index is therefore kept in id.
            if (!item) continue;
            RowShopDataGroup g;
            g.id = index;
            g.itemId = item->ItemId;
            g.title = item->DisplayName;
            g.colortitle = store->GetCatalogCustomDataGradeColor(item->ItemId);
            g.icon = ItemPicture(item->ItemId);
            if (category == C::ball) {
                g.count = "x" + (item->RemainingUses ? std::to_string(*item->RemainingUses) : std::string());
                g.unlimited = item->ItemId == store->GetDefaultBall();
            } else if (category == C::driver) {
                auto u = GetDriverUpgrade(item->ItemId);
                // Without the need > 0 test, zero cards would satisfy a need of zero and light up
                // the UP mark.
                g.upgradeenable = u.belowMax && u.cards >= u.need && u.need > 0;
                g.upgradecount = u.fill;
                g.count = u.countText;
                g.upgrade = true;
                g.upgradelevel = u.level;
            }
            if (slots >= 4) {
                ShopData row;
                row.eCategory = category;
                rows.push_back(row);
                slots = 0;
            }
            g.badge = inv->IsBadge(item->ItemId);
            rows.back().listGroup.push_back(g);
            ++slots;
        }
    }
    ShopData end;
    end.kind = ShopData::EKind::End;
    rows.push_back(end);
}

void SetActive(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
GameObject* Child(GameObject* go, const std::string& name) {
    auto* t = go ? go->GetTransform()->Find(name) : nullptr;
    return t ? t->GetGameObject() : nullptr;
}
engine::RectTransform* Rect(const std::string& name, GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                            engine::Vector2 anchor = {0.5f, 0.5f}) {
    GameObject* go = GameObject::Create(name, parent->GetTransform());
    auto* r = engine::EnsureRect(go);
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
}
engine::Text* TextOn(GameObject* go, const std::string& s, int size, Color c) {
    auto* t = go->AddComponent<engine::Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    return t;
}
engine::Image* ImageOn(GameObject* go, const std::string& sprite, Color c = Color::white()) {
    auto* i = go->AddComponent<engine::Image>();
    i->sprite = engine::SpriteLibrary::Find(sprite);
    i->color = c;
    return i;
}

}  // namespace

// The titles double as the keys that GotoIndex compares, so changing one here changes what its
// callers must pass.
std::vector<ShopData> BuildBagRows() {
    std::vector<ShopData> rows;
    if (!PlayerData::Existing()) return rows;
    AppendSection(rows, C::avatar, "CADDIES");
    AppendSection(rows, C::ball, "BALLS");
    AppendSection(rows, C::driver, "DRIVERS");
    MarkEquipped(rows);
    return rows;
}

// Can be run again on the same rows: an item row is reset to -1 before the search, so an old mark
// does not stay behind. With the equipped ball as the sixth of six, the first ball row keeps -1
// and the second gets 1.
void MarkEquipped(std::vector<ShopData>& rows) {
    auto* store = PlayerData::Existing();
    auto* inv = InventoryArchive::Instance();
    for (auto& row : rows) {
        if (row.kind != ShopData::EKind::Row) continue;
        row._index = -1;
        const std::string sel = store ? store->GetSelectItemId(row.eCategory) : "";
        if (sel.empty()) continue;
        for (size_t k = 0; k < row.listGroup.size(); ++k) {
            const auto* item = inv->GetItemIndex(row.eCategory, row.listGroup[k].id);
            if (item && item->ItemId == sel) {
                row._index = static_cast<int>(k);
                break;
            }
        }
    }
}

void ShopScroller::OnEnable() {
    LoadData();
    // The bag stays in place beside the home screen: new loads and grants reach it by the store's events.
    listener_.Clear();
    if (auto* store = PlayerData::Existing()) {
        engine::Ref<ShopScroller> self(this);
        auto reload = [self] {
            if (self) self->RequestReload();
        };
        listener_.Listen(store->eventLoadBackendUserData, reload);
        listener_.Listen(store->eventBadge, reload);
    }
}

// Requests just raise a flag, so several events before one Update cost a single rebuild.
void ShopScroller::Update() {
    if (reloadPending_) LoadData();
}

void ShopScroller::LoadData() {
    // Clearing the flag first lets a direct call also settle a waiting request, so the rows are
    // not built twice.
    reloadPending_ = false;
    _data = BuildBagRows();
    Rebuild();
}

// Moves the equipped marks without destroying row objects: the existing cells are filled again
// from the same items. New or removed items do not appear this way; they need LoadData.
void ShopScroller::UpdateCellViewSelected() {
    MarkEquipped(_data);
    for (size_t i = 0; i < _data.size() && i < rowObjects_.size(); ++i) FillRow(i);
}

// Works in two passes, because FillRow finds a row through rowObjects_ and so can run once the
// objects are recorded there. Without content nothing is built.
void ShopScroller::Rebuild() {
    if (!content) return;
    for (auto& go : rowObjects_)
        if (go) GameObject::Destroy(go.Get());
    rowObjects_.clear();
    GameObject* parent = content->GetGameObject();
    float y = 0;
    for (size_t i = 0; i < _data.size(); ++i) {
        const ShopData& d = _data[i];
        float h = d.kind == ShopData::EKind::Title ? titleHeight : d.kind == ShopData::EKind::End ? endHeight : rowHeight;
        std::string name = d.kind == ShopData::EKind::Title ? "[Title] " + d.title
                           : d.kind == ShopData::EKind::End ? std::string("[End]")
                                                            : "[Row] " + std::to_string(i);
        // y is the distance from the top edge to the row's top, and the row is placed by its
        // centre. With the default heights a one-row section puts its title at -45, its row at
        // -240 and its end at -410; the next title follows at -475.
        auto* r = Rect(name, parent, {0, -y - h * 0.5f}, {content->sizeDelta.x, h}, {0.5f, 1});
        GameObject* row = r->GetGameObject();
        if (d.kind == ShopData::EKind::Title) {
            TextOn(row, d.title, 52, Color::white());
        } else if (d.kind == ShopData::EKind::Row) {
            for (int k = 0; k < 4; ++k) {
                auto* cell = Rect("Slot" + std::to_string(k + 1), row, {-375 + 250.0f * k, 0}, {236, h - 16})->GetGameObject();
                auto* bg = ImageOn(cell, "UI/Panel", Color::FromBytes(20, 50, 32, 230));
                auto* button = cell->AddComponent<engine::Button>();
                button->targetGraphic = engine::Ref<engine::Graphic>(bg);
                cell->AddComponent<ButtonEvent>();
                engine::Ref<ShopScroller> self(this);
                // The handler keeps indices, not a pointer into _data, because LoadData replaces
                // that vector; CellViewSelected checks both numbers against the current rows.
                button->onClick.Add([self, i, k] {
                    if (self) self->CellViewSelected(static_cast<int>(i), k);
                });
                // The child names given here are the keys by which FillRow finds the parts, so
                // renaming one needs the same change there.
                ImageOn(Rect("Icon", cell, {0, 30}, {150, 150})->GetGameObject(), "")->preserveAspect = true;
                TextOn(Rect("Title", cell, {0, -70}, {230, 44})->GetGameObject(), "", 28, Color::white());
                TextOn(Rect("Count", cell, {0, -112}, {230, 40})->GetGameObject(), "", 30, Color::white());
                // The bar and its level number both inside the cell's 236 units.
                GameObject* up = Rect("Upgrade", cell, {15, 112}, {170, 26})->GetGameObject();
                ImageOn(up, "UI/BarFrame");
                auto* fill = ImageOn(Rect("Fill", up, {0, 0}, {170, 26})->GetGameObject(), "UI/BarFill");
                fill->type = engine::Image::Type::Filled;
                fill->fillMethod = engine::Image::FillMethod::Horizontal;
                fill->fillOrigin = engine::Image::Left;
                // The offset counts from the bar's centre, which is at 15: the number's centre is
                // at -93 and it spans -113 to -73, between the cell's edge at -118 and the bar's
                // start at -70.
                TextOn(Rect("Level", up, {-108, 0}, {40, 40})->GetGameObject(), "1", 28, Color::white());
                GameObject* enable = Rect("UpgradeEnable", cell, {80, 70}, {70, 40})->GetGameObject();
                ImageOn(enable, "UI/Panel", Color::FromBytes(46, 160, 80));
                TextOn(enable, "UP", 26, Color::white());
                GameObject* unlimited = Rect("Unlimited", cell, {0, -112}, {230, 40})->GetGameObject();
                TextOn(unlimited, "UNLIMITED", 26, Color::FromBytes(255, 230, 120));
                GameObject* badge = Rect("Badge", cell, {96, 120}, {44, 44})->GetGameObject();
                ImageOn(badge, "UI/Panel", Color::FromBytes(220, 50, 50));
                TextOn(badge, "N", 26, Color::white());
                GameObject* use = Rect("Use", cell, {-70, 70}, {90, 40})->GetGameObject();
                ImageOn(use, "UI/Panel", Color::FromBytes(60, 100, 200));
                TextOn(use, "USE", 26, Color::white());
                GameObject* empty = Rect("Empty", cell, {0, 0}, {236, h - 16})->GetGameObject();
                ImageOn(empty, "UI/Panel", Color::FromBytes(10, 30, 20, 230));
            }
        }
        rowObjects_.emplace_back(row);
        y += h;
    }
    content->sizeDelta = {content->sizeDelta.x, y};
    for (size_t i = 0; i < _data.size(); ++i) FillRow(i);
}

void ShopScroller::FillRow(size_t rowIndex) {
    const ShopData& d = _data[rowIndex];
    if (d.kind != ShopData::EKind::Row || rowIndex >= rowObjects_.size() || !rowObjects_[rowIndex]) return;
    GameObject* row = rowObjects_[rowIndex].Get();
    for (int k = 0; k < 4; ++k) {
        GameObject* cell = Child(row, "Slot" + std::to_string(k + 1));
        if (!cell) continue;
        const bool has = k < static_cast<int>(d.listGroup.size());
        SetActive(Child(cell, "Empty"), !has);
        // Switches the parts as a group first; for a filled cell the lines below then narrow
        // Count, Upgrade, UpgradeEnable, Unlimited and Use. Badge is not in the group, so the
        // empty case turns it off itself.
        for (const char* part : {"Icon", "Title", "Count", "Upgrade", "UpgradeEnable", "Unlimited", "Use"}) SetActive(Child(cell, part), has);
        if (!has) {
            SetActive(Child(cell, "Badge"), false);
            continue;
        }
        const RowShopDataGroup& g = d.listGroup[static_cast<size_t>(k)];
        if (auto* t = Child(cell, "Title")->GetComponent<engine::Text>()) {
            t->text = g.title;
            t->color = g.colortitle;
        }
        Child(cell, "Icon")->GetComponent<engine::Image>()->sprite = g.icon;
        Child(cell, "Count")->GetComponent<engine::Text>()->text = g.count;
        SetActive(Child(cell, "Count"), !g.unlimited);
        SetActive(Child(cell, "Upgrade"), g.upgrade);
        GameObject* up = Child(cell, "Upgrade");
        Child(up, "Fill")->GetComponent<engine::Image>()->fillAmount = g.upgradecount;
        Child(up, "Level")->GetComponent<engine::Text>()->text = std::to_string(g.upgradelevel);
        SetActive(Child(cell, "UpgradeEnable"), g.upgradeenable);
        SetActive(Child(cell, "Unlimited"), g.unlimited);
        SetActive(Child(cell, "Badge"), g.badge);
        SetActive(Child(cell, "Use"), d._index == k);
    }
}

// Adds up the heights of the rows before the wanted title, by the same rule as Rebuild, and shifts
// the content by that sum. With one row in both earlier sections, "DRIVERS" lies at 2 * 430 = 860.
// An unknown title leaves the position unchanged.
void ShopScroller::GotoIndex(const std::string& category) {
    if (!scroller || !content) return;
    if (_data.empty()) LoadData();
    float y = 0;
    for (const auto& d : _data) {
        if (d.kind == ShopData::EKind::Title && d.title == category) {
            content->anchoredPosition = {content->anchoredPosition.x, y};
            // Remaining scroll speed would otherwise carry the list away from the title.
            scroller->StopMovement();
            return;
        }
        y += d.kind == ShopData::EKind::Title ? titleHeight : d.kind == ShopData::EKind::End ? endHeight : rowHeight;
    }
}

void ShopScroller::CellViewSelected(int rowIndex, int slot) {
    if (rowIndex < 0 || rowIndex >= static_cast<int>(_data.size())) return;
    ShopData& row = _data[static_cast<size_t>(rowIndex)];
    // An empty cell still has a button; its slot lies past the end of listGroup, so the tap ends
    // here.
    if (slot < 0 || slot >= static_cast<int>(row.listGroup.size())) return;
    RowShopDataGroup& g = row.listGroup[static_cast<size_t>(slot)];
    selectShopID = g.id;
    auto* inv = InventoryArchive::Instance();
    const auto* item = inv->GetItemIndex(row.eCategory, g.id);
    if (!item || item->ItemId != g.itemId) {
        // The inventory changed since the list was built: show it as it is now.
        Log::Warning("[ShopScroller] the bag changed under cell " + std::to_string(g.id) + "; reloading");
        RequestReload();
        return;
    }
    // The id is copied because the item pointer belongs to the inventory, which the calls below
    // may change. A badge event in between merely sets the reload flag, so g stays valid until
    // FillRow.
    const std::string itemId = item->ItemId;
    inv->RemoveBadge(itemId);
    g.badge = inv->IsBadge(itemId);
    FillRow(static_cast<size_t>(rowIndex));
    OnClickSelectItem(itemId);
}

void ShopScroller::OnClickSelectItem(const std::string& itemId) {
    // Remembered because the driver's level-up callback comes later and looks up the catalog entry
    // again by this id.
    selectedItemId_ = itemId;
    auto* store = PlayerData::Existing();
    if (!store) return;
    if (const auto* catalog = store->GetCatalog(itemId)) {
        engine::Ref<ShopScroller> self(this);
        auto done = [self](bool b) {
            if (self) self->OnClickComplete(b);
        };
        switch (InventoryArchive::GetItemCategory(catalog->ItemClass)) {
            case C::avatar:
                if (avatarPopup) avatarPopup->Show(*catalog, *catalog, "", done, nullptr);
                break;
            case C::ball: {
                // The default ball gets its own popup when one is assigned and otherwise falls
                // back to the ordinary ball popup.
                auto& p = itemId == store->GetDefaultBall() && defaultballPopup ? defaultballPopup : ballPopup;
                if (p) p->Show(*catalog, *catalog, "", done, nullptr);
                break;
            }
            case C::driver:
                if (driverPopup)
                    driverPopup->Show(*catalog, *catalog, "", done, [self](bool b) {
                        if (self) self->OnClickDriverLevelUpComplete(b);
                    });
                break;
            default: break;
        }
    }
    // Runs even when no popup opened, since the tap may already have removed the item's badge.
    store->UpdateBadge();
}

void ShopScroller::OnClickComplete(bool bLoad) {
    if (bLoad) LoadData();
    else UpdateCellViewSelected();
}

void ShopScroller::OnClickDriverLevelUpComplete(bool bLoad) {
    auto* store = PlayerData::Existing();
    // A missing popup, store or catalog entry skips the level-up display, but the list is still
    // refreshed below.
    if (driverlevelupPopup && store)
        if (const auto* catalog = store->GetCatalog(selectedItemId_)) driverlevelupPopup->Show(*catalog, *catalog, "", nullptr, nullptr);
    OnClickComplete(bLoad);
}

}  // namespace golf

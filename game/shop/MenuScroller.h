#pragma once
// The home screen's match menu: a horizontal list with one cell per match offer of the pro or the
// champion menu (the player store's two menu tables). A cell of a known match code starts an
// online game; every cell shows the matchmaking screen.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RecyclingListView.h"
#include "engine/ui/Selectable.h"

namespace golf {

struct MenuData {
    std::string title;
    std::string runMode;
    std::shared_ptr<engine::Sprite> image;
};

class MenuCellView;
using SelectedMenuDelegate = std::function<void(MenuCellView* cellView, const MenuData* menuData)>;

class MenuCellView : public engine::CloneableComponent<MenuCellView, engine::RecyclingCellView> {
public:
    MenuData _data;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Image> centerImage;
    engine::Ref<engine::Button> button;  // calls OnSelected
    SelectedMenuDelegate selected;

    void SetData(const MenuData& data);
    void OnSelected();
    // Binds the button to this cell once (a cell copied from the template comes unbound).
    void Bind();
    void RemapRefs(const engine::CloneMap& map) override {
        map.Remap(titleText);
        map.Remap(centerImage);
        map.Remap(button);
    }

private:
    bool bound_ = false;
};

// The first entry kept in view by a reload: the one before the first visible entry (at least
// 0); 0 on the first load.
int MenuKeptIndex(bool reload, int firstVisible);
// One of the eight match codes ("pro1".."pro4", "ch1".."ch4"), exactly.
bool IsMatchRunMode(const std::string& runMode);

class MenuScroller : public engine::Component, public engine::IRecyclingListDelegate {
public:
    enum class eViewType { pro = 0, champion = 1 };
    engine::Ref<engine::RecyclingListView> scroller;
    eViewType viewType = eViewType::pro;
    std::optional<std::vector<MenuData>> _data;
    engine::Ref<MenuCellView> menuCellViewPrefab;
    std::vector<std::shared_ptr<engine::Sprite>> ImagesList;

    void Start() override { LoadData(); }
    void LoadData();
    int GetNumberOfCells(engine::RecyclingListView& list) override;
    float GetCellViewSize(engine::RecyclingListView& list, int dataIndex) override;
    engine::RecyclingCellView* GetCellView(engine::RecyclingListView& list, int dataIndex, int cellIndex) override;
    void CellViewSelected(MenuCellView* cellView, const MenuData* menuData);
    std::shared_ptr<engine::Sprite> GetImageSprite(const std::string& name) const;
    int KeptIndex() const { return keptIndex_; }

private:
    int keptIndex_ = 0;
};

}  // namespace golf

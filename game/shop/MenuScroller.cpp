/*
 * Fills the match menu from the player store and answers the list view's requests for cells.
 * LoadData copies the chosen table into _data, then the list asks back for the number, width and
 * content of its cells. A click travels from the button through the cell's OnSelected to
 * CellViewSelected, which may start a game and then shows the matchmaking screen.
 */
#include "game/shop/MenuScroller.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/account/PlayerData.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/ScreenGroup.h"

namespace golf {

using engine::Log;

// A reload with entry 4 first in view keeps 3; with entry 0 it stays at 0.
int MenuKeptIndex(bool reload, int firstVisible) { return reload ? std::max(0, firstVisible - 1) : 0; }

bool IsMatchRunMode(const std::string& runMode) {
    static const char* kCodes[] = {"pro1", "pro2", "pro3", "pro4", "ch1", "ch2", "ch3", "ch4"};
    // The std::string on the left makes this a comparison of text, not of pointers. It is
    // case-sensitive and exact, so "pro10" does not match.
    return std::any_of(std::begin(kCodes), std::end(kCodes), [&](const char* c) { return runMode == c; });
}

void MenuCellView::SetData(const MenuData& data) {
    // The cell keeps its own copy, because OnSelected hands out a pointer to it.
    _data = data;
    if (titleText) titleText->text = data.title;
    // The sprite is assigned even when it is null, so a recycled cell doesn't keep the picture of
    // its former entry.
    if (centerImage) centerImage->sprite = data.image;
}

void MenuCellView::OnSelected() {
    if (selected) selected(this, &_data);
}

void MenuCellView::Bind() {
    // Recycled cells come through here again, and a second handler would report each click twice.
    // Without a button the flag stays false, so a later call can still bind.
    if (bound_ || !button) return;
    bound_ = true;
    engine::Ref<MenuCellView> self(this);
    button->onClick.Add([self] {
        if (self) self->OnSelected();
    });
}

void MenuScroller::LoadData() {
    if (!scroller) {
        Log::Warning("[MenuScroller] no list view to fill");
        return;
    }
    // The delegate must be set before ReloadData, which gets its cells through it.
    scroller->SetDelegate(this);
    const bool reload = _data.has_value();
    // The position is read before the entries are replaced, while it still refers to the old list.
    keptIndex_ = MenuKeptIndex(reload, scroller->StartDataIndex());
    if (reload) _data->clear();
    else _data.emplace();
    auto* store = PlayerData::Existing();
    const std::vector<PlayerData::MenuUIData>* source = nullptr;
    if (store) source = viewType == eViewType::champion ? &store->championMenuUIDatas
                        : viewType == eViewType::pro    ? &store->proMenuUIDatas
                                                        : nullptr;
    if (source)
        for (const auto& e : *source) _data->push_back(MenuData{e.name, e.runMode, e.image});
    scroller->ReloadData(0);
    // The new table may be shorter: a kept index of 8 with five entries becomes 4. An empty list
    // is left out because the limit would be -1.
    if (!_data->empty()) scroller->JumpToDataIndex(std::min(keptIndex_, static_cast<int>(_data->size()) - 1), 0, 0, true);
}

int MenuScroller::GetNumberOfCells(engine::RecyclingListView&) { return _data ? static_cast<int>(_data->size()) : 0; }

float MenuScroller::GetCellViewSize(engine::RecyclingListView&, int) {
    // All cells share the width of the prefab, so the index plays no part.
    auto* r = menuCellViewPrefab ? menuCellViewPrefab->GetComponent<engine::RectTransform>() : nullptr;
    return r ? r->sizeDelta.x : 0;
}

engine::RecyclingCellView* MenuScroller::GetCellView(engine::RecyclingListView& list, int dataIndex, int) {
    if (!menuCellViewPrefab || !_data || dataIndex < 0 || dataIndex >= static_cast<int>(_data->size())) return nullptr;
    // The cast relies on the list returning a copy of the prefab it was given, which is a
    // MenuCellView.
    auto* cell = static_cast<MenuCellView*>(list.GetCellView(menuCellViewPrefab.Get()));
    const MenuData& d = (*_data)[static_cast<size_t>(dataIndex)];
    cell->GetGameObject()->SetName("[Menu] " + d.title);
    engine::Ref<MenuScroller> self(this);
    // The callback is replaced, not added to, so a reused cell reports to one receiver. The
    // button's handler reads it at click time and needs no new binding.
    cell->selected = [self](MenuCellView* view, const MenuData* data) {
        if (self) self->CellViewSelected(view, data);
    };
    cell->Bind();
    cell->SetData(d);
    return cell;
}

void MenuScroller::CellViewSelected(MenuCellView*, const MenuData* menuData) {
    if (!menuData) return;
    Log::Info("MenuData " + menuData->title + " " + menuData->runMode);
    // The code decides only whether a game is started; the start arguments are the same for all
    // eight. Other entries go straight on to the screen.
    if (IsMatchRunMode(menuData->runMode)) {
        auto& links = AccountLinks::Current();
        if (links.startGameplay) links.startGameplay(EGameType::Multiplay, EModeType::Multiplay, ERuleType::LongHit, "", "");
        else Log::Warning("[MenuScroller] no network manager: the match is not started");
    }
    // Over home, as a map card's game start shows it.
    auto* ui = InterfaceManager::Existing();
    if (ui && ui->GetScreenGroup() && ui->GetScreenGroup()->GetUI("match")) ui->Show("match", true);
    else Log::Warning("[MenuScroller] no matchmaking screen to show");
}

std::shared_ptr<engine::Sprite> MenuScroller::GetImageSprite(const std::string& name) const {
    if (name.empty()) return nullptr;
    // Null entries are passed over, and the first sprite wins if two share a name.
    for (const auto& s : ImagesList)
        if (s && s->name == name) return s;
    return nullptr;
}

}  // namespace golf

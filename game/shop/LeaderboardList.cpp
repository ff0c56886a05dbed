/*
 * Turns pages of leaderboard entries into rows and draws them as a column of UI objects. AddData
 * appends rows through AddLeaderBoardRows, picks a portrait for each new bar and has Rebuild draw
 * the whole list afresh; a picture that arrives later changes only its own bar. Rows, portrait
 * images and download callbacks are tied together by row index. That index stays good because rows
 * are only appended between clearings, and a clearing moves generation_ on so that late callbacks
 * can be told apart.
 */
#include "game/shop/LeaderboardList.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Selectable.h"
#include "game/account/PlayerData.h"
#include "game/ui/Widgets.h"

namespace golf {

using engine::Color;
using engine::GameObject;
using engine::Log;
using Entries = std::vector<engine::backend::LeaderboardEntry>;

namespace {
// Both anchors are set to one point, so sizeDelta is the object's full size and anchoredPosition
// is measured from that point of the parent.
engine::RectTransform* Rect(const std::string& name, GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                            engine::Vector2 anchor = {0.5f, 0.5f}) {
    GameObject* go = GameObject::Create(name, parent->GetTransform());
    auto* r = engine::EnsureRect(go);
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
}
engine::Text* TextOn(GameObject* go, const std::string& s, int size, Color c,
                     engine::Text::Alignment a = engine::Text::Alignment::Center) {
    auto* t = go->AddComponent<engine::Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    t->alignment = a;
    return t;
}
engine::Image* ImageOn(GameObject* go, std::shared_ptr<engine::Sprite> sprite, Color c = Color::white()) {
    auto* i = go->AddComponent<engine::Image>();
    i->sprite = std::move(sprite);
    i->color = c;
    i->preserveAspect = true;
    return i;
}
// Null when there is no player store or it has no default pictures; DrawPortrait then hides the
// image.
std::shared_ptr<engine::Sprite> DefaultPortrait() {
    auto* store = PlayerData::Existing();
    return store && !store->defualtProfilePictures.empty() ? store->defualtProfilePictures[0] : nullptr;
}
}  // namespace

// Rebuilding with no rows removes the old bars, shrinks content to zero height and shows
// emptyNote.
void LeaderBoardScroller::Clear() {
    ++generation_;
    _data.clear();
    Rebuild();
}

void LeaderBoardScroller::AddData(const Entries& entries, LeaderBoardType type, bool bClear, bool bAddPosition) {
    // An empty page leaves rows, generation and drawn bars as they are, even with bClear, so a
    // caller that wants an empty board has to call Clear.
    if (entries.empty()) return;
    if (bClear) ++generation_;
    auto* store = PlayerData::Existing();
    // The first index this call adds. With 10 bars listed and a page that brings a separator and
    // 11 bars, the loop visits rows 10 to 21, skips the separator at 10 and leaves the earlier
    // bars' portraits alone.
    const size_t before = bClear ? 0 : _data.size();
    AddLeaderBoardRows(_data, entries, type, bClear, bAddPosition, store ? store->BackendID : "");
    for (size_t i = before; i < _data.size(); ++i) {
        LeaderBoardRow& row = _data[i];
        if (row.separator || !row.entry.Profile) continue;
        if (row.entry.Profile->AvatarUrl.empty()) {
            row.portrait = DefaultPortrait();
            continue;
        }
        if (store)
            if (auto it = store->dicPortraits.find(row.entry.BackendId); it != store->dicPortraits.end()) {
                row.portrait = it->second;
                continue;
            }
        row.portrait = DefaultPortrait();  // until the download brings the player's own
        StartPortrait(i);
    }
    Rebuild();
}

// The callback carries copies of the id, index and generation, since _data may have changed or the
// scroller may be gone by the time the picture comes.
void LeaderBoardScroller::StartPortrait(size_t row) {
    const std::string id = _data[row].entry.BackendId;
    const std::string url = _data[row].entry.Profile->AvatarUrl;
    const uint64_t generation = generation_;
    const int index = static_cast<int>(row);
    ++downloads_;
    engine::Ref<LeaderBoardScroller> self(this);
    auto* store = PlayerData::Existing();
    if (!store) return;
    store->portraits.Fetch(url, [self, id, index, generation](std::shared_ptr<engine::Sprite> picture) {
        // Without a picture the bar keeps the one it has (the download logged why).
        if (self && picture) self->OnCompleteGetPictures(id, index, generation, std::move(picture));
    });
}

void LeaderBoardScroller::OnCompleteGetPictures(const std::string& id, int row, uint64_t generation,
                                                std::shared_ptr<engine::Sprite> texture) {
    auto* store = PlayerData::Existing();
    const bool usable = PortraitUsable(texture.get());
    // Caching comes before the test for a stale row, so a good picture that is too late for this
    // build still spares a later one the download.
    if (usable && store) store->dicPortraits[id] = texture;
    // The generation rejects a callback from before a clearing: one for row 3 of generation 4 is
    // dropped once generation_ is 5, even if a row 3 exists. The range test has to come before the
    // lookups that follow it.
    const bool shown = generation == generation_ && row >= 0 && row < static_cast<int>(_data.size()) &&
                       !_data[static_cast<size_t>(row)].separator && _data[static_cast<size_t>(row)].entry.BackendId == id;
    if (!shown) {
        Log::Info("[LeaderBoardScroller] the portrait of " + id + " came for a row no longer shown; dropped");
        return;
    }
    _data[static_cast<size_t>(row)].portrait = usable ? texture : DefaultPortrait();
    DrawPortrait(static_cast<size_t>(row));
}

void LeaderBoardScroller::CellViewSelected(int index) {
    if (index < 0 || index >= static_cast<int>(_data.size()) || _data[static_cast<size_t>(index)].separator) return;
    if (selectAction) selectAction(index, _data[static_cast<size_t>(index)]);
    Log::Info(" " + std::to_string(index) + " LeaderBoardDataBar");
}

// An entry of portraits_ is empty for a separator, and for every row while content is unset; the
// vector can also be shorter than _data between AddData's append and its Rebuild.
void LeaderBoardScroller::DrawPortrait(size_t row) {
    if (row >= portraits_.size() || !portraits_[row]) return;
    portraits_[row]->sprite = _data[row].portrait;
    portraits_[row]->GetGameObject()->SetActive(_data[row].portrait != nullptr);  // no picture: no blank square
}

void LeaderBoardScroller::Rebuild() {
    // Emptied and resized before the early return below, so the indexes match _data even when
    // nothing is drawn.
    portraits_.assign(_data.size(), {});
    if (emptyNote) emptyNote->SetActive(_data.empty());
    if (!content) return;
    GameObject* parent = content->GetGameObject();
    const std::vector<engine::Transform*> old = parent->GetTransform()->Children();  // a copy: destroying detaches
    for (auto* child : old) GameObject::Destroy(child->GetGameObject());
    auto* store = PlayerData::Existing();
    float y = 0;
    for (size_t i = 0; i < _data.size(); ++i) {
        const LeaderBoardRow& d = _data[i];
        const float h = d.separator ? separatorHeight : barHeight;
        // The position is the row's middle, measured down from the top of content: bars of 150 sit
        // at -75, -225 and so on, and a separator of 90 after ten bars at -1545.
        auto* r = Rect(d.separator ? "[Position] " + d.position : "[UserName]" + d.username, parent,
                       {0, -y - h * 0.5f}, {content->sizeDelta.x, h}, {0.5f, 1});
        GameObject* row = r->GetGameObject();
        if (d.separator) {
            TextOn(row, d.position, 40, Color::FromBytes(255, 230, 120));
        } else {
            auto* bg = ImageOn(Rect("Background", row, {0, 0}, {content->sizeDelta.x - 20, h - 12})->GetGameObject(),
                               engine::SpriteLibrary::Find("UI/Panel"),
                               d.me ? Color::FromBytes(60, 100, 200, 235) : Color::FromBytes(20, 50, 32, 230));
            // ImageOn keeps a picture's proportions, but the panel has to stretch over the whole
            // bar.
            bg->preserveAspect = false;
            auto* button = row->AddComponent<engine::Button>();
            button->targetGraphic = engine::Ref<engine::Graphic>(bg);
            row->AddComponent<ButtonEvent>();
            engine::Ref<LeaderBoardScroller> self(this);
            const int index = static_cast<int>(i);
            // The index suffices because the next Rebuild replaces the buttons together with the
            // rows they point to.
            button->onClick.Add([self, index] {
                if (self) self->CellViewSelected(index);
            });
            static const char* kMedals[] = {"", "Shop/Medal/Gold", "Shop/Medal/Silver", "Shop/Medal/Bronze"};
            // Ranks 1 to 3 index kMedals directly, so its slot 0 is only padding; other ranks are
            // written as a number.
            if (d.number >= 1 && d.number <= 3)
                ImageOn(Rect("Medal", row, {-440, 0}, {90, 90})->GetGameObject(), engine::SpriteLibrary::Find(kMedals[d.number]));
            else
                TextOn(Rect("Number", row, {-440, 0}, {140, 80})->GetGameObject(), std::to_string(d.number), 40, Color::white());
            portraits_[i] = engine::Ref<engine::Image>(ImageOn(Rect("Portrait", row, {-320, 0}, {110, 110})->GetGameObject(), d.portrait));
            DrawPortrait(i);
            TextOn(Rect("Name", row, {-40, 0}, {420, 70})->GetGameObject(), d.username, 40, Color::white(),
                   engine::Text::Alignment::Left);
            if (d.type == LeaderBoardType::distance) {
                TextOn(Rect("Distance", row, {330, 0}, {300, 70})->GetGameObject(), d.score + " YDS", 40,
                       Color::FromBytes(255, 230, 120));
            } else {
                int score = std::atoi(d.score.c_str());
                ImageOn(Rect("Rank", row, {300, 0}, {90, 90})->GetGameObject(), store ? store->GetRankImage(score) : nullptr);
                TextOn(Rect("Score", row, {410, 0}, {140, 70})->GetGameObject(), d.score, 36, Color::white());
            }
        }
        y += h;
    }
    // The height is the sum of the rows, so 21 bars and one separator give 3240; setting y to 0
    // brings the list back to its top after each rebuild.
    content->sizeDelta = {content->sizeDelta.x, y};
    content->anchoredPosition = {content->anchoredPosition.x, 0};
}

}  // namespace golf

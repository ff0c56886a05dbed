#include "game/shop/LeaderboardList.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Selectable.h"
#include "game/account/PlayerData.h"
#include "game/account/Requests.h"
#include "game/ui/Widgets.h"

namespace golf {

using engine::Color;
using engine::GameObject;
using engine::Log;
using Entries = std::vector<engine::backend::LeaderboardEntry>;

namespace {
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
}  // namespace

void LeaderBoardScroller::OnEnable() {
    if (!loaded_ && PlayerData::Existing() && PlayerData::Existing()->LoadCompleted()) ShowBoard(board_);
}

void LeaderBoardScroller::ShowBoard(int index) {
    if (index < 0 || index >= static_cast<int>(boards.size())) {
        Log::Warning("[LeaderBoardScroller] no board " + std::to_string(index));
        return;
    }
    auto* store = PlayerData::Existing();
    if (!store || !store->Client().IsLoggedIn()) return;
    board_ = index;
    for (size_t i = 0; i < tabMarks.size(); ++i)
        if (tabMarks[i]) tabMarks[i]->SetActive(static_cast<int>(i) == index);
    const uint64_t request = ++request_;
    const Board board = boards[static_cast<size_t>(index)];
    engine::Ref<LeaderBoardScroller> self(this);
    auto fail = [](const engine::backend::BackendError& e) {
        // The rows shown stay as they were.
        Log::Warning("[LeaderBoardScroller] a board could not be read: " + e.Report());
    };
    auto [okTop, errTop] = account::Tracked(
        [self, request, board, fail](const Entries& top) {
            if (!self || self->request_ != request) return;  // a later tab was chosen meanwhile
            auto [okAround, errAround] = account::Tracked(
                [self, request, top, board](const Entries& around) {
                    if (!self || self->request_ != request) return;
                    if (top.empty() && around.empty()) self->_data.clear();  // a board nobody is on yet
                    self->AddData(top, board.type, true, false);
                    self->AddData(around, board.type, false, true);
                    self->loaded_ = true;
                },
                fail);
            if (auto* s = PlayerData::Existing()) s->Client().GetLeaderboardAroundPlayer(board.statistic, self->aroundCount, okAround, errAround);
        },
        fail);
    store->Client().GetLeaderboard(board.statistic, 0, topCount, okTop, errTop);
}

void LeaderBoardScroller::AddData(const Entries& entries, LeaderBoardType type, bool bClear, bool bAddPosition) {
    auto* store = PlayerData::Existing();
    AddLeaderBoardRows(_data, entries, type, bClear, bAddPosition, store ? store->BackendID : "");
    Rebuild();
}

void LeaderBoardScroller::CellViewSelected(int index) {
    if (index < 0 || index >= static_cast<int>(_data.size()) || _data[static_cast<size_t>(index)].separator) return;
    if (selectAction) selectAction(index, _data[static_cast<size_t>(index)]);
    Log::Info(" " + std::to_string(index) + " LeaderBoardDataBar");
}

void LeaderBoardScroller::Rebuild() {
    if (!content) return;
    GameObject* parent = content->GetGameObject();
    const std::vector<engine::Transform*> old = parent->GetTransform()->Children();  // a copy: destroying detaches
    for (auto* child : old) GameObject::Destroy(child->GetGameObject());
    auto* store = PlayerData::Existing();
    float y = 0;
    for (size_t i = 0; i < _data.size(); ++i) {
        const LeaderBoardRow& d = _data[i];
        const float h = d.separator ? separatorHeight : barHeight;
        auto* r = Rect(d.separator ? "[Position] " + d.position : "[UserName]" + d.username, parent,
                       {0, -y - h * 0.5f}, {content->sizeDelta.x, h}, {0.5f, 1});
        GameObject* row = r->GetGameObject();
        if (d.separator) {
            TextOn(row, d.position, 40, Color::FromBytes(255, 230, 120));
        } else {
            auto* bg = ImageOn(Rect("Background", row, {0, 0}, {content->sizeDelta.x - 20, h - 12})->GetGameObject(),
                               engine::SpriteLibrary::Find("UI/Panel"),
                               d.me ? Color::FromBytes(60, 100, 200, 235) : Color::FromBytes(20, 50, 32, 230));
            bg->preserveAspect = false;
            auto* button = row->AddComponent<engine::Button>();
            button->targetGraphic = engine::Ref<engine::Graphic>(bg);
            engine::Ref<LeaderBoardScroller> self(this);
            const int index = static_cast<int>(i);
            button->onClick.Add([self, index] {
                if (self) self->CellViewSelected(index);
            });
            static const char* kMedals[] = {"", "Shop/Medal/Gold", "Shop/Medal/Silver", "Shop/Medal/Bronze"};
            if (d.number >= 1 && d.number <= 3)
                ImageOn(Rect("Medal", row, {-440, 0}, {90, 90})->GetGameObject(), engine::SpriteLibrary::Find(kMedals[d.number]));
            else
                TextOn(Rect("Number", row, {-440, 0}, {140, 80})->GetGameObject(), std::to_string(d.number), 40, Color::white());
            auto portrait = store && !store->defualtProfilePictures.empty() ? store->defualtProfilePictures[0] : nullptr;
            if (store)
                if (auto it = store->dicPortraits.find(d.entry.BackendId); it != store->dicPortraits.end()) portrait = it->second;
            ImageOn(Rect("Portrait", row, {-320, 0}, {110, 110})->GetGameObject(), portrait);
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
    content->sizeDelta = {content->sizeDelta.x, y};
    content->anchoredPosition = {content->anchoredPosition.x, 0};
}

}  // namespace golf

#include "game/ui/BallList.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Selectable.h"
#include "game/ui/Widgets.h"

namespace golf {

using engine::Log;

BallScroller::PanelSize BallScroller::SizeFor(int rows, float h) {
    if (rows <= 1) return {kBasePanelHeight, kBaseMoveY};
    const float c = static_cast<float>(std::min(rows, 3) - 1);
    return {kBasePanelHeight + c * h, kBaseMoveY + c * (h * 0.5f)};
}

void BallScroller::Load(const std::vector<Ball>& balls) {
    rows_.clear();
    for (const Ball& b : balls) {
        if (rows_.empty() || rows_.back().size() >= 3) rows_.emplace_back();
        rows_.back().push_back(b);
    }
    if (rows_.empty()) rows_.emplace_back();
    SetBackgroundResize();
    BuildCards();
}

void BallScroller::SetBackgroundResize() {
    const PanelSize s = SizeFor(RowCount(), rowHeight);
    moveY = s.moveY;
    if (!backgroundRectTr) return;
    engine::tween::Kill(backgroundRectTr.Get());
    backgroundRectTr->sizeDelta = {0, s.height};
    backgroundRectTr->anchoredPosition = {0, -moveY};
}

void BallScroller::BuildCards() {
    cards_.clear();
    if (!content) return;
    engine::Transform* t = content->GetTransform();
    for (int i = t->ChildCount() - 1; i >= 0; --i) engine::GameObject::Destroy(t->GetChild(i)->GetGameObject());
    // The rows from the top of the panel down; a card per ball with its picture, name and uses.
    for (size_t r = 0; r < rows_.size(); ++r)
        for (size_t k = 0; k < rows_[r].size(); ++k) {
            const Ball& b = rows_[r][k];
            engine::GameObject* card = engine::GameObject::Create("Card_" + b.id, t);
            auto* rt = engine::EnsureRect(card);
            rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
            rt->sizeDelta = {300, rowHeight - 20};
            rt->anchoredPosition = {-330.0f + 330.0f * static_cast<float>(k), -rowHeight * (static_cast<float>(r) + 0.5f)};
            auto* bg = card->AddComponent<engine::Image>();
            bg->sprite = b.id == SelectedBallId ? selectedSprite : normalSprite;
            auto* button = card->AddComponent<engine::Button>();
            button->targetGraphic = engine::Ref<engine::Graphic>(bg);
            button->SetInteractable(b.isMyBall);
            engine::Ref<BallScroller> self(this);
            const std::string id = b.id;
            button->onClick.Add([self, id] {
                if (self) self->OnSelected(id);
            });
            auto add = [&](const char* name, engine::Vector2 pos, engine::Vector2 size) {
                engine::GameObject* go = engine::GameObject::Create(name, card->GetTransform());
                auto* r2 = engine::EnsureRect(go);
                r2->anchoredPosition = pos;
                r2->sizeDelta = size;
                return go;
            };
            auto* icon = add("Ball", {-80, 0}, {110, 110})->AddComponent<engine::Image>();
            icon->sprite = b.icon;
            icon->raycastTarget = false;
            auto* name = add("Name", {50, 30}, {180, 60})->AddComponent<engine::Text>();
            name->text = b.name;
            name->fontSize = 28;
            name->color = engine::Color::FromBytes(40, 48, 60);
            auto* count = add("Count", {50, -35}, {180, 60})->AddComponent<engine::Text>();
            count->text = b.id == defaultBallId ? "FREE" : b.count > 0 ? "X" + std::to_string(b.count) : "";
            count->fontSize = 32;
            count->color = engine::Color::FromBytes(40, 48, 60);
            cards_.push_back({b.id, engine::Ref<engine::Image>(bg)});
        }
}

void BallScroller::Show() {
    if (backgroundRectTr) engine::tween::DOAnchorPosY(backgroundRectTr.Get(), moveY, 0.3f);
}

void BallScroller::Hide() {
    if (backgroundRectTr) engine::tween::DOAnchorPosY(backgroundRectTr.Get(), -moveY, 0.3f);
}

void BallScroller::OnSelected(const std::string& itemId) {
    if (!ballList) return;
    SelectedBallId = itemId;
    ballList->SetSelectedBallCard(itemId);
}

void BallScroller::SetSelectedCard(const std::string& itemId) {
    for (auto& [id, bg] : cards_)
        if (bg) bg->sprite = id == itemId ? selectedSprite : normalSprite;
    SelectedBallId = itemId;
}

// ---- UIBallList ------------------------------------------------------------------------------

void UIBallList::Initialize() {
    UIBase::Initialize();
    currentScroller_ = myScroller;
    for (BallScroller* s : {myScroller.Get(), otherScroller.Get()})
        if (s) s->ballList = engine::Ref<UIBallList>(this);
    if (links.isUsableItem && links.isUsableItem()) {
        if (myScroller && links.myBalls) myScroller->Load(links.myBalls());
    } else if (showButtonRectTr) {
        // Equipment does not apply here: the button is never there and the own list never loads.
        engine::tween::DOScale(showButtonRectTr->GetTransform(), 0.0f, 0.1f);
    }
    if (otherScroller) otherScroller->GetGameObject()->SetActive(false);
}

void UIBallList::SetupOtherPlayerTemplate(const std::vector<std::string>& arrItemId) {
    if (!otherScroller) return;
    std::vector<std::string> ids;
    for (const auto& id : arrItemId)
        if (!id.empty()) ids.push_back(id);
    if (ids.empty()) {
        otherScroller->GetGameObject()->SetActive(false);
        return;
    }
    listOtherItemId = ids;
    otherScroller->GetGameObject()->SetActive(true);
    otherScroller->SelectedBallId = otherScroller->defaultBallId;
    otherScroller->Load(links.ballsOf ? links.ballsOf(ids) : std::vector<BallScroller::Ball>{});
}

void UIBallList::OnUpdateTemplate(bool isMyTurn) {
    if (closeButton)
        if (auto* b = closeButton->GetComponent<engine::Button>()) b->SetInteractable(isMyTurn);
    currentScroller_ = isMyTurn ? myScroller : otherScroller;
}

void UIBallList::ShowButtonReleased() {
    if (!(links.isMyTurn && links.isMyTurn())) return;
    if (links.isPlayReady && links.isPlayReady() && links.sendShow) {
        links.sendShow();
        return;
    }
    if (showButtonRectTr) engine::tween::DOScale(showButtonRectTr->GetTransform(), 1.0f, 0.1f);
}

void UIBallList::Show(bool own) {
    OnUpdateTemplate(own);
    if (showButtonRectTr) engine::tween::DOScale(showButtonRectTr->GetTransform(), 0.0f, 0.1f);
    if (BallScroller* s = currentScroller_.Get()) s->Show();
    displayed_ = true;
    if (links.setControl) links.setControl(false);
}

void UIBallList::Hide() {
    if (showButtonRectTr) engine::tween::DOScale(showButtonRectTr->GetTransform(), 1.0f, 0.1f);
    if (BallScroller* s = currentScroller_.Get()) s->Hide();
    displayed_ = false;
    if (links.setControl) links.setControl(true);
}

void UIBallList::SetSelectedBallCard(const std::string& itemId) {
    // Only the turn player picks; its choice goes to both machines.
    if (!(links.isMyTurn && links.isMyTurn())) {
        Log::Info("[UIBallList] a pick outside the own turn was ignored");
        return;
    }
    if (links.sendAbility) links.sendAbility(itemId);
    if (links.setSyncBall) links.setSyncBall(itemId);
    OnCloseButtonClick();
}

void UIBallList::SetSelectedCard(bool own, const std::string& itemId) {
    SelectedItemID = itemId;
    if (BallScroller* s = (own ? myScroller : otherScroller).Get()) s->SetSelectedCard(itemId);
}

void UIBallList::OnCloseButtonClick() {
    if (!(links.isMyTurn && links.isMyTurn())) return;
    if (links.sendHide) links.sendHide();
}

void UIBallList::RemoveOtherUseBall(const std::string& deleteItemId) {
    if (deleteItemId.empty()) return;
    auto it = std::find(listOtherItemId.begin(), listOtherItemId.end(), deleteItemId);
    if (it == listOtherItemId.end()) return;
    listOtherItemId.erase(it);
    if (otherScroller && links.ballsOf) otherScroller->Load(links.ballsOf(listOtherItemId));
}

}  // namespace golf

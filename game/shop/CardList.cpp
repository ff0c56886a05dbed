/*
 * Fills rows of small cards, one for each item handed in, and then uncovers them one at a time.
 * CardList::AddCard asks the placing rule for the newest card's row, and that row's SetCellView
 * fills its next place with the face still hidden. OnDraw starts a routine that walks the rows
 * from the first and calls SetActive on each until it answers false. Initialize has to run before
 * the first AddCard, because it records the row sizes and the layout that Shrink and Reset work
 * from. Reset stops the routine and empties the rows for another round.
 */
#include "game/shop/CardList.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/shop/ShopRules.h"

namespace golf {

using engine::Log;

const char* CardCellView::GetTitleName(EItemType type) {
    switch (type) {
        case EItemType::Coin: return "COIN";
        case EItemType::Jewelry: return "JEWELRY";
        case EItemType::Ball: return "BALL";
        case EItemType::Driver: return "DRIVER";
        default: return "ERROR";
    }
}

// The result indexes itemImage. Types not named here, Driver and None among them, fall to 0, so it
// stays within the three picture places.
int CardCellView::GetImageIndex(EItemType type) {
    switch (type) {
        case EItemType::Coin:
        case EItemType::Jewelry: return 2;
        case EItemType::Ball: return 1;
        default: return 0;
    }
}

void CardCellView::SetCellView(const CardAtributte& card) {
    // cellIndex is both the number of filled places and the index of the next free one, so a full
    // row has to be refused before it is used as an index.
    if (!HasFreePlace()) {
        Log::Warning("[CardList] a row with no free place was given a card; it is not shown");
        return;
    }
    // SetDiable switches the whole row off, so the first card of a new round has to switch it on
    // again.
    if (!GetGameObject()->ActiveSelf()) GetGameObject()->SetActive(true);
    shownImage_.resize(arrCardInfo.size(), -1);
    CardInfo& place = arrCardInfo[static_cast<size_t>(cellIndex)];
    if (place.textItemTitle) place.textItemTitle->text = GetTitleName(card.type);
    itemImageIndex = GetImageIndex(card.type);
    // Only the picture place of this card's kind shows: one left from an earlier box is hidden.
    for (int i = 0; i < 3; ++i)
        if (auto& img = place.itemImage[static_cast<size_t>(i)]) img->GetGameObject()->SetActive(i == itemImageIndex);
    if (auto& img = place.itemImage[static_cast<size_t>(itemImageIndex)]) img->sprite = card.itemImage;
    // Remembered so that SetDiable can hide this very picture when the place is emptied.
    shownImage_[static_cast<size_t>(cellIndex)] = itemImageIndex;
    if (place.parentObj) place.parentObj->SetActive(true);
    // The place itself is visible from now on, but its CardObject waits for SetActive during the
    // reveal.
    if (place.CardObject) place.CardObject->SetActive(false);
    ++cellIndex;
    // Runs after the count has risen, so that the new card is included in the centring.
    CentrePlaces();
}

// The places in use stand centred in the row, at the row's own spacing, whatever their number.
void CardCellView::CentrePlaces() {
    if (CellSize() < 2) return;
    auto rectOf = [this](int i) -> engine::RectTransform* {
        auto& go = arrCardInfo[static_cast<size_t>(i)].parentObj;
        return go ? go->GetComponent<engine::RectTransform>() : nullptr;
    };
    // Zero means not measured yet. Later calls must not measure again, since the places have been
    // moved by then.
    if (spacing_ == 0) {  // taken from the scene's places before any of them moved
        auto* first = rectOf(0);
        auto* second = rectOf(1);
        if (!first || !second) return;
        spacing_ = second->anchoredPosition.x - first->anchoredPosition.x;
    }
    const float spacing = spacing_;
    // With a spacing of 100, two cards stand at -50 and 50, and three at -100, 0 and 100.
    for (int i = 0; i < cellIndex && i < CellSize(); ++i)
        if (auto* r = rectOf(i)) r->anchoredPosition.x = (static_cast<float>(i) - static_cast<float>(cellIndex - 1) * 0.5f) * spacing;
}

// Uncovers the next filled place and returns true, or returns false once drawCellCount has caught
// up with cellIndex.
bool CardCellView::SetActive() {
    if (drawCellCount >= cellIndex) return false;
    CardInfo& place = arrCardInfo[static_cast<size_t>(drawCellCount)];
    if (place.CardObject) place.CardObject->SetActive(true);
    ++drawCellCount;
    return true;
}

void CardCellView::SetDiable() {
    for (int i = 0; i < cellIndex && i < CellSize(); ++i) {
        CardInfo& place = arrCardInfo[static_cast<size_t>(i)];
        int shown = i < static_cast<int>(shownImage_.size()) ? shownImage_[static_cast<size_t>(i)] : -1;
        if (shown >= 0)
            if (auto& img = place.itemImage[static_cast<size_t>(shown)]) img->GetGameObject()->SetActive(false);
        if (place.parentObj) place.parentObj->SetActive(false);
    }
    shownImage_.assign(arrCardInfo.size(), -1);
    cellIndex = 0;
    drawCellCount = 0;
    GetGameObject()->SetActive(false);
}

void CardList::Initialize() {
    UIBase::Initialize();
    cellIndex = static_cast<int>(listCellView.size()) - 1;
    rowSizes_.clear();
    // A null row still gets an entry, of size 0, so that indexes in rowSizes_ match those in
    // listCellView.
    for (auto& row : listCellView) rowSizes_.push_back(row ? row->CellSize() : 0);
    // Taken once: a repeated Initialize after Shrink would otherwise record the shrunk layout as
    // the original.
    if (!haveInitial_) {
        initialScale_ = GetTransform()->LocalScale();
        if (auto* r = GetComponent<engine::RectTransform>()) initialPosition_ = r->anchoredPosition;
        haveInitial_ = true;
    }
}

void CardList::Shrink() {
    GetTransform()->SetLocalScale({shrunkScale, shrunkScale, shrunkScale});
    // Measured from the recorded position, not the current one, so calling this for each further
    // card does not push the grid further.
    if (auto* r = GetComponent<engine::RectTransform>()) r->anchoredPosition = {initialPosition_.x, initialPosition_.y + shrunkOffsetY};
}

void CardList::AddCard(const CardAtributte& card) {
    if (listCellView.empty()) return;
    const int n = cardCount;
    // n is the count before this card, so shrinking starts with the third.
    if (n >= 2) Shrink();
    // Places are worked out for the whole set, but just the last is used; cards added earlier stay
    // in their rows.
    auto places = shop::PlaceCards(n + 1, rowSizes_);
    ++cardCount;
    const shop::CardPlace& p = places.back();
    if (p.row < 0) return;  // logged by the placing rule
    cellIndex = p.row;
    if (auto& row = listCellView[static_cast<size_t>(p.row)]) row->SetCellView(card);
}

void CardList::OnDraw() {
    cellIndex = 0;
    GetGameObject()->SetActive(true);
    isDisplayed_ = true;
    // A reveal still running would share cellIndex with the new one.
    StopRoutine(reveal_);
    reveal_ = StartRoutine(WaitForActiveCard());
}

engine::Routine CardList::WaitForActiveCard() {
    const int rows = static_cast<int>(listCellView.size());
    while (cellIndex < rows) {
        CardCellView* row = listCellView[static_cast<size_t>(cellIndex)].Get();
        // A row is asked again after each wait, and a null or finished row is passed without
        // waiting. At 0.5 seconds, a row of two and a row of one show their cards half a second
        // apart, and the routine ends half a second after the third.
        if (row && row->SetActive()) co_await engine::WaitForSeconds(activeCardIntervalTime);
        else ++cellIndex;  // the last row's end ends the reveal
    }
}

void CardList::Reset() {
    // Stopped first, so that the routine cannot go on through rows that are being emptied.
    StopRoutine(reveal_);
    cardCount = 0;
    cellIndex = static_cast<int>(listCellView.size()) - 1;
    for (auto& row : listCellView)
        if (row) row->SetDiable();
    if (haveInitial_) {
        GetTransform()->SetLocalScale(initialScale_);
        if (auto* r = GetComponent<engine::RectTransform>()) r->anchoredPosition = initialPosition_;
    }
    isDisplayed_ = false;
    GetGameObject()->SetActive(false);
}

}  // namespace golf

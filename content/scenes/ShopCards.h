#pragma once
// The shop screen's pages: tabs for the deals (the mega deal card and the six daily slots), the
// ball cards and the coin cards, each page a scroll list of cards; and the mega deal's contents
// popup. The item popups the cards open are made by the caller.
#include "engine/core/GameObject.h"
#include "engine/ui/ScrollRect.h"

namespace golf {
class BallPopup;
class CoinPopup;
class CommonPopup;
}  // namespace golf

namespace golf::content {

// The three pages' scroll lists ("Deals", "Balls", "Coins") under the object `pages`.
struct ShopPageLists {
    engine::GameObject* pages = nullptr;
    engine::ScrollRect *deals = nullptr, *balls = nullptr, *coins = nullptr;
};

// Fills the pages with cards, adds the tabs over them on the shop screen object and the contents
// popup under `popupRoot`.
void AddShopPages(engine::GameObject* screen, const ShopPageLists& lists, engine::GameObject* popupRoot,
                  CommonPopup* itemPopup, BallPopup* ballPopup, CoinPopup* coinPopup);

}  // namespace golf::content

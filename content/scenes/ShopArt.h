#pragma once
// The shop's and the reward boxes' art, drawn by code into the sprite library: the three box
// kinds, coins, jewels, card backs, medals, and an item picture per class (balls, drivers,
// avatars) and grade ("Shop/<class>/<grade>").
namespace golf::content {

// Adds the sprites once (again after the library was cleared).
void RegisterShopSprites();

}  // namespace golf::content

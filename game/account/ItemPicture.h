#pragma once
// The picture every screen shows for a catalog item (bag, shop, reward cards, profile card).
#include <memory>
#include <string>

#include "engine/ui/Sprite.h"

namespace golf {

// The picture of a catalog item: its "imagename" sprite, else the drawn one of its class and grade,
// else the plain card.
std::shared_ptr<engine::Sprite> ItemPicture(const std::string& itemId);

}  // namespace golf

#pragma once
// The opponent's picture on the match screens (matchmaking, HUD, result): the picture its
// profile's address names. Until a downloaded one is here (and whenever the address gives none)
// the player store's second default picture stands in. The computer opponent's address names one
// of the default pictures instead of a download.
#include <functional>
#include <memory>
#include <string>

#include "engine/ui/Sprite.h"

namespace golf::content {

// The picture to show now: a downloaded one already kept, the default picture an own-picture
// address names, or the stand-in.
std::shared_ptr<engine::Sprite> OpponentPicture(const std::string& address);
// Downloads the picture of an http(s) address not kept yet (once per address, however many ask);
// `arrived` runs with it on the main thread if a usable one comes. Nothing for other addresses.
void FetchOpponentPicture(const std::string& address, std::function<void(std::shared_ptr<engine::Sprite>)> arrived);

}  // namespace golf::content

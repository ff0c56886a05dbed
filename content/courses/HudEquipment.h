#pragma once
// The HUD's equipment pieces of a course scene: the banner of the driver of the player whose turn
// it is, the avatar panel's entries, and their links to the player store's catalog and the own
// equipment.
namespace engine {
class GameObject;
}
namespace golf {
class GameHUD;
class UIAvatar;
}

namespace golf::content {

void AddHudEquipment(engine::GameObject* hudScreen, GameHUD* hud, UIAvatar* avatar);

}  // namespace golf::content

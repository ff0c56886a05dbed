#pragma once
// Small helpers the scene builders use to lay out UI objects.
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace golf::content::ui {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// A child with a rectangle anchored at `anchor` (both anchors), at `pos` with `size`.
GameObject* Rect(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size);
// A child stretched over its whole parent.
GameObject* Stretch(const std::string& name, GameObject* parent);
engine::Image* AddImage(GameObject* go, const std::string& sprite, Color color = Color::white());
engine::Text* AddText(GameObject* go, const std::string& text, int fontSize, Color color = Color::white(),
                      engine::Text::Alignment align = engine::Text::Alignment::Center);
// The dimmer behind a popup: black at 60%, over the whole screen, swallowing taps. Made as the
// first child of `popup`, so the popup's own content draws above it and it opens and closes with
// the popup; `popup` may be a whole-screen root or the panel itself.
GameObject* AddBackdrop(GameObject* popup);
// A whole-screen popup root: the dimmer (stretched over the root) and the centred "Panel" of
// `panelSize`, drawn in the popups' panel colour. `panel` (when given) receives the panel.
GameObject* PopupRoot(const std::string& name, GameObject* parent, Vector2 panelSize, GameObject** panel = nullptr);
// A horizontal gauge: the frame "name" at `pos` with its "Fill" filling from the left; the fill
// is returned, the frame given to `frame` when asked for.
engine::Image* FilledBar(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, GameObject** frame = nullptr);
// A button's label kept inside the button: `margin` free at the left and right, the font drawn
// smaller when the text would not fit on one line there.
engine::Text* FitButtonLabel(engine::Button* button, float margin = 24);
// A root canvas with a 1080x1920 reference scaler and a ray caster.
GameObject* MakeCanvas(const std::string& name, int sortingOrder);
// A rounded button with a label; `onClick` is bound to its click.
engine::Button* MakeButton(const std::string& name, GameObject* parent, const std::string& label, Vector2 pos,
                           Vector2 size, Color color, std::function<void()> onClick);

}  // namespace golf::content::ui

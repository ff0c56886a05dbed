/*
 * Assembles UI objects from engine components, so that scene builders deal in names, places and
 * colours. Rect and Stretch make an object with its rectangle, AddImage and AddText hang a graphic
 * on it, and the popup, gauge and button helpers are put together from these. Children are made
 * back to front, since later siblings draw above earlier ones. Some child names are relied on
 * elsewhere: popup builders find "Panel" under a popup root, and FitButtonLabel finds "Label"
 * under a button.
 */
#include "content/scenes/UiBuild.h"

#include "engine/core/Transform.h"
#include "engine/ui/Sprite.h"
#include "game/ui/Widgets.h"

namespace golf::content::ui {

// With both anchors on one point, `size` is the real size and not a difference from the parent's.
// A null parent makes a root object.
GameObject* Rect(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent ? parent->GetTransform() : nullptr);
    auto* rt = engine::EnsureRect(go);
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

GameObject* Stretch(const std::string& name, GameObject* parent) {
    GameObject* go = GameObject::Create(name, parent ? parent->GetTransform() : nullptr);
    engine::EnsureRect(go)->StretchToParent();
    return go;
}

engine::Image* AddImage(GameObject* go, const std::string& sprite, Color color) {
    auto* img = go->AddComponent<engine::Image>();
    img->sprite = sprite.empty() ? nullptr : engine::SpriteLibrary::Find(sprite);
    img->color = color;
    return img;
}

engine::Text* AddText(GameObject* go, const std::string& text, int fontSize, Color color, engine::Text::Alignment align) {
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = align;
    return t;
}

namespace {
const Color kBackdrop = Color(0, 0, 0, 0.6f);
const Color kPopupPanel = Color::FromBytes(250, 250, 245);
}  // namespace

GameObject* AddBackdrop(GameObject* popup) {
    // Larger than any screen around a popup anywhere on it (canvas units of a 1080x1920 reference).
    constexpr float kSpan = 8000;
    // Half the span, 4000, still covers a 1920 high canvas when the popup sits 3000 from its
    // middle (960 + 3000 = 3960).
    GameObject* dim = Rect("Dim", popup, {0.5f, 0.5f}, {0, 0}, {kSpan, kSpan});
    // Rect appends the dimmer as the last child; index 0 puts it behind content that is already
    // there.
    dim->GetTransform()->SetSiblingIndex(0);
    AddImage(dim, "UI/White", kBackdrop);
    return dim;
}

GameObject* PopupRoot(const std::string& name, GameObject* parent, Vector2 panelSize, GameObject** panel) {
    GameObject* root = Stretch(name, parent);
    AddImage(Stretch("Dim", root), "UI/White", kBackdrop);
    GameObject* p = Rect("Panel", root, {0.5f, 0.5f}, {0, 0}, panelSize);
    AddImage(p, "UI/Panel", kPopupPanel);
    if (panel) *panel = p;
    return root;
}

engine::Image* FilledBar(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, GameObject** frame) {
    GameObject* f = Rect(name, parent, {0.5f, 0.5f}, pos, size);
    AddImage(f, "UI/BarFrame");
    if (frame) *frame = f;
    engine::Image* fill = AddImage(Stretch("Fill", f), "UI/BarFill");
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillOrigin = engine::Image::Left;
    return fill;
}

engine::Text* FitButtonLabel(engine::Button* button, float margin) {
    // The result is null when there is no button, no "Label" child or no Text on that child.
    engine::Transform* label = button ? button->GetTransform()->Find("Label") : nullptr;
    if (!label) return nullptr;
    auto* rt = label->GetGameObject()->GetComponent<engine::RectTransform>();
    // The label is stretched, so this width is added to the button's: a 320 wide button with
    // margin 24 leaves 320 - 48 = 272 for the text.
    rt->sizeDelta = {-2 * margin, 0};
    auto* text = label->GetGameObject()->GetComponent<engine::Text>();
    if (text) text->shrinkToFit = true;
    return text;
}

GameObject* MakeCanvas(const std::string& name, int sortingOrder) {
    GameObject* go = GameObject::Create(name);
    auto* c = go->AddComponent<engine::Canvas>();
    c->sortingOrder = sortingOrder;
    auto* s = go->AddComponent<engine::CanvasScaler>();
    s->referenceResolution = {1080, 1920};
    s->matchWidthOrHeight = 0.5f;
    go->AddComponent<engine::GraphicRaycaster>();
    return go;
}

engine::Button* MakeButton(const std::string& name, GameObject* parent, const std::string& label, Vector2 pos,
                           Vector2 size, Color color, std::function<void()> onClick) {
    GameObject* go = Rect(name, parent, {0.5f, 0.5f}, pos, size);
    auto* img = AddImage(go, "UI/Button", color);
    auto* b = go->AddComponent<engine::Button>();
    b->targetGraphic = engine::Ref<engine::Graphic>(img);
    go->AddComponent<golf::ButtonEvent>();
    // An empty function is not bound, since calling one throws std::bad_function_call.
    if (onClick) b->onClick.Add(std::move(onClick));
    GameObject* text = Stretch("Label", go);
    AddText(text, label, 44, Color::white());
    return b;
}

}  // namespace golf::content::ui

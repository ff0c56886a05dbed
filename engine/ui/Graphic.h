#pragma once
// Drawable UI elements: the base graphic, images (sprite, colour, fills) and texts.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    RectTransform* rectTransform() const;
    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    void SetAlpha(float a) { color.a = a; }
    // Appends this graphic's items; `base` carries its screen rectangle, rotation and clip.
    virtual void Populate(const UIDrawItem& base, float alpha, float pixelScale, std::vector<UIDrawItem>& out) const = 0;
};

class Image : public CloneableComponent<Image, Graphic> {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal = 1, Vertical = 2, Radial360 = 3 };
    enum OriginHorizontal { Left = 0, Right = 1 };
    enum Origin360 { Bottom = 0, RightSide = 1, Top = 2, LeftSide = 3 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // A picture rather than a plain coloured block: without a sprite (one not loaded or
    // downloaded yet, or none) it draws nothing instead of an untextured quad.
    bool hideWithoutSprite = false;

    void SetFillAmount(float v);
    void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }
    void SetNativeSize();
    void Populate(const UIDrawItem& base, float alpha, float pixelScale, std::vector<UIDrawItem>& out) const override;
};

class Text : public CloneableComponent<Text, Graphic> {
public:
    enum class Alignment { Left = 0, Center = 1, Right = 2 };
    std::string text;
    int fontSize = 40;
    Alignment alignment = Alignment::Center;
    bool raycastOnText = false;
    // Draw a smaller font when the text would not fit the rectangle's width on one line (a
    // counter that must never wrap); the font size itself is kept.
    bool shrinkToFit = false;

    Text() { raycastTarget = false; }
    void SetText(std::string s) { text = std::move(s); }
    const std::string& GetText() const { return text; }
    // Lines after wrapping at the rectangle's width (canvas units).
    int LineCount() const;
    float PreferredHeight() const;
    float PreferredWidth() const;
    // The font size drawn into a rectangle `width` pixels wide at `pixelScale`.
    int DrawnFontSize(float width, float pixelScale) const;
    void Populate(const UIDrawItem& base, float alpha, float pixelScale, std::vector<UIDrawItem>& out) const override;
};

}  // namespace engine

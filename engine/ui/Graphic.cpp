/*
 * Turns images and texts into draw items. Each Populate copies the base item, multiplies in the
 * group alpha and adds its own fields, appending one item, or none when nothing would show. Texts
 * measure at the nominal font size for layout, but at the pixel size for drawing.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Image::SetFillAmount(float v) { fillAmount = Mathf::Clamp01(v); }

void Image::SetNativeSize() {
    auto* rt = rectTransform();
    // One sprite pixel becomes one canvas unit.
    if (rt && sprite) rt->SetSizeWithCurrentAnchors({static_cast<float>(sprite->width), static_cast<float>(sprite->height)});
}

void Image::Populate(const UIDrawItem& base, float alpha, float, std::vector<UIDrawItem>& out) const {
    if (hideWithoutSprite && !sprite) return;
    UIDrawItem it = base;
    it.kind = UIDrawItem::Quad;
    it.color = color.WithAlpha(color.a * alpha);
    it.sprite = sprite;
    if (type == Type::Filled) {
        it.fillMethod = static_cast<int>(fillMethod);
        // Clamped again because fillAmount is public and can be set without SetFillAmount.
        it.fillAmount = Mathf::Clamp01(fillAmount);
        it.fillOrigin = fillOrigin;
        if (it.fillAmount <= 0) return;  // nothing visible
    }
    if (preserveAspect && sprite && sprite->width > 0 && sprite->height > 0 && it.w > 0 && it.h > 0) {
        float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
        // Shrinks the longer side and keeps the pivot point in place. A square sprite in a 200x100
        // rectangle becomes 100 wide, and with a centred pivot x moves by 100 * 0.5 = 50.
        if (it.w / it.h > aspect) {
            float nw = it.h * aspect;
            it.x += (it.w - nw) * it.pivotX;
            it.w = nw;
        } else {
            float nh = it.w / aspect;
            it.y += (it.h - nh) * it.pivotY;
            it.h = nh;
        }
    }
    if (it.color.a <= 0) return;
    out.push_back(std::move(it));
}

int Text::LineCount() const {
    auto* rt = rectTransform();
    float width = rt ? rt->rect().width : 0.0f;
    return TextMeasurer::Measure(text, fontSize, width).lines;
}

float Text::PreferredHeight() const {
    auto* rt = rectTransform();
    float width = rt ? rt->rect().width : 0.0f;
    return TextMeasurer::Measure(text, fontSize, width).height;
}

float Text::PreferredWidth() const { return TextMeasurer::Measure(text, fontSize, 0).width; }

int Text::DrawnFontSize(float width, float pixelScale) const {
    int size = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelScale)));
    if (!shrinkToFit || width <= 0 || text.empty()) return size;
    float w = TextMeasurer::Measure(text, size, 0).width;
    if (w <= width) return size;
    // Scales in proportion first: size 40 measuring 500 pixels in a width of 400 gives 32. The
    // loop then steps down if the measured width did not shrink in proportion.
    size = std::max(1, static_cast<int>(std::floor(static_cast<float>(size) * width / w)));
    while (size > 1 && TextMeasurer::Measure(text, size, 0).width > width) --size;
    return size;
}

void Text::Populate(const UIDrawItem& base, float alpha, float pixelScale, std::vector<UIDrawItem>& out) const {
    if (text.empty()) return;
    UIDrawItem it = base;
    it.kind = UIDrawItem::Text;
    it.color = color.WithAlpha(color.a * alpha);
    if (it.color.a <= 0) return;
    it.text = text;
    it.fontSize = DrawnFontSize(it.w, pixelScale);
    it.alignment = static_cast<int>(alignment);
    out.push_back(std::move(it));
}

}  // namespace engine

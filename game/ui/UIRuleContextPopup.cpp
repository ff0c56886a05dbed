#include "game/ui/UIRuleContextPopup.h"

#include "engine/core/Log.h"

namespace golf {

void UIRuleContextPopup::ShowRule(const std::string& rule, std::function<void()> start) {
    onStart = std::move(start);
    started_ = false;
    SetMessage(rule);
    Show(true, "");
}

void UIRuleContextPopup::SetMessage(const std::string& message) {
    UIPopup::SetMessage(message);
    if (!rectTr_) rectTr_ = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
    engine::Text* text = messageText.Get();
    engine::RectTransform* rt = rectTr_.Get();
    if (!text || !rt) return;
    if (sceneFontSize_ < 0) {
        sceneFontSize_ = text->fontSize;
        sceneHeight_ = rt->sizeDelta.y;
    }
    // The line count at the scene's size decides; the layout is computed from the rectangles as
    // they stand, so the count is known at once.
    text->fontSize = sceneFontSize_;
    rt->sizeDelta.y = sceneHeight_;
    const int lines = text->LineCount();
    if (lines < kManyLines) return;
    text->fontSize = kLongFontSize;
    rt->sizeDelta.y = sceneHeight_ + kExtraLineHeight * static_cast<float>(lines - kManyLines);
}

void UIRuleContextPopup::OnStartButtonClick() {
    if (started_ || !IsDisplayed()) return;
    started_ = true;
    if (onStart) onStart();
    else engine::Log::Warning("[UIRuleContextPopup] no round to start");
    Hide(true);
}

}  // namespace golf

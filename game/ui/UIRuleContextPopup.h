#pragma once
// The rule text of a challenge map, shown before its first game; its start button sets the round
// ready. A long text (three lines or more) is set smaller and the popup grows for each line
// beyond three.
#include <functional>
#include <string>

#include "game/ui/UIPopup.h"

namespace golf {

class UIRuleContextPopup : public UIPopup {
public:
    static constexpr int kManyLines = 3;           // from this line count on the long layout applies
    static constexpr int kLongFontSize = 73;
    static constexpr float kExtraLineHeight = 100;  // layout units per line beyond kManyLines

    std::function<void()> onStart;  // the round's SetGameReady

    // Shows `rule` with the animation; `start` runs once, at the first press of the start button.
    void ShowRule(const std::string& rule, std::function<void()> start);
    void SetMessage(const std::string& message) override;
    void OnStartButtonClick();

private:
    // The scene's own layout, taken at the first message: a short text after a long one gets it back.
    int sceneFontSize_ = -1;
    float sceneHeight_ = -1;
    bool started_ = false;
};

}  // namespace golf

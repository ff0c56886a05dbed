#pragma once
// The in-match emoticon panel (UI id "emoticon"): an open button, the list of choices (pictures or
// short texts) and two bubbles, 0 the own player's and 1 the opponent's. A bubble grows in,
// stays, and shrinks away; a new emoticon replaces the showing one at once. The panel hides
// itself in single play and the tutorial.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/ui/UIBase.h"

namespace golf {

// One choice of the list.
class UIEmoticonFrame : public UIBase {
public:
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;  // optional: a text choice
    int index = 0;
    std::string strContext;  // empty: a picture choice
    std::function<void(int)> onClicked;

    void Setup(int emoticonIndex, std::function<void(int)> clickResult);
    void OnClicked() {
        if (onClicked) onClicked(index);
    }
    const std::string& Context() const { return strContext; }
    std::shared_ptr<engine::Sprite> ImojiSprite() const { return image ? image->sprite : nullptr; }
};

class UIEmoticon : public UIBase {
public:
    static constexpr const char* kId = "emoticon";
    struct EmojiInfo {
        engine::Ref<engine::RectTransform> imageEmojiBgRectTr;
        engine::Ref<engine::Image> imageEmoji;
        engine::Ref<engine::RectTransform> textEmojiBgRectTr;
        engine::Ref<engine::Text> textEmoji;
        bool isDisplayed = false;
    };
    struct Links {
        std::function<bool()> isMatch;                   // false in single play and the tutorial
        std::function<void(int index)> send;             // this player's emoticon to both machines
        std::function<void(bool enabled)> setControl;    // the shot control while the list is open
    };
    Links links;

    engine::Ref<engine::RectTransform> showButtonRectTr, listScreenRectTr;
    float emoticonDuration = 2.0f;  // seconds a bubble stays at full size
    float showSpeed = 0.5f;         // seconds of its grow and of its shrink
    std::array<EmojiInfo, 2> listEmojiInfo;
    std::vector<engine::Ref<UIEmoticonFrame>> listEmoticons;

    // A bubble's scale `elapsed` seconds after it was shown (0 once it is gone).
    static float BubbleScale(float elapsed, float showSpeed, float hold);

    void Initialize() override;
    void ShowList();
    void HideList();
    void OnEmoticonClick(int index);
    void ShowEmoticon(int index, int playerIndex);
    int Count() const { return static_cast<int>(listEmoticons.size()); }
    bool Showing(int playerIndex) const { return listEmojiInfo[static_cast<size_t>(playerIndex & 1)].isDisplayed; }

private:
    engine::Routine UpdateImoji(int playerIndex, engine::RectTransform* bubble, float targetX);
    std::array<engine::RoutineHandle, 2> routines_;
};

}  // namespace golf

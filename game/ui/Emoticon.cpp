/*
 * Lets a player pick an emoticon from a list and plays it as a bubble on one of two sides. A click
 * goes from a list entry to OnEmoticonClick, which closes the list and hands the index to
 * links.send; the bubble itself starts in ShowEmoticon, called with that index and a player slot.
 * Each slot has one routine and one isDisplayed flag, so a new emoticon has to stop the old
 * routine before it starts its own.
 */
#include "game/ui/Emoticon.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace golf {

namespace {
void Scale(engine::RectTransform* rt, float x, float y) {
    if (rt) rt->GetTransform()->SetLocalScale(engine::Vector3{x, y, 1});
}
}  // namespace

// The label text is copied here, so a later change of the label does not reach Context(). A null
// handler keeps the one already set.
void UIEmoticonFrame::Setup(int emoticonIndex, std::function<void(int)> clickResult) {
    index = emoticonIndex;
    if (text) strContext = text->text;
    if (clickResult) onClicked = std::move(clickResult);
}

// With speed 0.5 and hold 2, the scale is 0.5 at 0.25 s, 1 from 0.5 s up to 2.5 s, 0.5 again at
// 2.75 s and 0 from 3 s on. A speed of 0 or less skips both ramps, which also avoids dividing by
// it.
float UIEmoticon::BubbleScale(float elapsed, float speed, float hold) {
    if (elapsed < 0) return 0;
    if (speed <= 0) return elapsed < hold ? 1.0f : 0.0f;
    if (elapsed < speed) return elapsed / speed;
    if (elapsed < speed + hold) return 1;
    const float shrink = elapsed - speed - hold;
    return shrink < speed ? 1 - shrink / speed : 0;
}

void UIEmoticon::Initialize() {
    UIBase::Initialize();
    if (links.isMatch && !links.isMatch()) {
        GetGameObject()->SetActive(false);  // single play and the tutorial have no one to greet
        return;
    }
    if (listScreenRectTr) listScreenRectTr->GetGameObject()->SetActive(false);
    for (size_t i = 0; i < listEmoticons.size(); ++i)
        if (auto& f = listEmoticons[i]) f->Setup(static_cast<int>(i), [this](int index) { OnEmoticonClick(index); });
    for (auto& b : listEmojiInfo) {
        Scale(b.imageEmojiBgRectTr.Get(), 0, 0);
        Scale(b.textEmojiBgRectTr.Get(), 0, 0);
    }
}

void UIEmoticon::ShowList() {
    if (showButtonRectTr) engine::tween::DOScale(showButtonRectTr->GetTransform(), 0.0f, 0.1f);
    if (listScreenRectTr) listScreenRectTr->GetGameObject()->SetActive(true);
    if (links.setControl) links.setControl(false);
}

void UIEmoticon::HideList() {
    if (showButtonRectTr) engine::tween::DOScale(showButtonRectTr->GetTransform(), 1.0f, 0.1f);
    if (listScreenRectTr) listScreenRectTr->GetGameObject()->SetActive(false);
    if (links.setControl) links.setControl(true);
}

void UIEmoticon::OnEmoticonClick(int index) {
    // Closing first gives the shot control back even when no send link is set.
    HideList();
    if (links.send) links.send(index);
    else engine::Log::Warning("[UIEmoticon] no way to send an emoticon");
}

void UIEmoticon::ShowEmoticon(int index, int playerIndex) {
    if (index < 0 || index >= Count() || !listEmoticons[static_cast<size_t>(index)]) {
        engine::Log::Warning("[UIEmoticon] no emoticon " + std::to_string(index));
        return;
    }
    // The low bit picks the slot, so an index outside 0 and 1 still stays inside the two-element
    // arrays.
    const size_t slot = static_cast<size_t>(playerIndex & 1);
    EmojiInfo& b = listEmojiInfo[slot];
    if (b.isDisplayed) {
        // Left running, the old routine would go on scaling its bubble and clear isDisplayed in
        // the middle of the new one. Both backgrounds are zeroed because the old choice may have
        // been a picture and the new one a text, or the reverse.
        StopRoutine(routines_[slot]);
        b.isDisplayed = false;
        Scale(b.imageEmojiBgRectTr.Get(), 0, 0);
        Scale(b.textEmojiBgRectTr.Get(), 0, 0);
    }
    b.isDisplayed = true;
    const UIEmoticonFrame& choice = *listEmoticons[static_cast<size_t>(index)];
    engine::RectTransform* bubble = nullptr;
    if (choice.Context().empty()) {
        if (b.imageEmoji) b.imageEmoji->sprite = choice.ImojiSprite();
        bubble = b.imageEmojiBgRectTr.Get();
    } else {
        if (b.textEmoji) b.textEmoji->text = choice.Context();
        bubble = b.textEmojiBgRectTr.Get();
    }
    // The opponent's bubble is the own one mirrored.
    routines_[slot] = StartRoutine(UpdateImoji(static_cast<int>(slot), bubble, slot == 0 ? 1.0f : -1.0f));
}

engine::Routine UIEmoticon::UpdateImoji(int playerIndex, engine::RectTransform* bubble, float targetX) {
    float elapsed = 0;
    while (elapsed < showSpeed) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
        const float t = std::min(1.0f, showSpeed > 0 ? elapsed / showSpeed : 1.0f);
        Scale(bubble, targetX * t, t);
    }
    // Sets the exact full size, and is the step that shows the bubble at all when showSpeed is 0
    // and the loop above never runs.
    Scale(bubble, targetX, 1);
    co_await engine::WaitForSeconds(emoticonDuration);
    elapsed = 0;
    while (elapsed < showSpeed) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
        const float t = std::min(1.0f, showSpeed > 0 ? elapsed / showSpeed : 1.0f);
        Scale(bubble, targetX * (1 - t), 1 - t);
    }
    Scale(bubble, 0, 0);
    // Cleared last, so Showing() stays true through the shrink as well.
    listEmojiInfo[static_cast<size_t>(playerIndex)].isDisplayed = false;
}

}  // namespace golf

/*
 * Caches a screen's layout rectangle, re-runs the enable handlers of its components on a refresh,
 * and switches the loading overlay through its object's activation.
 */
#include "game/ui/UIBase.h"

#include "engine/core/GameObject.h"

namespace golf {

void UIBase::Initialize() {
    rectTr_ = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
    isDisplayed_ = false;
}

void UIBase::Setup() {
    // Handlers may activate or add objects; walk a snapshot.
    auto comps = GetGameObject()->GetComponentsInChildren<engine::Component>(false);
    std::vector<engine::Ref<engine::Component>> refs(comps.begin(), comps.end());
    for (auto& r : refs)
        if (r && r.Get() != static_cast<engine::Component*>(GetGameObject()->GetTransform()) && r->Enabled()) r->OnEnable();
}

void UILoading::Show() { GetGameObject()->SetActive(true); }

void UILoading::Hide(std::function<void()> resultCallback) {
    GetGameObject()->SetActive(false);
    // The overlay is already inactive when the callback runs; an empty callback is skipped.
    if (resultCallback) resultCallback();
}

}  // namespace golf

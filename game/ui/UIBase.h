#pragma once
// Base of every screen: an id within its screen group, its layout rectangle and whether the UI
// service shows it.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace golf {

class UIBase : public engine::Component {
public:
    std::string id;

    engine::RectTransform* RectTr() const { return rectTr_.Get(); }
    bool IsDisplayed() const { return isDisplayed_; }
    void SetIsDisplayed(bool v) { isDisplayed_ = v; }

    // Called once by the screen group before the first frame.
    virtual void Initialize();
    // Refresh: runs the enable-time handler of every component of the screen and its active
    // descendants, without changing any activation.
    virtual void Setup();

protected:
    engine::Ref<engine::RectTransform> rectTr_;
    bool isDisplayed_ = false;
};

// The loading overlay (screen id "loading").
class UILoading : public UIBase {
public:
    void Show();
    void Hide(std::function<void()> resultCallback = nullptr);
};

}  // namespace golf

#pragma once
// The first scene's logo (fades in, holds, fades out while "MainScene" loads behind it), the main
// scene's start-up progress bar, and the waiting spinner.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "game/core/Singleton.h"

namespace golf {

class IntroScreen : public engine::Component {
public:
    static constexpr const char* kNextScene = "MainScene";

    engine::Ref<engine::RectTransform> logoRectTr;
    engine::Ref<engine::Image> imageLogo;
    engine::Ref<engine::Image> imageLogoBackground;
    float duration = 0.1f;
    std::shared_ptr<engine::AsyncOperation> asyncOper;
    bool isReadyEnterScene = false;
    float startAlpha = 0;
    float targetAlpha = 1;
    float elapsedTime = 0;
    bool isFadeIn = true;
    bool isFadeOut = false;

    void Start() override;
    void Update() override;

private:
    float Step();
    engine::Routine WaitForFadeOut();
};

class LogoScreen : public SingletonComponent<LogoScreen> {
public:
    engine::Ref<engine::Image> progressBar;
    void SetProgress(float progress);
};

class LoadingCircle : public engine::CloneableComponent<LoadingCircle> {
public:
    engine::Ref<engine::RectTransform> rectComponent;
    float rotateSpeed = 200;
    void Update() override;
    void RemapRefs(const engine::CloneMap& map) override { map.Remap(rectComponent); }
};

}  // namespace golf

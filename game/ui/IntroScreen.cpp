/*
 * Fades the logo in, waits a second, fades it out together with its background, and only then lets
 * the scene that Start began to load become active. Update drives both fades with Step through
 * shared start, target, duration and elapsed values, which WaitForFadeOut rewrites between the
 * two.
 */
#include "game/ui/IntroScreen.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace golf {

void IntroScreen::Start() {
    asyncOper = engine::SceneManager::LoadSceneAsync(kNextScene);
    if (asyncOper) asyncOper->allowSceneActivation = false;
    else engine::Log::Error("[IntroScreen] the scene '" + std::string(kNextScene) + "' cannot be loaded");
}

float IntroScreen::Step() {
    elapsedTime += engine::Time::DeltaTime();
    // A duration of zero or less gives t = 1, so the fade ends on its first step instead of
    // dividing by zero.
    const float t = duration > 0 ? elapsedTime / duration : 1.0f;
    // At the end of the fade the target itself, so the exact comparison below always ends it.
    return t >= 1.0f ? targetAlpha : engine::Mathf::Lerp(startAlpha, targetAlpha, t);
}

void IntroScreen::Update() {
    // Checked before the fades run: the frame that ends the fade-out sets the flag, and a later
    // Update activates the scene.
    if (asyncOper && asyncOper->progress >= 0.9f && isReadyEnterScene) asyncOper->allowSceneActivation = true;
    if (isFadeIn) {
        const float alpha = Step();
        if (imageLogo) imageLogo->color.a = alpha;
        if (alpha == targetAlpha) {
            isFadeIn = false;
            StartRoutine(WaitForFadeOut());
        }
    } else if (isFadeOut) {
        const float alpha = Step();
        if (imageLogo) imageLogo->color.a = alpha;
        if (imageLogoBackground) imageLogoBackground->color.a = alpha;
        if (alpha == targetAlpha) {
            isFadeOut = false;
            isReadyEnterScene = true;
        }
    }
}

engine::Routine IntroScreen::WaitForFadeOut() {
    co_await engine::WaitForSeconds(1.0f);
    elapsedTime = 0;
    duration = 0.35f;
    startAlpha = imageLogo ? imageLogo->color.a : 0.0f;
    targetAlpha = 0;
    isFadeOut = true;
}

void LogoScreen::SetProgress(float progress) {
    if (progressBar) progressBar->fillAmount = engine::Mathf::Clamp01(progress);
}

void LoadingCircle::Update() {
    if (rectComponent) rectComponent->GetTransform()->Rotate({0, 0, rotateSpeed * engine::Time::DeltaTime()});
}

}  // namespace golf

/*
 * Finds a scene's screens and popups by id, initializes them once, and keeps one main group in use
 * across scene loads. That group registers itself in a service registry slot in Awake, marks its
 * root objects as persistent in Start and gives the slot up in OnDestroy. Its logo fades out in a
 * routine that EndLogo can cut short; either way the first logo image is switched off at the end,
 * and LogoShown judges by that image alone.
 */
#include "game/ui/ScreenGroup.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace golf {

// The first screen with a matching id wins and empty slots are passed over; no match logs an error
// and returns null, so callers must check the result.
UIBase* ScreenGroup::GetUI(const std::string& id) const {
    for (auto& s : arrScreen)
        if (s && s->id == id) return s.Get();
    engine::Log::Error("[InterfaceManager] Find not '" + id + "' UI class");
    return nullptr;
}

UIPopup* ScreenGroup::GetPopup(const std::string& id) const {
    for (auto& p : arrPopup)
        if (p && p->id == id) return p.Get();
    engine::Log::Error("[InterfaceManager] Find not '" + id + "' Popup class");
    return nullptr;
}

void ScreenGroup::SetCanvasGroupAlpha(float alpha) {
    for (auto& g : canvasGroups)
        if (g) g->alpha = alpha;
}

void ScreenGroup::InitializeAll() {
    if (initialized_) return;
    // Set before the loop, so a call made from inside an Initialize returns at once. Screens and
    // popups alternate by index: three screens and one popup run as screen 0, popup 0, screen 1,
    // screen 2.
    initialized_ = true;
    const size_t n = std::max(arrScreen.size(), arrPopup.size());
    for (size_t i = 0; i < n; ++i) {
        if (i < arrScreen.size() && arrScreen[i]) arrScreen[i]->Initialize();
        if (i < arrPopup.size() && arrPopup[i]) arrPopup[i]->Initialize();
    }
}

void ScreenGroup::Start() { InitializeAll(); }

namespace {
struct MainGroupSlot {
    engine::Ref<MainScreenGroup> group;
};
engine::Ref<MainScreenGroup>& MainInstance() { return engine::ServiceRegistry::Current().Get<MainGroupSlot>().group; }
engine::GameObject* RootOf(engine::Component* c) {
    return c ? c->GetTransform()->Root()->GetGameObject() : nullptr;
}
}  // namespace

MainScreenGroup* MainScreenGroup::Instance() { return MainInstance().Get(); }

void MainScreenGroup::Awake() {
    if (MainInstance() && MainInstance().Get() != this) {
        // A reloaded main scene brings a second group: the first one, its camera and its 3D
        // canvas stay in use, so this copy removes itself and its own camera and canvas.
        if (guiCamera) engine::GameObject::Destroy(guiCamera->GetGameObject());
        if (canvas3D) engine::GameObject::Destroy(canvas3D->GetGameObject());
        engine::GameObject::Destroy(GetGameObject());
        return;
    }
    MainInstance() = engine::Ref<MainScreenGroup>(this);
}

void MainScreenGroup::OnDestroy() {
    // A duplicate group that Awake destroyed must not clear the slot, which still points at the
    // first group.
    if (MainInstance().Get() == this) MainInstance().Reset();
}

void MainScreenGroup::Start() {
    ScreenGroup::Start();
    engine::GameObject::DontDestroyOnLoad(RootOf(this));
    if (canvas3D) engine::GameObject::DontDestroyOnLoad(RootOf(canvas3D.Get()));
    if (guiCamera) engine::GameObject::DontDestroyOnLoad(RootOf(guiCamera.Get()));
}

void MainScreenGroup::SetActive(bool value) {
    GetGameObject()->SetActive(value);
    if (canvas3D) canvas3D->GetGameObject()->SetActive(value);
    if (guiCamera) guiCamera->GetGameObject()->SetActive(value);
}

void MainScreenGroup::OnFadeOutLogo() {
    if (!GetGameObject()->ActiveInHierarchy()) {
        engine::Log::Warning("[MainScreenGroup] the group is inactive; the logo is hidden without a fade");
        if (!listLogoImages.empty() && listLogoImages[0]) listLogoImages[0]->GetGameObject()->SetActive(false);
        return;
    }
    logoFade_ = StartRoutine(FadeOutLogo());
}

void MainScreenGroup::SetLogoAlpha(float alpha) {
    for (auto& img : listLogoImages)
        if (img) img->color.a = alpha;
    for (auto& text : listLogoText)
        if (text) text->color.a = alpha;
}

void MainScreenGroup::EndLogo() {
    if (!LogoShown()) return;
    // The fade is stopped first, or its next step would write its own alpha over the zero set
    // below.
    if (logoFade_) StopRoutine(logoFade_);
    SetLogoAlpha(0);
    // LogoShown has already proved that entry 0 exists.
    listLogoImages[0]->GetGameObject()->SetActive(false);
}

bool MainScreenGroup::LogoShown() const {
    return !listLogoImages.empty() && listLogoImages[0] && listLogoImages[0]->GetGameObject()->ActiveInHierarchy();
}

engine::Routine MainScreenGroup::FadeOutLogo() {
    // The first image gives the starting alpha for all logo images and texts; without it the start
    // is 0 and a single pass clears the rest. Starting from 0.8, a quarter of a second gives 0.6.
    float originAlpha = !listLogoImages.empty() && listLogoImages[0] ? listLogoImages[0]->color.a : 0.0f;
    const float targetAlpha = 0.0f, duration = 1.0f;
    float elapsed = 0.0f;
    const size_t loop = std::max(listLogoImages.size(), listLogoText.size());
    float alpha = originAlpha;
    do {
        elapsed += engine::Time::DeltaTime();
        alpha = engine::Mathf::Lerp(originAlpha, targetAlpha, elapsed / duration);
        // Lands on exactly 0, which the loop condition needs to end.
        if (elapsed >= duration) alpha = targetAlpha;
        for (size_t i = 0; i < loop; ++i) {
            if (i < listLogoImages.size() && listLogoImages[i]) listLogoImages[i]->color.a = alpha;
            if (i < listLogoText.size() && listLogoText[i]) listLogoText[i]->color.a = alpha;
        }
        co_await engine::NextFrame();
    } while (alpha > 0);
    if (!listLogoImages.empty() && listLogoImages[0]) listLogoImages[0]->GetGameObject()->SetActive(false);
}

}  // namespace golf

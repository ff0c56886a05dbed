/*
 * Builds a small UI scene for screen and popup tests and drives it frame by frame. A derived
 * fixture calls MakeGroup first, because AddScreen and AddPopup hang their objects under its
 * canvas and register them in its group. StartService comes last and runs one frame. Tests then
 * change state directly and use Frame or Frames to let engine time pass.
 */
#pragma once
// A screen group made in code, with the data folder in a fresh temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/StockPopups.h"

namespace uifix {

using namespace engine;
using namespace golf;

// Counts how often its object's enable handler runs (screens' refresh).
class EnableCounter : public Component {
public:
    int enables = 0;
    void OnEnable() override { ++enables; }
};
class OtherComponent : public Component {};

// The process id keeps parallel runs apart, and clearing the folder first removes what an aborted
// run with the same id may have left.
inline std::string FreshDataDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("golf-ui-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    DataFolder::SetPath(dir.string());
    return dir.string();
}

class GroupFixture : public ::testing::Test {
protected:
    // A derived SetUp has to call this before it builds anything, so that the data path and screen
    // size are in place.
    void SetUp() override {
        dataDir = FreshDataDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        UIScreen::SetSize(1080, 1920);
        Screen::SetDpi(440);
    }
    void TearDown() override { std::filesystem::remove_all(dataDir); }

    template <class T = UIBase>
    T* AddScreen(const std::string& id) {
        GameObject* go = GameObject::Create(id, canvas->GetTransform());
        EnsureRect(go)->StretchToParent();
        T* s = go->AddComponent<T>();
        s->id = id;
        go->AddComponent<EnableCounter>();
        // Switched off once its components are attached, so the screen starts hidden.
        go->SetActive(false);
        group->arrScreen.emplace_back(s);
        return s;
    }
    template <class T = UIPopup>
    T* AddPopup(const std::string& id, UIPopup::EAnimType anim = UIPopup::EAnimType::None) {
        GameObject* go = GameObject::Create(id, canvas->GetTransform());
        EnsureRect(go)->sizeDelta = {800, 500};
        T* p = go->AddComponent<T>();
        p->id = id;
        p->animType = anim;
        GameObject* msg = GameObject::Create("Message", go->GetTransform());
        EnsureRect(msg);
        // Gives the popup a message text of its own, as no prefab supplies one.
        p->messageText = Ref<Text>(msg->AddComponent<Text>());
        go->SetActive(false);
        group->arrPopup.emplace_back(p);
        return p;
    }
    // The service, created after the group so the group is set up before the first show.
    InterfaceManager* StartService(const std::string& defaultId = "home") {
        GameObject* go = GameObject::Create("InterfaceManager");
        im = go->AddComponent<InterfaceManager>();
        im->defaultShowID = defaultId;
        // The cast gives null for a plain ScreenGroup, so the service gets a main group only after
        // MakeGroup(true).
        im->mainScreenGroup = Ref<MainScreenGroup>(dynamic_cast<MainScreenGroup*>(group));
        Frame();
        return im;
    }
    void MakeGroup(bool main = false) {
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        group = main ? canvas->AddComponent<MainScreenGroup>() : canvas->AddComponent<ScreenGroup>();
    }
    void Frame(float dt = 1.0f / 60.0f) { engine.Step(dt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // An unreadable file yields a visible marker, so a comparison fails with a clear message.
    static std::string Json(const std::string& path) { return File::ReadAllText(path).value_or("<missing>"); }

    Engine engine;
    std::string dataDir;
    GameObject* canvas = nullptr;
    ScreenGroup* group = nullptr;
    InterfaceManager* im = nullptr;
};

}  // namespace uifix

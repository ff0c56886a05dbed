#pragma once
// The main scene as the client builds it, loaded in a test engine with its data folder in a
// temporary directory (removed with the fixture) and the start-up logo put away (no backend).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "content/scenes/UiScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "game/account/PlayerData.h"
#include "tests/common/ScratchDir.h"

namespace golf::test {

class MainSceneFixture : public ::testing::Test {
protected:
    // Loads the scene; `folder` names the test's temporary directory.
    void LoadMainScene(const std::string& folder) {
        scratch.emplace(folder);
        dir = scratch->Path();
        ASSERT_FALSE(dir.empty()) << "no temporary folder";
        engine::DataFolder::SetPath(dir.string());
        engine::Screen::Reset();
        engine::UIScreen::SetSize(1080, 1920);
        content::RegisterUiScenes();
        ASSERT_TRUE(engine::SceneManager::LoadScene("MainScene"));
        if (auto* logo = engine::GameObject::Find("LogoScreen")) logo->SetActive(false);
        engine.Step(1.0f / 60.0f);
        store = PlayerData::Existing();
        ASSERT_NE(store, nullptr);
    }
    std::optional<ScratchDir> scratch;  // outlives the engine
    engine::Engine engine;
    std::filesystem::path dir;
    PlayerData* store = nullptr;
};

}  // namespace golf::test

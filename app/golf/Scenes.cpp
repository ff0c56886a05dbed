#include "app/golf/Scenes.h"

#include "engine/core/Engine.h"
#include "game/core/GameSetting.h"

#if __has_include("content/scenes/UiScenes.h")
#include "content/scenes/UiScenes.h"
#define GOLF_HAVE_UI_SCENES 1
#endif
#if __has_include("content/courses/Courses.h")
#include "content/courses/Courses.h"
#define GOLF_HAVE_COURSES 1
#endif

namespace golf::app {

void RegisterGameScenes() {
    // the smallest scene: the settings singleton and nothing else
    engine::SceneManager::Register("Boot", [] { GameSetting::Instance(); });
#ifdef GOLF_HAVE_UI_SCENES
    golf::content::RegisterUiScenes();
#endif
#ifdef GOLF_HAVE_COURSES
    golf::content::RegisterCourseScenes();
#endif
}

std::string DefaultSceneName() {
    return engine::Engine::Current()->HasScene("Intro") ? "Intro" : "Boot";
}

}  // namespace golf::app

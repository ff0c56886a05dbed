/*
 * Registers the UI scenes, then the course scenes, and gives "Intro" as the name of the default
 * scene.
 */
#include "app/golf/Scenes.h"

#include "content/courses/Courses.h"
#include "content/scenes/UiScenes.h"
#include "engine/core/Engine.h"

namespace golf::app {

void RegisterGameScenes() {
    golf::content::RegisterUiScenes();
    golf::content::RegisterCourseScenes();
}

std::string DefaultSceneName() { return "Intro"; }

}  // namespace golf::app

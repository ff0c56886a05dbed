#pragma once
// Course scenes: one scene per course file in content/courses, built from its data.
#include <string>
#include <vector>

#include "content/courses/CourseData.h"

namespace engine {
class GameObject;
}

namespace golf {
class GolfBall;
}

namespace golf::content {

// Registers a scene for every course file (scene name = course name).
void RegisterCourseScenes();

// Builds a course's objects in the active scene: surfaces, volumes, tees (hidden by the tee
// manager until one is chosen), the scene's managers, and the inactive ball template named
// "GolfBall". Returns the ball template.
engine::GameObject* BuildCourse(const CourseData& course);

// The ground meshes a course is built with: its regions merged by layer (and colour).
std::vector<SurfaceData> SurfaceMeshes(const CourseData& course);

// Colours the 3D view gives the surface layers.
void SetSurfaceColors();

}  // namespace golf::content

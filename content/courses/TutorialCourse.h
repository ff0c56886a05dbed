#pragma once
// A course's tutorial part: the caddie's speech bubbles and the tutorial's balls, read from the
// "tutorial" object of the course file, and the tutorial's screen built over the round's (caddie,
// bubbles, hint popup, finger pictures and arrows, the touch area and the ball list), with the
// tutorial mode's template and the player store's tutorial box.
#include <optional>
#include <string>
#include <vector>

namespace golf::content {

struct TutorialCourseData {
    bool present = false;
    std::vector<std::string> bubbles;  // by index; at least seven
    std::vector<std::string> balls;    // the ball in use first, then the "FOCUS" ball
};

// The "tutorial" object of a course file's text; `present` false when there is none. A fault
// names where it is and nothing is returned.
std::optional<TutorialCourseData> ParseTutorialCourse(const std::string& jsonText, std::string& error);
// Builds the tutorial's screen and registers its mode in the active scene (after the round set-up).
void BuildTutorialCourse(const TutorialCourseData& data);
// Reads and builds the course's tutorial part when it has one; false (with a log line) on a fault.
bool SetupTutorialCourse(const std::string& courseName);

}  // namespace golf::content

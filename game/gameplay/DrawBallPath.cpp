/*
 * Plays back saved flight paths as lines that grow point by point, each path on the child line
 * with the same index. Start gathers the lines, Draw starts StartDraw as a routine that works
 * through the paths in order, and Reset hides the lines and empties pathList for new paths.
 */
#include "game/gameplay/DrawBallPath.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace golf {

void DrawBallPath::Start() {
    if (!lineRenderList.empty()) return;
    for (auto* line : GetGameObject()->GetComponentsInChildren<engine::LineRenderer>(true))
        lineRenderList.emplace_back(line);
}

void DrawBallPath::RemapRefs(const engine::CloneMap& map) {
    for (auto& r : lineRenderList) map.Remap(r);
}

void DrawBallPath::Draw(std::vector<bool> isFieldInList, std::function<void()> onResult) {
    StartRoutine(StartDraw(std::move(isFieldInList), std::move(onResult)));
}

engine::Routine DrawBallPath::StartDraw(std::vector<bool> isFieldInList, std::function<void()> onResult) {
    // copied, so that a path saved while drawing does not move the list under the loop
    const auto paths = pathList;
    for (size_t i = 0; i < paths.size(); ++i) {
        const auto& path = paths[i];
        // An empty path still uses up its index, so later paths keep their own line and flag.
        if (path.empty()) continue;
        if (i >= lineRenderList.size() || !lineRenderList[i]) {
            engine::Log::Warning("[DrawBallPath] no line for path " + std::to_string(i) + "; it is not drawn");
            continue;
        }
        engine::LineRenderer* line = lineRenderList[i].Get();
        line->GetGameObject()->SetActive(true);
        // a turn without a recorded flag counts as not on the fairway
        const bool fieldIn = i < isFieldInList.size() && isFieldInList[i];
        line->color = fieldIn ? engine::Color{0, 1, 0, 1} : engine::Color{1, 0, 0, 1};
        line->SetPositionCount(0);
        for (size_t j = 0; j < path.size(); ++j) {
            // The line may have been destroyed during the wait; drawing then ends without
            // onResult.
            if (!lineRenderList[i]) co_return;
            line->SetPositionCount(static_cast<int>(j + 1));
            line->SetPosition(static_cast<int>(j), path[j]);
            // One point per wait: at the default 0.03 a path of 100 points takes about 3 seconds.
            co_await engine::WaitForSeconds(drawInterval);
        }
    }
    co_await engine::WaitForSeconds(1.0f);
    if (onResult) onResult();
}

void DrawBallPath::Reset() {
    for (auto& r : lineRenderList)
        if (r) r->GetGameObject()->SetActive(false);
    pathList.clear();
}

}  // namespace golf

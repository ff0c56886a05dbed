#pragma once
// Keeps the flight paths of a round's shots and draws them at the round's end, one line per shot.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/render/Renderers.h"

namespace golf {

class DrawBallPath : public engine::CloneableComponent<DrawBallPath> {
public:
    std::vector<engine::Ref<engine::LineRenderer>> lineRenderList;
    float drawInterval = 0.03f;
    std::vector<std::vector<engine::Vector3>> pathList;

    void Start() override;
    void SavePathInfo(std::vector<engine::Vector3> newPathList) { pathList.push_back(std::move(newPathList)); }
    void Draw(std::vector<bool> isFieldInList, std::function<void()> onResult = nullptr);
    engine::Routine StartDraw(std::vector<bool> isFieldInList, std::function<void()> onResult);
    void Reset();
    void RemapRefs(const engine::CloneMap& map) override;
};

}  // namespace golf

#pragma once
// The HUD's wind indicator: an arrow and a power text for the current turn's wind, and the rule
// by which a new wind is drawn (x side -1/0/1, y power, z forward 1/0/-1; never (0, 0)).
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/ui/Graphic.h"
#include "game/core/MapRows.h"

namespace golf {

class UIWind : public engine::CloneableComponent<UIWind> {
public:
    enum class EDirectionType { None = -1, LeftUp = 0, Up = 1, RightUp = 2, Left = 3, Right = 4, LeftDown = 5, Down = 6, RightDown = 7 };

    engine::Ref<engine::GameObject> windArrow;
    engine::Ref<engine::Text> windText;
    int minPower = 5;
    int maxPower = 25;
    int powerUnit = 1;
    std::array<float, 8> arrowAngles{45, 0, -45, 90, -90, 125, 180, -125};
    UsableWindDirection usableDirection;
    float prevWindDirX = -1;

    static EDirectionType GetType(const engine::Vector3& direction);
    // "<power> %" with the power rounded to a whole number (halves away from zero).
    static std::string PowerText(float power);
    // The allowed directions in the fallback order LeftUp, LeftDown, Left, Up, Down, RightUp,
    // Right, RightDown; all of them when the settings allow none.
    std::vector<engine::Vector3> UsableDirections() const;

    // Takes the map's range and directions (unless a test play) and applies the power unit once.
    void Prepare(bool isTestPlay);
    engine::Vector3 CreateWindDirection();
    void SetUIWind(const engine::Vector3& direction);
    void SetActiveArrow(bool bActive);
    bool IsUsable(const engine::Vector3& direction) const;
    void GetUsableDirection(engine::Vector3& direction);
    // The angle the arrow shows now (degrees about the screen axis).
    float ShownArrowAngle() const { return shownAngle_; }

    void Start() override;

private:
    bool prepared_ = false;
    float shownAngle_ = 0;
};

}  // namespace golf

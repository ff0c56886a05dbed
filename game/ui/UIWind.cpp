/*
 * Draws a random wind and shows it as an arrow angle and a percentage. The map's limits are taken
 * once, before the first draw; a draw then tries random directions and falls back to the list of
 * allowed ones. A wind is a vector whose x and z name one of eight directions and whose y is the
 * power. The x of the last draw is kept so that the next random tries differ from it.
 */
#include "game/ui/UIWind.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/core/GameSetting.h"

namespace golf {

using engine::Vector3;
using EDirectionType = UIWind::EDirectionType;

UIWind::EDirectionType UIWind::GetType(const Vector3& d) {
    // Compares exactly, with 9 standing for any other value. Thus (1, 0) in x and z gives Right,
    // while (0.5, 0) and (0, 0) give None; y is not looked at.
    const int x = d.x == -1.0f ? -1 : d.x == 0.0f ? 0 : d.x == 1.0f ? 1 : 9;
    const int z = d.z == -1.0f ? -1 : d.z == 0.0f ? 0 : d.z == 1.0f ? 1 : 9;
    if (z == 1 && x == -1) return EDirectionType::LeftUp;
    if (z == 1 && x == 0) return EDirectionType::Up;
    if (z == 1 && x == 1) return EDirectionType::RightUp;
    if (z == 0 && x == -1) return EDirectionType::Left;
    if (z == 0 && x == 1) return EDirectionType::Right;
    if (z == -1 && x == -1) return EDirectionType::LeftDown;
    if (z == -1 && x == 0) return EDirectionType::Down;
    if (z == -1 && x == 1) return EDirectionType::RightDown;
    return EDirectionType::None;
}

std::string UIWind::PowerText(float power) {
    // For example, 12.5 becomes "13 %".
    return std::to_string(static_cast<long>(std::round(power))) + " %";
}

namespace {
bool Allowed(const UsableWindDirection& u, EDirectionType t) {
    switch (t) {
        case EDirectionType::LeftUp: return u.LeftUp;
        case EDirectionType::Up: return u.Up;
        case EDirectionType::RightUp: return u.RightUp;
        case EDirectionType::Left: return u.Left;
        case EDirectionType::Right: return u.Right;
        case EDirectionType::LeftDown: return u.LeftDown;
        case EDirectionType::Down: return u.Down;
        case EDirectionType::RightDown: return u.RightDown;
        default: return false;
    }
}
const Vector3 kFallbackOrder[] = {{-1, 0, 1}, {-1, 0, -1}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 1}, {1, 0, 0}, {1, 0, -1}};
}  // namespace

std::vector<Vector3> UIWind::UsableDirections() const {
    std::vector<Vector3> out;
    for (const Vector3& d : kFallbackOrder)
        if (Allowed(usableDirection, GetType(d))) out.push_back(d);
    // Keeps the list non-empty, which GetUsableDirection needs for its random index.
    if (out.empty()) {
        engine::Log::Warning("[UIWind] the map allows no wind direction; any direction is drawn");
        out.assign(std::begin(kFallbackOrder), std::end(kFallbackOrder));
    }
    return out;
}

void UIWind::Start() {
    if (!windArrow)
        if (engine::GameObject* a = engine::GameObject::FindWithTag("WindArrow")) windArrow = engine::Ref<engine::GameObject>(a);
}

void UIWind::Prepare(bool isTestPlay) {
    if (prepared_) return;
    // A second pass would divide the range by the power unit again, so the flag lets only the
    // first call through.
    prepared_ = true;
    if (GameSetting* gs = GameSetting::Existing(); gs && !isTestPlay) {
        usableDirection = gs->GetUsableWindDirection();
        minPower = gs->MinWindPower();
        maxPower = gs->MaxWindPower();
    }
    if (powerUnit <= 0) {
        engine::Log::Warning("[UIWind] a power unit of " + std::to_string(powerUnit) + " is taken as 1");
        powerUnit = 1;
    }
    minPower = minPower / powerUnit;
    // The draw excludes its upper bound, so one unit is added first. A range of 5 to 25 with unit
    // 1 becomes 5 and 26, and with unit 5 it becomes 1 and 6, which draws 1 to 5.
    maxPower = (maxPower + powerUnit) / powerUnit;
}

bool UIWind::IsUsable(const Vector3& d) const {
    // Refuses the x of the previous draw. As prevWindDirX starts at -1, the random tries of a
    // first draw do not settle on a left direction.
    if (d.x == prevWindDirX) return false;
    const EDirectionType t = GetType(d);
    return t != EDirectionType::None && Allowed(usableDirection, t);
}

void UIWind::GetUsableDirection(Vector3& d) {
    std::vector<Vector3> list = UsableDirections();
    const Vector3& pick = list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    d.x = pick.x;
    d.z = pick.z;
}

Vector3 UIWind::CreateWindDirection() {
    Prepare(false);
    const int power = engine::Random::Range(minPower, maxPower);
    Vector3 d{0, static_cast<float>(power), 0};
    for (int tries = 1;; ++tries) {
        // After ten failed tries the allowed list decides. It does not look at the previous x, so
        // a map with a single allowed direction still gets its wind.
        if (tries > 10) {
            GetUsableDirection(d);
            break;
        }
        d.x = static_cast<float>(engine::Random::Range(-1, 2));
        d.z = static_cast<float>(engine::Random::Range(-1, 2));
        if (IsUsable(d)) break;
    }
    prevWindDirX = d.x;
    return d;
}

void UIWind::SetUIWind(const Vector3& direction) {
    if (!direction.IsFinite()) {
        engine::Log::Warning("[UIWind] a non-finite wind was not shown");
        return;
    }
    engine::GameObject* textObject = windText ? windText->GetGameObject() : nullptr;
    // Zero power means no wind: arrow and text both go, and the last angle is kept.
    if (direction.y == 0) {
        if (windArrow) windArrow->SetActive(false);
        if (textObject) textObject->SetActive(false);
        return;
    }
    if (windArrow && !windArrow->ActiveSelf()) {
        windArrow->SetActive(true);
        if (textObject) textObject->SetActive(true);
    }
    const EDirectionType t = GetType(direction);
    // None is -1 and must not reach the array index below; the last text and angle stay.
    if (t == EDirectionType::None) return;
    if (windText) windText->SetText(PowerText(direction.y));
    shownAngle_ = arrowAngles[static_cast<size_t>(t)];
    if (windArrow) windArrow->GetTransform()->SetLocalEulerAngles(Vector3{30, 0, shownAngle_});
}

void UIWind::SetActiveArrow(bool bActive) {
    if (windArrow) windArrow->SetActive(bActive);
}

}  // namespace golf

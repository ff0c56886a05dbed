#pragma once
// The text forms of the round resync dictionary: its 18 keys in order, floats in their shortest
// decimal form (a whole number without a point), vectors as "(x.x, y.y, z.z)", and the readers.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace golf::sync {

inline constexpr std::array<const char*, 18> kKeys = {
    "GameState",  "Timer",      "RoundCount",       "GolferID",          "CameraState",        "CameraEulerY",
    "CameraPosition", "BallIndex", "BallItemID",    "YourBallItemID",    "BallState",          "BallPosition",
    "BallVelocity", "BallFrictionFactor", "MyBallCountStatus", "YourBallCountStatus", "MyDistanceRecord",
    "YourDistanceRecord"};

// The dictionary in key order (its JSON lists keys in this order).
struct Dictionary {
    std::vector<std::pair<std::string, std::string>> entries;
    static Dictionary Fresh();
    // Sets the key, adding it when absent.
    void Set(const std::string& key, const std::string& value);
    const std::string* Find(const std::string& key) const;
    std::string ToJson() const;
    static std::optional<Dictionary> FromJson(const std::string& text);
    // The other player's dictionary as read back from the backend: only the 18 keys, in their
    // order. A key outside them is ignored; a value longer than kMaxPeerValueBytes or holding a
    // control character is left out (the applying machine keeps its own); each with a log line.
    static Dictionary FromPeer(const std::map<std::string, std::string>& data);
};

inline constexpr size_t kMaxPeerValueBytes = 256;

std::string FloatText(float v);
std::string VectorText(const engine::Vector3& v);
std::optional<float> ParseFloat(const std::string& text);
std::optional<int> ParseInt(const std::string& text);
// "(x, y, z)" or "x,y,z"; fewer than three numbers, or one that does not read, is nothing.
std::optional<engine::Vector3> StringToVector3(const std::string& text);
// "True-False-" -> {true, false}; nothing when a part is neither word.
std::optional<std::vector<bool>> ParseBallCountStatus(const std::string& text);

}  // namespace golf::sync

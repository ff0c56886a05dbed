#pragma once
// What the phone would tell about itself: the package's version code and a stable device id.
#include <string>

namespace engine {

class Device {
public:
    // The version code of this build; a setting (default 1), overridable with --version-code.
    static int VersionCode();
    static void SetVersionCode(int code);
    // A stable id for this installation, made once and kept in the data folder ("/device.id").
    static std::string DeviceId();
    // Forgets the cached id (tests switch data folders).
    static void Reset();
};

}  // namespace engine

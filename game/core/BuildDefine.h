#pragma once
// Switches and texts fixed when the game is built.
#include <optional>
#include <string>

namespace golf {

struct BuildDefine {
    static constexpr bool DebugBuild = false;
    static constexpr bool logEnabled = DebugBuild;
    static constexpr bool TestServer = DebugBuild;
    static constexpr bool AdsEnableTestMode = DebugBuild;
    static constexpr bool OfferwallDebug = DebugBuild;
    static constexpr bool IOSPushNotifications = DebugBuild;
    static constexpr bool BeforeBuyCheckVirtualCurrency = true;
};

struct ContextDefine {
    static inline const std::string ACCOUNT_NOT_FOUND = "Your account not found";
    static inline const std::string ACCOUNT_DELETE = "Your account has been deleted";
    static inline const std::string ACCOUNT_ALREADY = "You already have an account";
    static inline const std::string DISCONNECT_YOUR_PLAYER = "Your opponent has disconnected";
    static inline const std::string RECONNECT_FAILED = "Your Network reconnect Failed";
};

// The package's version code, as the phone reports it (here a setting of the platform layer).
struct AndroidVersion {
    static int GetVersionCode();
};

struct IOSVersion {
    static std::optional<std::string> GetBuildNumber() { return std::nullopt; }
};

// The app version of this build ("1.0.0").
std::string ApplicationVersion();

}  // namespace golf

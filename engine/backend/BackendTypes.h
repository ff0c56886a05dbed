// Records of the game backend's requests and replies, as the client library hands them over.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine::backend {

// A failed call: the backend's error code and report with the HTTP status, or a transport
// failure (code 0, status 0) such as a time-out.
struct BackendError {
    int code = 0;             // 1001 account not found, 1012 linked account claimed, 1059 funds, ...
    std::string name;         // "AccountNotFound", "Timeout", "ConnectionFailed", "InvalidReply", ...
    std::string message;
    int httpStatus = 0;
    // "name: message" — the text game code logs as the backend's error report.
    std::string Report() const { return name + ": " + message; }
};

enum class ErrorCodes : int {
    AccountNotFound = 1001,
    LinkedAccountAlreadyClaimed = 1012,
    InsufficientFunds = 1059,
    ItemNotFound = 1104,
    NotEnoughUses = 1111,
    SharedGroupIdInUse = 1088,
    SharedGroupNotFound = 1106,
    AccountDeleted = 1322,
};

struct LoginResult {
    std::string BackendId;
    std::string SessionTicket;
    bool NewlyCreated = false;
    // Present when the login asked for title data.
    std::optional<std::map<std::string, std::string>> TitleData;
};

struct AccountInfo {
    std::string BackendId;
    std::string TitleDisplayName;
    std::string AvatarUrl;
    std::string Created;
};

struct UserDataRecord {
    std::string Value;
    std::string LastUpdated;
    std::string Permission;  // "Public" or "Private"
};

struct UserDataResult {
    std::map<std::string, UserDataRecord> Data;
};

struct CatalogBundle {
    std::vector<std::string> BundledItems;
    std::map<std::string, int64_t> BundledVirtualCurrencies;
    std::vector<std::string> BundledResultTables;
};

struct CatalogItem {
    std::string ItemId;
    std::string ItemClass;
    std::string CatalogVersion;
    std::string DisplayName;
    std::string CustomData;  // JSON text of an object of text values
    std::map<std::string, int64_t> VirtualCurrencyPrices;
    std::optional<CatalogBundle> Bundle;
};

struct ItemInstance {
    std::string ItemId;
    std::string ItemInstanceId;
    std::string ItemClass;
    std::string DisplayName;
    std::string CatalogVersion;
    std::optional<int64_t> RemainingUses;
    std::optional<int64_t> UsesIncrementedBy;
    std::map<std::string, std::string> CustomData;
    std::vector<std::string> BundleContents;
};

struct InventoryResult {
    std::vector<ItemInstance> Inventory;
    std::map<std::string, int64_t> VirtualCurrency;
};

struct ConsumeItemResult {
    std::string ItemInstanceId;
    int64_t RemainingUses = 0;
};

struct ScriptError {
    std::string Error;
    std::string Message;
    std::string StackTrace;
};

struct ExecuteScriptResult {
    std::string FunctionName;
    nlohmann::json FunctionResult;     // the script's reply object
    std::optional<ScriptError> Error;  // set when the script itself failed

    // A member of the reply that holds JSON, whether sent as JSON text ("userData",
    // "rewardbox", "data", ...) or as an object; null when absent or not JSON.
    nlohmann::json Json(const std::string& key) const;
    // A text member ("result", "action", "state"), "" when absent.
    std::string Text(const std::string& key) const;
    // A number member, also when sent as numeric text ("count", "coin"); `def` otherwise.
    int64_t Int(const std::string& key, int64_t def = 0) const;
    bool Has(const std::string& key) const;
};

struct StatisticUpdate {
    std::string StatisticName;
    int64_t Value = 0;
};

struct PlayerProfile {
    std::string BackendId;
    std::string DisplayName;
    std::string AvatarUrl;
};

struct LeaderboardEntry {
    std::string BackendId;
    std::string DisplayName;
    int64_t Position = 0;  // 0-based
    int64_t StatValue = 0;
    std::optional<PlayerProfile> Profile;
};

struct SharedGroupRecord {
    std::string Value;
    std::string LastUpdated;
};

struct SharedGroupDataResult {
    std::map<std::string, SharedGroupRecord> Data;
    std::vector<std::string> Members;  // filled when asked for
};

struct FriendInfo {
    std::string FriendBackendId;
    std::string TitleDisplayName;
    std::string AvatarUrl;
};

struct SignInResult {
    std::string UserId;
    std::string Name;
    std::string Token;  // the access token (social network) or server auth code (game platform)
};

}  // namespace engine::backend

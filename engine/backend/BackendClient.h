// Client library of the game backend: one typed asynchronous operation per backend call.
// Requests run on worker threads inside the engine; every reply and error is delivered on the
// main thread through the queue of the engine that made the call, so game code never sees
// another thread. Each call has a time-out (the client's default unless given); a call with a
// request id that fails in transport is resent with the same id, which the backend applies only
// once. A call without one is never resent.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/BackendTypes.h"

namespace engine::backend {

template <class T>
using ResultCallback = std::function<void(const T&)>;
using ErrorCallback = std::function<void(const BackendError&)>;
using DoneCallback = std::function<void()>;

struct ClientSettings {
    std::string host = "127.0.0.1";
    int port = 47100;
    double timeoutSeconds = 10.0;  // default time-out of every call
    int workers = 2;               // requests in flight at once
    int retries = 1;               // resends of a call with a request id after a transport failure,
                                   // while time is left
};

class BackendClient {
public:
    explicit BackendClient(ClientSettings settings = {});
    // Cuts off the calls in flight (their sockets are closed) without waiting for their replies;
    // no callback of this client runs afterwards, even one whose answer was already posted.
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    const ClientSettings& Settings() const { return settings_; }
    // The session ticket of the last login (kept by the library; every call carries it).
    std::string SessionTicket() const;
    void SetSessionTicket(const std::string& ticket);
    bool IsLoggedIn() const { return !SessionTicket().empty(); }

    // --- logins (each stores the new session ticket before its callback runs)
    void LoginWithAndroidDeviceID(const std::string& deviceId, bool createAccount, bool getTitleData,
                                  ResultCallback<LoginResult> ok, ErrorCallback err, double timeout = 0);
    void LoginWithIOSDeviceID(const std::string& deviceId, bool createAccount, bool getTitleData,
                              ResultCallback<LoginResult> ok, ErrorCallback err, double timeout = 0);
    void LoginWithCustomID(const std::string& customId, bool createAccount, bool getTitleData,
                           ResultCallback<LoginResult> ok, ErrorCallback err, double timeout = 0);
    void LoginWithSocial(const std::string& accessToken, bool createAccount, bool getTitleData,
                         ResultCallback<LoginResult> ok, ErrorCallback err, double timeout = 0);
    void LoginWithPlatform(const std::string& serverAuthCode, bool createAccount, bool getTitleData,
                           ResultCallback<LoginResult> ok, ErrorCallback err, double timeout = 0);
    void LinkSocialAccount(const std::string& accessToken, bool forceLink, DoneCallback ok, ErrorCallback err,
                           double timeout = 0);
    void LinkPlatformAccount(const std::string& serverAuthCode, bool forceLink, DoneCallback ok, ErrorCallback err,
                             double timeout = 0);
    void UnlinkAndroidDeviceID(const std::string& deviceId, DoneCallback ok, ErrorCallback err, double timeout = 0);
    void AddGenericID(const std::string& serviceName, const std::string& userId, DoneCallback ok, ErrorCallback err,
                      double timeout = 0);
    void GetAccountInfo(ResultCallback<AccountInfo> ok, ErrorCallback err, double timeout = 0);
    void UpdateUserTitleDisplayName(const std::string& name, ResultCallback<std::string> ok, ErrorCallback err,
                                    double timeout = 0);
    void UpdateAvatarUrl(const std::string& url, DoneCallback ok, ErrorCallback err, double timeout = 0);

    // --- local sign-in stand-ins of the social network and the game platform
    void SocialSignIn(const std::string& userId, const std::string& password, const std::string& name,
                      const std::vector<std::string>& friends, ResultCallback<SignInResult> ok, ErrorCallback err,
                      double timeout = 0);
    void PlatformSignIn(const std::string& userId, const std::string& password, const std::string& name,
                        ResultCallback<SignInResult> ok, ErrorCallback err, double timeout = 0);

    // --- title and user data (empty key list: all keys; empty backendId: the own player)
    void GetTitleData(const std::vector<std::string>& keys, ResultCallback<std::map<std::string, std::string>> ok,
                      ErrorCallback err, double timeout = 0);
    void GetUserData(const std::string& backendId, const std::vector<std::string>& keys,
                     ResultCallback<UserDataResult> ok, ErrorCallback err, double timeout = 0);
    void GetUserReadOnlyData(const std::string& backendId, const std::vector<std::string>& keys,
                             ResultCallback<UserDataResult> ok, ErrorCallback err, double timeout = 0);
    // `permission`: "" (the default, private), "Public" or "Private".
    void UpdateUserData(const std::map<std::string, std::string>& data, const std::string& permission,
                        DoneCallback ok, ErrorCallback err, double timeout = 0);

    // --- catalog, inventory and purchases
    void GetCatalogItems(const std::string& catalogVersion, ResultCallback<std::vector<CatalogItem>> ok,
                         ErrorCallback err, double timeout = 0);
    void GetUserInventory(ResultCallback<InventoryResult> ok, ErrorCallback err, double timeout = 0);
    void PurchaseItem(const std::string& itemId, const std::string& currency, int64_t price,
                      const std::string& catalogVersion, ResultCallback<std::vector<ItemInstance>> ok,
                      ErrorCallback err, double timeout = 0);
    void ConsumeItem(const std::string& itemInstanceId, int consumeCount, ResultCallback<ConsumeItemResult> ok,
                     ErrorCallback err, double timeout = 0);

    // --- script functions; `parameter` null sends no argument object
    // Watches this client's script calls (proof modes print them): each request as it is sent,
    // and its reply as it reaches the caller: the script's reply object, or {"error": report}.
    struct ScriptWatch {
        std::function<void(const std::string& function, const nlohmann::json& arguments)> request;
        std::function<void(const std::string& function, const nlohmann::json& arguments, const nlohmann::json& reply)> reply;
    };
    void SetScriptWatch(ScriptWatch watch) { scriptWatch_ = std::make_shared<ScriptWatch>(std::move(watch)); }
    void ExecuteScript(const std::string& functionName, const nlohmann::json& parameter,
                       bool generatePlayStreamEvent, ResultCallback<ExecuteScriptResult> ok, ErrorCallback err,
                       double timeout = 0);

    // --- statistics and leaderboards ("grade", "best", "total")
    void UpdatePlayerStatistics(const std::vector<StatisticUpdate>& statistics, DoneCallback ok, ErrorCallback err,
                                double timeout = 0);
    void GetLeaderboard(const std::string& statistic, int startPosition, int maxResults,
                        ResultCallback<std::vector<LeaderboardEntry>> ok, ErrorCallback err, double timeout = 0);
    void GetLeaderboardAroundPlayer(const std::string& statistic, int maxResults,
                                    ResultCallback<std::vector<LeaderboardEntry>> ok, ErrorCallback err,
                                    double timeout = 0);
    void GetFriendLeaderboard(const std::string& statistic, int startPosition, int maxResults,
                              ResultCallback<std::vector<LeaderboardEntry>> ok, ErrorCallback err, double timeout = 0);
    void GetFriendLeaderboardAroundPlayer(const std::string& statistic, int maxResults,
                                          ResultCallback<std::vector<LeaderboardEntry>> ok, ErrorCallback err,
                                          double timeout = 0);

    // --- shared groups and friends
    void CreateSharedGroup(const std::string& groupId, DoneCallback ok, ErrorCallback err, double timeout = 0);
    void GetSharedGroupData(const std::string& groupId, const std::vector<std::string>& keys, bool getMembers,
                            ResultCallback<SharedGroupDataResult> ok, ErrorCallback err, double timeout = 0);
    void AddSharedGroupMembers(const std::string& groupId, const std::vector<std::string>& backendIds,
                               DoneCallback ok, ErrorCallback err, double timeout = 0);
    void UpdateSharedGroupData(const std::string& groupId, const std::map<std::string, std::string>& data,
                               DoneCallback ok, ErrorCallback err, double timeout = 0);
    void GetFriendsList(bool includeSocialFriends, ResultCallback<std::vector<FriendInfo>> ok, ErrorCallback err,
                        double timeout = 0);

    // The generic form under every typed call: POST path with a JSON body; the reply's "data"
    // goes to `ok`. `idempotent` sends a request id so that a resend is applied once.
    void Call(const std::string& path, nlohmann::json body, ResultCallback<nlohmann::json> ok, ErrorCallback err,
              double timeout = 0, bool idempotent = true);

private:
    struct Impl;
    ClientSettings settings_;
    std::shared_ptr<Impl> impl_;
    std::shared_ptr<const void> alive_;  // expires when the client ends; checked before delivery
    std::shared_ptr<ScriptWatch> scriptWatch_;
};

// Reply readers, exposed for tests: a malformed reply throws std::exception.
LoginResult ParseLoginResult(const nlohmann::json& data);
ItemInstance ParseItemInstance(const nlohmann::json& j);
CatalogItem ParseCatalogItem(const nlohmann::json& j);
std::vector<LeaderboardEntry> ParseLeaderboard(const nlohmann::json& data);
ExecuteScriptResult ParseExecuteScriptResult(const nlohmann::json& data);

}  // namespace engine::backend

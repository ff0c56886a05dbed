#pragma once
// Stand-ins of the social-network SDK and the game-platform sign-in. Each is a real client of the
// backend's local identity endpoints: a log-in registers (or checks) the user id and password
// there and receives a fresh token or one-time auth code, which the backend's logins then verify.
// The user and friends come from the command line; the password only from the environment
// variable GOLF_SIGNIN_PASSWORD, and it is never logged, shown or stored.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::backend {
class BackendClient;
}

namespace engine {

struct SignInSettings {
    std::string socialUser;                  // --social-user
    std::vector<std::string> socialFriends;  // --social-friends
    std::string platformUser;                // --platform-user (default: the social user)
    std::string socialGraph;                 // --social-graph: the social network's address ("": the built-in one)
    static SignInSettings& Current();
    // The password from GOLF_SIGNIN_PASSWORD, or "" when it is not set.
    static std::string Password();
};

// Sign-in requests sent to the identity endpoints and not yet answered (headless runs wait for them).
int SignInRequestsInFlight();

// The social network's SDK as the login manager uses it.
class SocialSdk {
public:
    struct LoginResult {
        bool cancelled = false;
        std::string error;        // "" on success
        std::string accessToken;  // the current access token on success
        std::string userId;
    };
    struct GraphResult {
        std::string error;
        std::map<std::string, std::string> values;  // "name" for "me?fields=name"
        int textureWidth = 0, textureHeight = 0;     // a picture query's texture; 0 without one
    };

    static SocialSdk& Get();
    void SetClient(backend::BackendClient* client) { client_ = client; }

    void Init(std::function<void()> onInitComplete);
    bool IsInitialized() const { return initialized_; }
    bool IsLoggedIn() const { return !accessToken_.empty(); }
    void LogOut();
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, std::function<void(const LoginResult&)> cb);
    const std::string& AccessToken() const { return accessToken_; }
    const std::string& UserId() const { return userId_; }
    // "me?fields=name" answers the identity's name; a picture query answers without a texture.
    void GraphGet(const std::string& query, std::function<void(const GraphResult&)> cb);

private:
    backend::BackendClient* client_ = nullptr;
    bool initialized_ = false;
    std::string accessToken_, userId_, name_;
};

// The game platform's sign-in: every sign-in asks the identity endpoint for a fresh one-time
// server auth code. A silent sign-in succeeds only when this run has credentials.
class PlatformSignIn {
public:
    static PlatformSignIn& Get();
    void SetClient(backend::BackendClient* client) { client_ = client; }
    void Configure(bool forceRefreshAuthCode) { forceRefresh_ = forceRefreshAuthCode; }
    void Authenticate(bool silent, std::function<void(bool success)> cb);
    void SignOut();
    bool IsAuthenticated() const { return !authCode_.empty(); }
    // The one-time code of the last sign-in; taking it spends it on this side.
    std::string TakeServerAuthCode();
    const std::string& UserName() const { return name_; }
    const std::string& ImageUrl() const { return imageUrl_; }

private:
    backend::BackendClient* client_ = nullptr;
    bool forceRefresh_ = false;
    std::string authCode_, name_, imageUrl_;
};

}  // namespace engine

#pragma once
// Signs the player in at every start: the login popup on the first run (guest by device id, the
// social network, the game platform), the saved kind of "/LoginInfo.bytes" on later runs; the
// maintenance gate on every login result; the display name and picture; then the start-up load.
// A guest can link the account to the social network or the game platform.
#include <functional>
#include <optional>
#include <string>

#include "engine/backend/BackendTypes.h"
#include "engine/platform/SignIn.h"
#include "game/account/AccountRules.h"
#include "game/core/Singleton.h"
#include "game/ui/UIPopup.h"

namespace golf {

class LoginManager : public SingletonComponent<LoginManager> {
public:
    static constexpr const char* kFileName = "/LoginInfo.bytes";
    // The social network's picture address before the user id (a setting).
    std::string socialGraphAddress = "https://graph.social.local/v3.2/";

    engine::Ref<UIPopup> loginPopup;
    bool isLinkedSocialAccount = false;
    std::optional<account::LoginInfo> loginInfo;
    bool isAcountForceLink = false;
    std::optional<engine::SocialSdk::LoginResult> socialLoginResult;
    bool isCheckServer = false;

    bool IsFirstLogin() const { return !loginInfo || loginInfo->isFirstLogin; }

    void OnGuestLoginClick();
    void OnSocialLoginClick();
    void OnPlatformLoginClick();
    void OnSocialLinkClick();
    void OnPlatformLinkClick();
    void OnSocialForceLink();
    void OnPlatformForceLink();
    void OnLoginComplete();
    // True when the login must not go on (maintenance); the stop popup is then shown.
    bool IsMaintanence(const engine::backend::LoginResult& result);

    void Setup();
    void LoadLoginInfo();
    void SaveLoginInfo(bool isFirstLogin);
    void ResetLoginInfo();

    void Awake() override;
    void Start() override;

private:
    void OnAutoLogin();
    void OnAndroidAutoLogin();
    void OnPlatformAutoLogin();
    void OnSocialAutoLogin();
    void SocialInitialized();
    void OnSocialLoggedIn(const engine::SocialSdk::LoginResult& r);
    void OnPlatformInit();
    void OnPlatformLogin(bool success);
    void OnBackendGuestLoginComplete(const engine::backend::LoginResult& r);
    void OnBackendAndoridDeviceAuthComplete(const engine::backend::LoginResult& r);
    void OnBackendSocialAuthComplete(const engine::backend::LoginResult& r);
    void BackendPlatformLoginComplete(const engine::backend::LoginResult& r);
    void GetSocialProfile();
    void LoadPlatformProfile();
    void UpdatePlayerDisplayName(const std::string& name);
    void UpdateBackendAvatarUrl(const std::string& url);
    void UnlinkDeviceID();
    // A failed login: an account error shows its text and the login popup again; anything else
    // (another code, no answer) offers a retry of `retry`.
    void OnBackendError(const engine::backend::BackendError& e, std::function<void()> retry);
    void OnBackendSocialError(const engine::backend::BackendError& e);
    void ShowLoginPopup();
    void HideLoginPopup(bool anim);
    // Wraps a login reply so that replies of an attempt before a retry are dropped.
    template <class F>
    auto Current(F fn);

    uint64_t attempt_ = 0;
};

}  // namespace golf

/*
 * Signs the player in as a guest, through a social network or through the game platform, and links
 * a guest to one of the latter two. Start either repeats the saved kind of login or shows the
 * popup, and the replies then lead through the maintenance gate to the player store, whose user
 * data is loaded last. The callbacks of a login are wrapped by Current, which compares attempt_
 * with its value at wrapping time, so an entry point has to raise attempt_ before it wraps
 * anything. The linking flags isLinkedSocialAccount and isAcountForceLink steer the shared sign-in
 * handlers towards a link request instead of a login.
 */
#include "game/account/LoginManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Device.h"
#include "game/account/PlayerData.h"
#include "game/account/Requests.h"
#include "game/ui/InterfaceManager.h"
#include "game/ui/StockPopups.h"

namespace golf {

using engine::Log;
using engine::backend::BackendError;
using engine::backend::LoginResult;
using account::ELoginType;

namespace {
// Gives null when there is no InterfaceManager, so callers test the result before showing
// anything.
ErrorPopup* ErrorPopupOf() {
    auto* ui = InterfaceManager::Existing();
    return ui ? ui->GetPopupComponent<ErrorPopup>("errorPopup") : nullptr;
}
void Quit() {
    if (auto* e = engine::Engine::Current()) e->RequestQuit();
}
// Dereferences the instance without a test, unlike the code that asks PlayerData::Existing()
// because it may run late.
PlayerData& Store() { return *PlayerData::Instance(); }
engine::backend::BackendClient& Client() { return Store().Client(); }
}  // namespace

// Wraps a callback so that it runs only while this component exists and no newer login has begun.
// If a guest click makes attempt_ 1 and a social click makes it 2, the guest reply still carries 1
// and is dropped. Wrapping a follow-up request inside a reply keeps the same number, so a chain of
// requests stays valid as a whole. The return type is deduced, so this body must stand before its
// first use.
template <class F>
auto LoginManager::Current(F fn) {
    uint64_t attempt = attempt_;
    engine::Ref<LoginManager> self(this);
    // The lambda is not mutable, so fn is const inside it and has to be callable that way.
    return [self, attempt, fn = std::move(fn)](auto&&... args) {
        if (!self) return;
        if (self->attempt_ != attempt) {
            Log::Warning("[LoginManager] a reply of an earlier login is dropped");
            return;
        }
        fn(std::forward<decltype(args)>(args)...);
    };
}

void LoginManager::Awake() {
    SingletonComponent<LoginManager>::Awake();
    if (IsDuplicate()) return;
    LoadLoginInfo();
    // Both sign-in services get the backend client here, before Start can begin an automatic login
    // that uses them.
    engine::SocialSdk::Get().SetClient(&Client());
    engine::PlatformSignIn::Get().SetClient(&Client());
}

void LoginManager::Start() {
    if (IsDuplicate()) return;
    if (loginPopup) loginPopup->Initialize();
    isCheckServer = false;
    Setup();
}

// A missing or unreadable file leaves loginInfo as it was, which is empty at startup, and Setup
// then shows the popup.
void LoginManager::LoadLoginInfo() {
    std::string path = engine::DataFolder::File(kFileName);
    if (!engine::File::Exists(path)) {
        Log::Warning("Find not data file at first login");
        return;
    }
    auto text = engine::File::ReadAllText(path);
    auto info = text ? account::LoginInfo::FromJson(*text) : std::nullopt;
    if (!info) {
        Log::Warning("[LoginManager] the login file cannot be read; the login popup is shown");
        return;
    }
    loginInfo = info;
}

// Takes the kind of login from the store, so callers must set loginType first or the old kind is
// written. Passing false is what lets Setup sign in automatically at the next start.
void LoginManager::SaveLoginInfo(bool isFirstLogin) {
    loginInfo = account::LoginInfo{isFirstLogin, Store().loginType};
    engine::File::WriteAllText(engine::DataFolder::File(kFileName), loginInfo->ToJson());
}

// Changes only the copy in memory; the saved file is not written here.
void LoginManager::ResetLoginInfo() {
    if (loginInfo) {
        loginInfo->type = ELoginType::None;
        loginInfo->isFirstLogin = true;
    }
    ShowLoginPopup();
}

void LoginManager::ShowLoginPopup() {
    if (loginPopup) loginPopup->Show(true, "");
}

void LoginManager::HideLoginPopup(bool anim) {
    if (loginPopup && loginPopup->IsDisplayed()) loginPopup->Hide(anim);
}

void LoginManager::Setup() {
    if (isCheckServer) return;
    // Automatic login needs both a readable record and a login that was completed before.
    if (loginInfo && !loginInfo->isFirstLogin) {
        if (loginPopup) loginPopup->Hide(false);
        OnAutoLogin();
    } else {
        ShowLoginPopup();
    }
}

void LoginManager::OnAutoLogin() {
    switch (loginInfo ? loginInfo->type : ELoginType::None) {
        case ELoginType::Guest: OnAndroidAutoLogin(); break;
        case ELoginType::Platform: OnPlatformAutoLogin(); break;
        case ELoginType::Social:
            // The social SDK has to finish its initialisation before its session can be queried,
            // so the login continues from the callback.
            engine::SocialSdk::Get().Init(Current([this] { OnSocialAutoLogin(); }));
            break;
        default:
            // A saved kind that names no login: offer the popup rather than nothing.
            ShowLoginPopup();
            break;
    }
}

void LoginManager::OnLoginComplete() { HideLoginPopup(true); }

// ------------------------------------------------------------------ the gate

bool LoginManager::IsMaintanence(const LoginResult& result) {
    auto& store = Store();
    std::string key = store.GetVersion();
    // A reply without title data cannot be checked and passes the gate.
    if (!result.TitleData) return false;
    auto stop = account::LoginGate(*result.TitleData, key);
    if (!stop.stop) return false;
    // The stop is recorded in the store even when no popup can be shown. Confirming the popup
    // quits the game, and callers must return on true before they touch the account state.
    store.SetStop({"maintenance", "ERROR", stop.message});
    if (auto* p = ErrorPopupOf()) p->Show(EPopupType::Error, stop.message, Quit, false, nullptr, false);
    return true;
}

// ------------------------------------------------------------------ errors

void LoginManager::OnBackendError(const BackendError& e, std::function<void()> retry) {
    Log::Error("Login Error : " + e.Report() + " / ErrorCode : " + std::to_string(e.code) +
               " / HttpCode : " + std::to_string(e.httpStatus));
    // An error with a text of its own sends the player back to the login popup, while an empty
    // text means that the same login can be tried again.
    std::string text = account::LoginErrorText(e.code);
    if (!text.empty()) {
        Store().SetStop({"account", "ERROR", text});
        if (auto* p = ErrorPopupOf()) p->Show(EPopupType::Error, text, nullptr, false, nullptr, true);
        ResetLoginInfo();
        return;
    }
    // No dead end: any other failure offers to try the same login again.
    const std::string message = "Could not sign in to the game server.\nTap OK to try again.";
    Store().SetStop({"network", "ERROR", message});
    if (auto* p = ErrorPopupOf())
        p->Show(EPopupType::Error, message, [this, retry] {
            // Cleared here because the automatic logins, unlike the click handlers, do not clear
            // the stop themselves. The store is looked up anew since the tap can come much later.
            if (auto* s = PlayerData::Existing()) s->ClearStop();
            if (retry) retry();
        }, false, nullptr, false);
}

// ------------------------------------------------------------------ guest

void LoginManager::OnGuestLoginClick() {
    // Raised before the callbacks are wrapped, so they carry the new number and replies of earlier
    // attempts are dropped. A retry after an error comes through here too and gets a number of its
    // own.
    ++attempt_;
    auto& store = Store();
    store.ClearStop();
    {
        auto [okT, errT] = account::Tracked(Current([this](const LoginResult& r) { OnBackendGuestLoginComplete(r); }),
            Current([this](const BackendError& e) { OnBackendError(e, [this] { OnGuestLoginClick(); }); }));
        Client().LoginWithAndroidDeviceID(engine::Device::DeviceId(), true, true, okT, errT);
    }
}

void LoginManager::OnBackendGuestLoginComplete(const LoginResult& r) {
    if (IsMaintanence(r)) return;
    HideLoginPopup(true);
    auto& store = Store();
    // Must precede SaveLoginInfo, which reads it from the store.
    store.loginType = ELoginType::Guest;
    SaveLoginInfo(false);
    std::string name = account::GuestName(account::GuestNumber(r.BackendId, engine::Random::Range(0, 10000)));
    UpdatePlayerDisplayName(name);
    store.BackendID = r.BackendId;
    store.SetPlayerName(name);
    store.playerInfoData.backendId = r.BackendId;
    // Comes last, when the id and name are already in the store.
    store.LoadBackendUserData();
}

void LoginManager::OnAndroidAutoLogin() {
    ++attempt_;
    {
        auto [okT, errT] = account::Tracked(Current([this](const LoginResult& r) { OnBackendAndoridDeviceAuthComplete(r); }),
            Current([this](const BackendError& e) { OnBackendError(e, [this] { OnAndroidAutoLogin(); }); }));
        Client().LoginWithAndroidDeviceID(engine::Device::DeviceId(), false, true, okT, errT);
    }
}

// Unlike a guest click, an automatic login does not make up a name: it asks for the account info
// and takes the display name from there. User data loads only after that second reply. If the
// second request fails, the retry repeats the whole device login.
void LoginManager::OnBackendAndoridDeviceAuthComplete(const LoginResult& r) {
    if (IsMaintanence(r)) return;
    Store().BackendID = r.BackendId;
    {
        auto [okT, errT] = account::Tracked(Current([](const engine::backend::AccountInfo& info) {
            auto& store = Store();
            store.loginType = ELoginType::Guest;
            store.BackendID = info.BackendId;
            store.playerInfoData.backendId = info.BackendId;
            store.SetPlayerName(info.TitleDisplayName);
            store.LoadBackendUserData();
        }),
            Current([this](const BackendError& e) { OnBackendError(e, [this] { OnAndroidAutoLogin(); }); }));
        Client().GetAccountInfo(okT, errT);
    }
}

// ------------------------------------------------------------------ social network

void LoginManager::OnSocialLoginClick() {
    ++attempt_;
    Store().ClearStop();
    auto& sdk = engine::SocialSdk::Get();
    if (!sdk.IsInitialized()) sdk.Init(Current([this] { SocialInitialized(); }));
    else SocialInitialized();
}

void LoginManager::SocialInitialized() {
    auto& sdk = engine::SocialSdk::Get();
    // An existing session is closed first, so a new login is requested each time this runs.
    if (sdk.IsLoggedIn()) sdk.LogOut();
    sdk.LogInWithReadPermissions({"public_profile", "email", "user_friends"},
                                 Current([this](const engine::SocialSdk::LoginResult& r) { OnSocialLoggedIn(r); }));
}

void LoginManager::OnSocialLoggedIn(const engine::SocialSdk::LoginResult& r) {
    // The token alone decides; a login that ends without one is treated as failed whatever the
    // reason.
    if (r.accessToken.empty()) {
        Log::Warning("[LoginManager] social login ended without an access token: " + r.error);
        const std::string message = "Social sign-in failed.";
        Store().SetStop({"account", "ERROR", message});
        if (auto* p = ErrorPopupOf()) p->Show(EPopupType::Error, message, nullptr, false, nullptr, true);
        ShowLoginPopup();
        return;
    }
    // When linking, the token is attached to the account already signed in, and no backend login
    // takes place.
    if (isLinkedSocialAccount) {
        {
            auto [okT, errT] = account::Tracked(Current([this] {
                auto& store = Store();
                store.loginType = ELoginType::Social;
                // Runs only once the link has succeeded, so a failed link leaves the device id
                // attached to the account.
                UnlinkDeviceID();
                socialLoginResult.reset();
                isAcountForceLink = false;
                SaveLoginInfo(false);
                GetSocialProfile();
            }),
                Current([this, r](const BackendError& e) {
                // Kept so that a forced link can send the same token again without another social
                // login. The lambda holds its own copy of the result, as the reference may be gone
                // by the time the error arrives.
                socialLoginResult = r;
                OnBackendSocialError(e);
            }));
            Client().LinkSocialAccount(r.accessToken, isAcountForceLink, okT, errT);
        }
        return;
    }
    {
        auto [okT, errT] = account::Tracked(Current([this](const LoginResult& lr) { OnBackendSocialAuthComplete(lr); }),
            Current([this](const BackendError& e) { OnBackendError(e, [this] { OnSocialLoginClick(); }); }));
        Client().LoginWithSocial(r.accessToken, true, false, okT, errT);
    }
}

void LoginManager::OnSocialAutoLogin() {
    auto& sdk = engine::SocialSdk::Get();
    // Without a live session the automatic login turns into an interactive one.
    if (!sdk.IsInitialized() || !sdk.IsLoggedIn()) {
        SocialInitialized();
        return;
    }
    {
        auto [okT, errT] = account::Tracked(Current([this](const LoginResult& lr) { OnBackendSocialAuthComplete(lr); }),
            Current([this](const BackendError& e) { OnBackendError(e, [this] { OnSocialAutoLogin(); }); }));
        Client().LoginWithSocial(sdk.AccessToken(), false, true, okT, errT);
    }
}

void LoginManager::OnBackendSocialAuthComplete(const LoginResult& r) {
    if (IsMaintanence(r)) return;
    HideLoginPopup(true);
    auto& store = Store();
    store.loginType = ELoginType::Social;
    store.BackendID = r.BackendId;
    store.playerInfoData.backendId = r.BackendId;
    // The user data is loaded from inside this call, once the picture request is answered, so the
    // ids above have to be set first.
    GetSocialProfile();
    SaveLoginInfo(false);
}

void LoginManager::GetSocialProfile() {
    auto& sdk = engine::SocialSdk::Get();
    sdk.GraphGet("me?fields=name", Current([this](const engine::SocialSdk::GraphResult& r) {
                     auto it = r.values.find("name");
                     // Without a name in the reply, the stored name stays.
                     if (it == r.values.end()) return;
                     std::string name = account::TruncateDisplayName(it->second);
                     UpdatePlayerDisplayName(name);
                     Store().SetPlayerName(name);
                 }));
    // Independent of the name request. Its reply also starts the loading of the user data, whether
    // or not a picture came with it, so an early return here would leave the player without data.
    sdk.GraphGet("me/picture?type=square&height=64&width=64", Current([this](const engine::SocialSdk::GraphResult& r) {
                     auto& store = Store();
                     // A texture of at least 64 x 64 would be cut to its corner; the stand-in has
                     // none, so the default picture is used.
                     if (!(r.textureWidth >= 64 && r.textureHeight >= 64) && !store.defualtProfilePictures.empty())
                         store.SetPlayerPicture(store.defualtProfilePictures[0]);
                     const std::string& graph = engine::SignInSettings::Current().socialGraph;
                     // A configured graph address wins over the built-in one. The user id is
                     // appended directly, so the address must end with its own separator.
                     std::string url = (graph.empty() ? socialGraphAddress : graph) + engine::SocialSdk::Get().UserId() +
                                       "/picture?type=square&height=64&width=64";
                     UpdateBackendAvatarUrl(url);
                     store.playerInfoData.pictureURL = url;
                     store.LoadBackendUserData();
                 }));
}

void LoginManager::OnBackendSocialError(const BackendError& e) {
    Log::Error("Social Login Error : " + e.Report() + " / ErrorCode : " + e.name + " / HttpCode : " +
               std::to_string(e.httpStatus));
    // Only code 1012 offers the forced link; other link errors are just logged.
    if (e.code == 1012)
        if (auto* p = ErrorPopupOf())
            p->Show(EPopupType::Error, "You already have an account", [this] { OnSocialForceLink(); }, true, nullptr, false);
}

void LoginManager::OnSocialLinkClick() {
    // Linking is open to guests only, judged by the loaded or saved login record.
    if (!loginInfo || loginInfo->type != ELoginType::Guest) return;
    isLinkedSocialAccount = true;
    ++attempt_;
    auto& sdk = engine::SocialSdk::Get();
    if (sdk.IsInitialized()) {
        // After a 1012 error the kept result goes straight to OnSocialLoggedIn, which sends the
        // link request again. Otherwise the player signs in first.
        if (socialLoginResult) OnSocialLoggedIn(*socialLoginResult);
        else SocialInitialized();
    } else {
        sdk.Init(Current([this] { SocialInitialized(); }));
    }
}

void LoginManager::OnSocialForceLink() {
    // Set before the call below, which may send the link request at once and reads the flag then.
    isAcountForceLink = true;
    OnSocialLinkClick();
}

// ------------------------------------------------------------------ game platform

void LoginManager::OnPlatformLoginClick() {
    ++attempt_;
    Store().ClearStop();
    OnPlatformInit();
}

// Shared by login and linking, and it does not raise attempt_ itself, so both callers do that
// first. OnPlatformLogin later tells the two apart by isLinkedSocialAccount.
void LoginManager::OnPlatformInit() {
    auto& p = engine::PlatformSignIn::Get();
    p.Configure(true);
    p.Authenticate(false, Current([this](bool ok) { OnPlatformLogin(ok); }));
}

void LoginManager::OnPlatformLogin(bool success) {
    if (!success) {
        Log::Error("Failed Platform Logined");
        const std::string message = "Platform sign-in failed.";
        Store().SetStop({"account", "ERROR", message});
        if (auto* p = ErrorPopupOf()) p->Show(EPopupType::Error, message, nullptr, false, nullptr, true);
        ShowLoginPopup();
        return;
    }
    std::string code = engine::PlatformSignIn::Get().TakeServerAuthCode();
    if (isLinkedSocialAccount) {
        {
            auto [okT, errT] = account::Tracked(Current([this] {
                auto& store = Store();
                // Set ahead of SaveLoginInfo, so the record changes from guest to platform and the
                // next start signs in that way.
                store.loginType = ELoginType::Platform;
                isAcountForceLink = false;
                UnlinkDeviceID();
                LoadPlatformProfile();
                SaveLoginInfo(false);
            }),
                Current([this](const BackendError& e) {
                Log::Error("Login Error : " + e.Report() + " / ErrorCode : " + std::to_string(e.code) +
                           " / HttpCode : " + std::to_string(e.httpStatus));
                if (e.code == 1012) {
                    // No result is kept as in the social flow. After this sign-out,
                    // OnPlatformForceLink authenticates again and takes another code.
                    engine::PlatformSignIn::Get().SignOut();
                    if (auto* p = ErrorPopupOf())
                        p->Show(EPopupType::Error, "You already have an account", [this] { OnPlatformForceLink(); }, true,
                                nullptr, false);
                }
            }));
            Client().LinkPlatformAccount(code, isAcountForceLink, okT, errT);
        }
        return;
    }
    {
        auto [okT, errT] = account::Tracked(Current([this](const LoginResult& r) { BackendPlatformLoginComplete(r); }),
            Current([this](const BackendError& e) { OnBackendError(e, [this] { OnPlatformLoginClick(); }); }));
        Client().LoginWithPlatform(code, true, true, okT, errT);
    }
}

void LoginManager::OnPlatformAutoLogin() {
    ++attempt_;
    auto& p = engine::PlatformSignIn::Get();
    p.Configure(false);
    // Authenticates with true where the click passes false; on failure the popup is the way on, as
    // no retry is offered here.
    p.Authenticate(true, Current([this](bool ok) {
        if (!ok) {
            Log::Error("Failed Platform Auto Login");
            ShowLoginPopup();  // the player can choose again
            return;
        }
        std::string code = engine::PlatformSignIn::Get().TakeServerAuthCode();
        {
            auto [okT, errT] = account::Tracked(Current([this](const LoginResult& r) { BackendPlatformLoginComplete(r); }),
                Current([this](const BackendError& e) { OnBackendError(e, [this] { OnPlatformAutoLogin(); }); }));
            Client().LoginWithPlatform(code, false, true, okT, errT);
        }
    }));
}

void LoginManager::BackendPlatformLoginComplete(const LoginResult& r) {
    if (IsMaintanence(r)) return;
    HideLoginPopup(true);
    auto& store = Store();
    store.loginType = ELoginType::Platform;
    store.BackendID = r.BackendId;
    store.playerInfoData.backendId = r.BackendId;
    // Loads the user data as well, so the login kind and ids are stored before it.
    LoadPlatformProfile();
    SaveLoginInfo(false);
}

void LoginManager::LoadPlatformProfile() {
    auto& store = Store();
    std::string name = account::TruncateDisplayName(engine::PlatformSignIn::Get().UserName());
    UpdatePlayerDisplayName(name);
    store.SetPlayerName(name);
    // The stand-in platform gives no picture address: the default picture stays.
    std::string url = engine::PlatformSignIn::Get().ImageUrl();
    // The default picture is set whether or not an address exists. An empty address is stored
    // locally but not sent to the backend.
    if (!store.defualtProfilePictures.empty()) store.SetPlayerPicture(store.defualtProfilePictures[0]);
    store.playerInfoData.pictureURL = url;
    if (!url.empty()) UpdateBackendAvatarUrl(url);
    store.LoadBackendUserData();
}

void LoginManager::OnPlatformLinkClick() {
    if (!loginInfo || loginInfo->type != ELoginType::Guest) return;
    isLinkedSocialAccount = true;
    ++attempt_;
    OnPlatformInit();
}

void LoginManager::OnPlatformForceLink() {
    // The link flag is still set from the link click that led here, so OnPlatformLogin takes its
    // link branch and sends this flag along.
    isAcountForceLink = true;
    ++attempt_;
    auto& p = engine::PlatformSignIn::Get();
    p.Configure(false);
    p.Authenticate(false, Current([this](bool ok) {
        if (!ok) {
            Log::Error("Failed Platform Auto Login");
            return;
        }
        OnPlatformLogin(true);
    }));
}

// ------------------------------------------------------------------ profile updates

void LoginManager::UpdatePlayerDisplayName(const std::string& name) {
    {
        // These handlers only log and capture nothing, so they need no Current, and a failed name
        // update does not hold up the login.
        auto [okT, errT] = account::Tracked([](const std::string& n) { Log::Info("The player's display name is now: " + n); },
            [](const BackendError& e) { Log::Error("Login Error : " + e.Report()); });
        Client().UpdateUserTitleDisplayName(name, okT, errT);
    }
}

void LoginManager::UpdateBackendAvatarUrl(const std::string& url) {
    {
        auto [okT, errT] = account::Tracked([] { Log::Info("Succes Update Avatar url"); },
            [](const BackendError& e) { Log::Error("Login Error : " + e.Report()); });
        Client().UpdateAvatarUrl(url, okT, errT);
    }
}

// Called from the success handlers of both link requests; a failure is logged and the link stays
// in place.
void LoginManager::UnlinkDeviceID() {
    {
        auto [okT, errT] = account::Tracked([] { Log::Info("Unlink Android Device : ok"); },
            [](const BackendError& e) { Log::Error("Login Error : " + e.Report()); });
        Client().UnlinkAndroidDeviceID(engine::Device::DeviceId(), okT, errT);
    }
}

}  // namespace golf

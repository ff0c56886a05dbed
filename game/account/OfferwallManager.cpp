/*
 * Keeps one record per placement of ad network 2 and takes that network through loading,
 * readiness, showing and dismissal. Start initialises the network and calls OnConnectSuccess,
 * which fills dicTJPlacement from AdvertisementInfos; the show and ready calls look their
 * description up there by advertisementID, so they answer false until that has run. A shown
 * placement reports its end to OnContentDismissed, which loads the next content and runs
 * OnContentDismiss. The balance half works on two numbers: networkBalance is what is spent from,
 * CurrencyBalance is the copy that callers read.
 */
#include "game/account/OfferwallManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Adverts.h"

namespace golf {

using engine::Log;

namespace {
constexpr int kNetwork = 2;
engine::AdNetwork& Network() { return engine::AdNetworkOf(kNetwork); }
}  // namespace

bool OfferwallManager::AdvertisementInfo::TakesPart() const {
    return std::find(listAdvertisementType.begin(), listAdvertisementType.end(), AdvertisementType::Offerwall) !=
           listAdvertisementType.end();
}

void OfferwallManager::Awake() {
    SingletonComponent<OfferwallManager>::Awake();
    if (IsDuplicate()) return;
    CurrencyBalance = 0;
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
}

void OfferwallManager::Start() {
    if (IsDuplicate()) return;
    // The stand-in network connects as soon as it is initialised.
    if (!Network().IsInitialized()) Network().Initialize();
    OnConnectSuccess();
}

bool OfferwallManager::Connected() const { return Network().IsInitialized(); }

void OfferwallManager::Print(const std::string& line) const {
    if (DebugPrint) Log::Info("[Offerwall] " + line);
}

// The overloads without an argument use the first description in list order that takes part. With
// none, this gives null, which the other overloads turn into false or into doing nothing.
const OfferwallManager::AdvertisementInfo* OfferwallManager::FirstTakingPart() const {
    for (auto& info : AdvertisementInfos)
        if (info.TakesPart()) return &info;
    return nullptr;
}

void OfferwallManager::OnConnectSuccess() {
    Print("connected");
    for (auto& info : AdvertisementInfos)
        if (info.TakesPart()) CreatePlacement(&info);
    GetCurrencyBalance();
}

void OfferwallManager::CreatePlacement(const AdvertisementInfo* info) {
    if (!info) return;
    const bool requested = Connected();
    if (requested) Network().Load();
    // Assigning by key means that connecting again replaces the record and sets ShowContent back
    // to false. Two descriptions with the same ID share one record, and the later one wins.
    dicTJPlacement[info->advertisementID] = OfferwallPlacement{*info, requested, false};
}

void OfferwallManager::RequestPlacement() { RequestPlacement(FirstTakingPart()); }

void OfferwallManager::RequestPlacement(const AdvertisementInfo* info) {
    if (!info) return;
    auto it = dicTJPlacement.find(info->advertisementID);
    if (it == dicTJPlacement.end()) {
        Log::Info("RequestPlacement: no placement " + info->advertisementID);
        return;
    }
    if (Network().IsReady()) {
        Log::Info("RequestPlacement: " + info->advertisementID + " has its content ready");
        return;
    }
    if (Connected()) Network().Load();
}

bool OfferwallManager::IsContentReady() { return IsContentReady(FirstTakingPart()); }

bool OfferwallManager::IsContentReady(const AdvertisementInfo* info) {
    if (!info) return false;
    auto it = dicTJPlacement.find(info->advertisementID);
    if (it == dicTJPlacement.end()) return false;
    // Readiness belongs to the network as a whole, not to one placement; the record only adds
    // whether content was asked for.
    if (it->second.RequestContent) return Network().IsReady();
    if (Connected()) Network().Load();
    return false;
}

bool OfferwallManager::ShowPlacement() { return ShowPlacement(FirstTakingPart()); }

bool OfferwallManager::ShowPlacement(const AdvertisementInfo* info) {
    if (!info) return false;
    auto it = dicTJPlacement.find(info->advertisementID);
    if (it == dicTJPlacement.end()) return false;
    if (!it->second.RequestContent) {
        if (Connected()) Network().Load();
        return false;
    }
    if (!Network().IsReady()) return false;
    const std::string name = info->advertisementID;
    // The answer may come after this component is gone, so the callback holds a Ref and a copy of
    // the name instead of a plain this and info.
    engine::Ref<OfferwallManager> self(this);
    const bool shown = Network().Show([self, name](engine::AdOutcome) {
        // However it ended, the placement's content was dismissed.
        if (OfferwallManager* m = self.Get()) m->OnContentDismissed(name);
    });
    if (shown) it->second.ShowContent = true;
    return shown;
}

void OfferwallManager::OnContentDismissed(const std::string& placementName) {
    Print("content dismissed: " + placementName);
    auto it = dicTJPlacement.find(placementName);
    if (it != dicTJPlacement.end()) {
        it->second.ShowContent = false;
        Network().Load();  // the placement asks for its next content at once
        cur_advertisementInfo = it->second.advertisementInfo;
    }
    // Kept after running: a later dismissal runs it again.
    if (OnContentDismiss) {
        // A copy is run, so the callback may replace or clear OnContentDismiss while it is still
        // running.
        auto run = OnContentDismiss;
        run();
    }
}

void OfferwallManager::GetCurrencyBalance() {
    OnGetCurrencyBalanceResponse("currency", networkBalance);
    if (bTestOfferwallCoin) OnGetCurrencyBalanceResponse("test", 100);
}

void OfferwallManager::OnGetCurrencyBalanceResponse(const std::string& currencyName, int balance) {
    // In test mode the answer is 100 whatever the network reports: a balance of 30 gives 100 here.
    CurrencyBalance = bTestOfferwallCoin ? 100 : balance;
    Print("balance " + currencyName + " " + std::to_string(CurrencyBalance));
}

void OfferwallManager::SpendCurrency(int amount) {
    // Zero passes and is still answered as a success. With networkBalance 50, amounts 0 to 50
    // pass; -1 and 51 fail and leave the balance as it was.
    if (amount < 0 || amount > networkBalance) {
        OnSpendCurrencyFailed("cannot spend " + std::to_string(amount) + " of " + std::to_string(networkBalance));
        return;
    }
    networkBalance -= amount;
    OnSpendCurrencyResponded("currency", networkBalance);
}

void OfferwallManager::GetOfferwallCoins() {
    // Spends all that the last balance answer reported: 40 of 40 leaves 0, and listeners receive
    // that remaining 0, not the 40 spent.
    SpendCurrency(CurrencyBalance);
    if (bTestOfferwallCoin) OnSpendCurrencyResponded("TEST", 100);
}

void OfferwallManager::OnSpendCurrencyResponded(const std::string& currencyName, int balance) {
    CurrencyBalance = balance;
    if (OnSpendCurrencyResponse) OnSpendCurrencyResponse(currencyName, balance);
}

void OfferwallManager::OnSpendCurrencyFailed(const std::string& error) {
    Log::Warning("[Offerwall] spend failed: " + error);
    if (OnSpendCurrencyResponseFailure) OnSpendCurrencyResponseFailure(error);
}

}  // namespace golf

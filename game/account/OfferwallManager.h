#pragma once
// The wrapper of the second rewarded-video network, whose placements (named pieces of advert
// content) also serve the shop. It lives for the whole run: when the network connects it makes a
// placement for every description that takes part, keeps one record per placement, and answers
// whether a placement's content is ready, shows it, and reports its dismissal. It also keeps the
// network's own currency balance. The network is the engine's stand-in for network 2.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/core/Singleton.h"

namespace golf {

class OfferwallManager : public SingletonComponent<OfferwallManager> {
public:
    enum class AdvertisementType { None = 0, Offerwall = 1 };
    struct AdvertisementInfo {
        std::string advertisementName;
        std::string advertisementID;  // the placement's name at the network
        std::vector<AdvertisementType> listAdvertisementType;
        // Only descriptions that name this network take part.
        bool TakesPart() const;
    };
    struct OfferwallPlacement {
        AdvertisementInfo advertisementInfo;
        bool RequestContent = false;  // content was asked for when the placement was made
        bool ShowContent = false;
    };

    std::vector<AdvertisementInfo> AdvertisementInfos;  // scene data
    bool DebugPrint = false;
    std::map<std::string, OfferwallPlacement> dicTJPlacement;
    std::function<void()> OnContentDismiss;
    std::function<void(const std::string& currencyName, int balance)> OnSpendCurrencyResponse;
    std::function<void(const std::string& error)> OnSpendCurrencyResponseFailure;
    int CurrencyBalance = 0;
    bool bTestOfferwallCoin = false;
    AdvertisementInfo cur_advertisementInfo;

    void Awake() override;
    void Start() override;

    // Operations that take a description do nothing with none (the asking ones answer false).
    void CreatePlacement(const AdvertisementInfo* info);
    void RequestPlacement();
    void RequestPlacement(const AdvertisementInfo* info);
    bool IsContentReady();
    bool IsContentReady(const AdvertisementInfo* info);
    bool ShowPlacement();
    bool ShowPlacement(const AdvertisementInfo* info);
    void GetCurrencyBalance();
    int GetCurrency() const { return CurrencyBalance; }
    void SpendCurrency(int amount);
    void GetOfferwallCoins();

    // The network's answers.
    void OnConnectSuccess();
    void OnContentDismissed(const std::string& placementName);
    void OnGetCurrencyBalanceResponse(const std::string& currencyName, int balance);
    void OnSpendCurrencyResponded(const std::string& currencyName, int balance);
    void OnSpendCurrencyFailed(const std::string& error);

    // The stand-in network's own balance of its currency (what an offer wall would have earned).
    int networkBalance = 0;

private:
    const AdvertisementInfo* FirstTakingPart() const;
    bool Connected() const;
    void Print(const std::string& line) const;
};

}  // namespace golf

#pragma once
// The matchmaking screen (UI id "match"), shown over the home screen while a one-against-one game
// is sought: the own profile on the left, a roulette of pictures in the opponent's place while the
// search runs; once an opponent is paired the roulette stops on the opponent's picture, the
// opponent's profile pops in, the pot counts up and the screen hands over to the course load. The
// back button abandons the search. What the screen shows comes through its links, so it knows
// nothing of the network manager or the player store.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/ui/UIBase.h"

namespace golf {

// One side of the screen as the screen draws it.
struct MatchProfileView {
    std::shared_ptr<engine::Sprite> picture, frame, rank;
    std::string name;
    int score = 0;
};

// The three pictures of a map card's title.
struct MatchTitleArt {
    std::shared_ptr<engine::Sprite> rankTitle, ribbon, mapTitle;
    bool Empty() const { return !rankTitle && !ribbon && !mapTitle; }
};

class UIMatch : public UIBase {
public:
    static constexpr const char* kId = "match";
    static constexpr const char* kAllInMap = "All In";

    // What the screen reads of the game, set by the scene that builds it.
    struct Links {
        std::function<MatchProfileView()> ownProfile;
        std::function<bool()> isQuickMatch;
        std::function<std::string()> teeName;
        // The coins the winner is paid: what the backend pays for the game's map.
        std::function<int()> pot;
        // The title art of the chosen map card, and of a tee (a quick match learns its map late).
        std::function<MatchTitleArt()> chosenMapArt;
        std::function<MatchTitleArt(const std::string& teeName)> mapArtOfTee;
        // Leaves the search (the network manager's disconnect).
        std::function<void()> disconnect;
        // The screen has closed after the back button: the home screen shows itself again.
        std::function<void()> onClosed;
        // The screen has opened (before the search shows): what covers it goes.
        std::function<void()> onShown;
    };
    Links links;

    struct Profile {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::Image> pictureImage, pictureFrame, rankImage;
        engine::Ref<engine::Text> nameText, scoreText;
        engine::Ref<engine::RectTransform> nameTextRectTr, scoreTextRectTr, rankImageRectTr;
    };
    std::array<Profile, 2> profiles;
    engine::Ref<engine::GameObject> playerSearchObj, entryFeeLineObj, backButtonObj, vsObj;
    engine::Ref<engine::RectTransform> quickMatchRatingRectTr;
    engine::Ref<engine::GameObject> basicMatchRatingObj, allInTitleObj;
    engine::Ref<engine::Image> ratingImage, ribbonImage, mapTitleImage;
    engine::Ref<engine::Text> mapNameText;
    engine::Ref<engine::Text> textCoin;
    engine::Ref<engine::GameObject> coinFXObj;
    // The roulette: slots stacked in one strip that scrolls downwards while the search runs.
    std::vector<engine::Ref<engine::Image>> pictureImages;
    std::vector<std::shared_ptr<engine::Sprite>> pictureSpriteArr;
    engine::Ref<engine::RectTransform> scrollRectTr;
    float slotHeight = 300;
    float scrollSpeed = 1500;  // layout units a second
    // Seconds the pairing's line effect takes before the pot starts, and the closing after back.
    float lineEffectTime = 1.0f;
    float closeTime = 0.3f;
    float enterSceneDelay = 0.5f;

    std::vector<float> imagesPosY;
    bool isPressedBackButton = false;
    bool isUpdateCoinEffect = false;
    float updateCoinElapsedTime = 0, updateCoinDuration = 0, startCoin = 0, targetCoin = 0;
    bool isScrollPicture = false;
    int scrollIndex = 0;
    std::function<void()> onUpdateCoinResult;
    std::function<void()> onDrawScreenComplete;

    // Seconds the pot takes to count from 0 to `pot`: a second for every 500 coins, at most 3.
    static float PotCountUpDuration(int pot);
    // The pot text after `elapsed` of `duration` seconds: the linear step rounded to the nearest
    // whole number, halves to even.
    static int PotShown(float start, float target, float elapsed, float duration);

    void Initialize() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void SetProfileUI(const MatchProfileView& info, int playerNum, bool isAnim);
    // The opponent is known: stop the roulette on its picture, pop its profile, count the pot and
    // then run `resultCallback` (the course load).
    void SetOtherPlayerProfile(const MatchProfileView& info, std::function<void()> resultCallback);
    void SetRatingTitleImage(const MatchTitleArt& data);
    // The opponent's own picture came after the pairing (a download): the roulette's stop shows it.
    void SetOtherPlayerPicture(const std::shared_ptr<engine::Sprite>& picture);
    void OnBackButtonClick();
    // Back to searching (the other player left before the course loaded).
    void OnRestart();
    void OnStartCoinAnim();

    // For reports and tests.
    bool Searching() const { return isScrollPicture; }
    bool CountingPot() const { return isUpdateCoinEffect; }
    bool Paired() const { return paired_; }

private:
    void OnUpdateCoinComplete();
    void PlayProfileAnim(int index);
    void ShowTitle();
    // The three title pictures, each hidden without its sprite.
    void PutTitleArt(const MatchTitleArt& data);
    engine::Routine LineEffect(uint64_t generation);
    engine::Routine WaitForEnterScene(uint64_t generation);
    engine::Routine Close();
    engine::Routine TweenStrip(float toY, float duration, uint64_t generation);
    uint64_t generation_ = 0;
    bool paired_ = false;
    bool mapKnownAtShow_ = true;
    int stopSlot_ = -1;  // the roulette's slot that shows the opponent
    // The roulette's own stream: the pictures it draws never shift the game's random numbers.
    engine::RandomSource rouletteRandom_{7u};
};

}  // namespace golf

// The built-in rows of the "Item" worksheets. Drivers of one grade share their upgrade costs;
// every real row lists every stat of its class in enumeration order, zero where it has none.
#include <memory>

#include "game/tables/ItemSheetTypes.h"

namespace golf::ItemSheetTypes {

namespace {
// The four sheet constructors below stamp this one value. It is made of constants alone, so it is
// set before dynamic initialization runs, and a sheet built during static start-up in another file
// still reads the real date.
const SheetDateTime kItemUpdated{2019, 4, 11, 7, 27, 1};
}  // namespace

// Construction only makes builtInRowCount empty handles; until Init has run, Item returns an empty
// handle and operator[] throws std::logic_error. The labels follow the argument order of the
// DriverInfo calls in Init, so a new column has to be added in both places.
SheetDriverInfo::SheetDriverInfo()
    : Sheet<DriverInfo>(kItemUpdated,
                        {"int id", "eNum grade", "string name", "int maxupgradelevel", "int[] upgradelevelcount",
                         "int[] upgradelevelcoin", "float[] upgradeleveldistance", "string imagename",
                         "eNum[] stattype", "float[] statvalue", "int maxcount", "string[] customkey",
                         "string[] customvalue"},
                        builtInRowCount) {}

// Avatars carry no custom key columns, but they do have a category column, which drivers and balls
// lack.
SheetAvatarInfo::SheetAvatarInfo()
    : Sheet<AvatarInfo>(kItemUpdated,
                        {"int id", "eNum grade", "string name", "string imagename", "eNum category",
                         "eNum[] stattype", "float[] statvalue", "int maxcount"},
                        builtInRowCount) {}

// The description comes last, after the custom lists, just as R passes it in Init.
SheetBallInfo::SheetBallInfo()
    : Sheet<BallInfo>(kItemUpdated,
                      {"int id", "eNum grade", "string name", "string imagename", "eNum[] stattype",
                       "float[] statvalue", "int maxcount", "string[] customkey", "string[] customvalue",
                       "string desc"},
                      builtInRowCount) {}

SheetCurrencyInfo::SheetCurrencyInfo()
    : Sheet<CurrencyInfo>(kItemUpdated, {"int id", "string name", "string imagename", "eNum category"},
                          builtInRowCount) {}

// Builds a new array, so a caller that kept the result of ToArray() goes on seeing the old rows.
// Position and id differ here: Noir has id 10000 but sits at index 2, which is why a search by id
// goes through FindById.
void SheetDriverInfo::Init() {
    using G = DriverInfo::eGrade;
    using S = DriverInfo::eStattype;
    // Each value list below is read against this order: Noir's {10, 460, 0} means wind 10,
    // distance 460, concentration 0.
    const std::vector<S> stats{S::wind, S::distance, S::concentration};
    // Upgrade cards and coins per grade; entry k is the upgrade from level k+1 to k+2.
    const std::vector<int32_t> t1Count{10, 20, 40, 80, 160, 350, 700, 1500, 3000};
    // Nine entries serve ten levels, since level 10 has no further upgrade. Taking a driver of
    // this grade from level 1 to 10 costs 5860 cards and 102200 coins in total.
    const std::vector<int32_t> t1Coin{200, 400, 800, 1600, 3200, 6400, 12800, 25600, 51200};
    // Seven steps lead to level 8 and add up to 1179 cards and 158700 coins.
    const std::vector<int32_t> t2Count{8, 16, 35, 70, 150, 300, 600};
    const std::vector<int32_t> t2Coin{1200, 2500, 5000, 10000, 20000, 40000, 80000};
    // Six steps lead to level 7: 482 cards and 196000 coins together.
    const std::vector<int32_t> t3Count{7, 15, 30, 60, 120, 250};
    const std::vector<int32_t> t3Coin{3000, 6000, 12000, 25000, 50000, 100000};
    // Five steps lead to level 6: 96 cards and 279000 coins together.
    const std::vector<int32_t> t4Count{3, 6, 12, 25, 50};
    const std::vector<int32_t> t4Coin{8000, 16000, 35000, 70000, 150000};
    // Four steps lead to level 5: 46 cards and 300000 coins together.
    const std::vector<int32_t> t5Count{3, 6, 12, 25};
    const std::vector<int32_t> t5Coin{20000, 40000, 80000, 160000};
    // The cost lists have one entry fewer than maxLevel, while distance has one entry per level:
    // Fireballer with maxLevel 5 gets four costs and five distances. Nothing checks these lengths,
    // so changing a level cap means changing the three lists with it.
    auto R = [&](int32_t id, G grade, const char* name, int32_t maxLevel, const std::vector<int32_t>& count,
                 const std::vector<int32_t>& coin, std::vector<float> distance, std::vector<float> values,
                 std::vector<std::string> keys, std::vector<std::string> customValues) {
        // The name is passed twice because it also serves as the image name. The cost lists are
        // not moved, as the next driver of the grade needs them again; distance and values belong
        // to this call and can be.
        return std::make_shared<DriverInfo>(id, grade, name, maxLevel, count, coin, std::move(distance), name, stats,
                                            std::move(values), 999, std::move(keys), std::move(customValues));
    };
    // FindById returns the first match, so an id must stay unique within its sheet. Across sheets
    // ids repeat: 20000 is a driver, an avatar and a ball, so an id means something only together
    // with its kind.
    SetRows({
        std::make_shared<DriverInfo>(0, G::none, "NONE", 0, std::vector<int32_t>{0}, std::vector<int32_t>{0},
                                     std::vector<float>{0}, "NONE", std::vector<S>{S::none}, std::vector<float>{0},
                                     0, std::vector<std::string>{}, std::vector<std::string>{}),
        R(1000, G::t1, "Rookie", 10, t1Count, t1Coin, {430, 443, 456, 470, 484, 499, 514, 529, 545, 561}, {0, 406, 0},
          {"DefaultDriver"}, {"DefaultDriver"}),
        R(10000, G::t2, "Noir", 8, t2Count, t2Coin, {450, 466, 482, 499, 516, 534, 553, 572}, {10, 460, 0}, {}, {}),
        R(10001, G::t2, "Underdog", 8, t2Count, t2Coin, {445, 461, 477, 494, 511, 529, 548, 567}, {0, 455, 5}, {}, {}),
        R(10002, G::t2, "Stealth", 8, t2Count, t2Coin, {445, 461, 477, 494, 511, 529, 548, 567}, {20, 455, 0}, {}, {}),
        R(20000, G::t3, "Breezy", 7, t3Count, t3Coin, {475, 494, 514, 535, 556, 578, 601}, {0, 495, 5}, {}, {}),
        R(20001, G::t3, "Windbreak", 7, t3Count, t3Coin, {475, 494, 514, 535, 556, 578, 601}, {20, 495, 0}, {}, {}),
        R(20002, G::t3, "Bullet", 7, t3Count, t3Coin, {480, 499, 519, 540, 562, 584, 607}, {10, 500, 0}, {}, {}),
        R(30000, G::t4, "Hawk", 6, t4Count, t4Coin, {520, 543, 567, 593, 620, 648}, {20, 570, 0}, {}, {}),
        R(30001, G::t4, "Marine", 6, t4Count, t4Coin, {515, 538, 562, 587, 613, 641}, {0, 565, 7}, {}, {}),
        R(30002, G::t4, "Speedo", 6, t4Count, t4Coin, {510, 533, 557, 582, 608, 635}, {35, 560, 0}, {}, {}),
        R(40000, G::t5, "Fireballer", 5, t5Count, t5Coin, {575, 604, 634, 666, 699}, {25, 625, 20}, {}, {}),
        R(40001, G::t5, "Ironman", 5, t5Count, t5Coin, {570, 599, 629, 660, 693}, {50, 620, 10}, {}, {}),
        R(40002, G::t5, "Nitro", 5, t5Count, t5Coin, {580, 609, 639, 671, 705}, {20, 630, 5}, {}, {}),
    });
}

void SheetAvatarInfo::Init() {
    using G = AvatarInfo::eGrade;
    using C = AvatarInfo::eCategory;
    using S = AvatarInfo::eStattype;
    // BRIAN's {50, 0, 15, 0, 0} reads as wind 50 and concentration 15.
    const std::vector<S> stats{S::wind, S::distance, S::concentration, S::coinbonus, S::time};
    // Name and image are separate arguments because they differ in case, as in "RONALD" and
    // "Ronald".
    auto R = [&](int32_t id, G grade, const char* name, const char* image, std::vector<float> values) {
        // The count limit is 1 for an avatar, against 999 for drivers and balls.
        return std::make_shared<AvatarInfo>(id, grade, name, image, C::avatar, stats, std::move(values), 1);
    };
    SetRows({
        std::make_shared<AvatarInfo>(0, G::none, "NONE", "NONE", C::none, std::vector<S>{S::none},
                                     std::vector<float>{0}, 0),
        R(20000, G::t3, "RONALD", "Ronald", {0, 10, 5, 0, 0}),
        R(20001, G::t3, "ALEXA", "Alexa", {15, 10, 0, 0, 0}),
        R(20002, G::t3, "AVA", "Ava", {0, 0, 20, 10, 5}),
        R(20003, G::t3, "BRIAN", "Brian", {50, 0, 15, 0, 0}),
        R(20004, G::t3, "ZOEY", "Zoey", {5, 12, 0, 0, 0}),
        R(30000, G::t4, "MULLIN", "Mullin", {25, 15, 10, 0, 0}),
    });
}

void SheetBallInfo::Init() {
    using G = BallInfo::eGrade;
    using S = BallInfo::eStattype;
    // The first three places match the avatars, but the fourth and fifth do not: index 3 is
    // backspin here and coinbonus there. Code that handles both classes has to go by stattype and
    // not by position.
    const std::vector<S> stats{S::wind, S::distance, S::concentration, S::backspin, S::bunkerignore};
    auto R = [&](int32_t id, G grade, const char* name, const char* image, std::vector<float> values,
                 const char* desc) {
        return std::make_shared<BallInfo>(id, grade, name, image, stats, std::move(values), 999,
                                          std::vector<std::string>{}, std::vector<std::string>{}, desc);
    };
    // R leaves the custom lists empty, so the default ball is built ahead of the table and
    // completed through its handle. The table then holds this same object.
    auto defaultBall = R(1000, G::t1, "Ball", "GolfBall", {0, 0, 0, 0, 0}, "");
    // Key and value are parallel lists with one entry each; the Rookie driver is tagged in the
    // same way.
    defaultBall->customkey = {"DefaultBall"};
    defaultBall->customvalue = {"DefaultBall"};
    SetRows({
        std::make_shared<BallInfo>(0, G::none, "NONE", "NONE", std::vector<S>{S::none}, std::vector<float>{0}, 0,
                                   std::vector<std::string>{}, std::vector<std::string>{}, ""),
        defaultBall,
        R(10000, G::t2, "SNIPER", "SNIPER", {30, 0, 7, 0, 0}, "Sniper flights against wind like a bullet."),
        R(10001, G::t2, "COMET", "COMET", {0, 7, 0, 0, 0}, "COMET gives you enormous distance."),
        R(10002, G::t2, "PUMPKIN", "PUMPKIN", {0, 5, 5, 0, 0}, "Pumpkin is well balanced in power and control."),
        R(20000, G::t3, "PIERROT", "PIERROT", {0, 10, 0, 60, 0},
          "PIERROT allows you to stop the ball anywhere you want."),
        // The name keeps its trailing blank; the image name has none.
        R(20001, G::t3, "HOTCHILI ", "HOTCHILI", {0, 20, 0, 0, 0},
          "Feel the power of fire! It gives you great distance."),
        R(20002, G::t3, "GHOST", "GHOST", {70, 0, 0, 0, 0}, "Wind is no match to GHOST. "),
        R(20003, G::t3, "DESERTFOX", "DESERTFOX", {0, 0, 0, 0, 60},
          "DESERTFOX enables you to run over the sand like a fox."),
        R(20004, G::t3, "FOCUS", "FOCUS", {0, 0, 30, 0, 0},
          "Want a perfect shot? Focus gives you enormous concentration."),
        R(20005, G::t3, "MONSTER", "MONSTER", {0, 15, 10, 0, 0},
          "MONSTER gives you more power and concentration. You can count on him."),
    });
}

// Ids equal positions in these rows, unlike in the other three sheets. Two rows have category
// none, so a search by category has to expect both ids 0 and 1.
void SheetCurrencyInfo::Init() {
    using C = CurrencyInfo::eCategory;
    // The image name cannot be derived from the name: id 2 is "Jewel" with the image "Jewelry".
    SetRows({
        std::make_shared<CurrencyInfo>(0, "NONE", "NONE", C::none),
        std::make_shared<CurrencyInfo>(1, "None", "None", C::none),
        std::make_shared<CurrencyInfo>(2, "Jewel", "Jewelry", C::jewelry),
        std::make_shared<CurrencyInfo>(3, "Coin", "Coin", C::coin),
    });
}

}  // namespace golf::ItemSheetTypes

/*
 * Turns the game, mode and rule types into the names of their enumerators, with "None" for a
 * number that matches no case, so callers get static text and never null.
 */
#include "game/core/GameTypes.h"

namespace golf {

const char* ToString(EGameType t) {
    switch (t) {
        case EGameType::None: return "None";
        case EGameType::Singleplay: return "Singleplay";
        case EGameType::Multiplay: return "Multiplay";
        case EGameType::AIPlay: return "AIPlay";
        case EGameType::Testplay: return "Testplay";
        case EGameType::Tutorial: return "Tutorial";
        case EGameType::QuickMatch: return "QuickMatch";
    }
    return "None";
}

const char* ToString(EModeType t) {
    switch (t) {
        case EModeType::None: return "None";
        case EModeType::Test: return "Test";
        case EModeType::Singleplay: return "Singleplay";
        case EModeType::Multiplay: return "Multiplay";
        case EModeType::Tutorial: return "Tutorial";
    }
    return "None";
}

// FindRule compares this text with a rule object's name, so changing a returned string breaks the
// lookup of that rule.
const char* ToString(ERuleType t) {
    switch (t) {
        case ERuleType::None: return "None";
        case ERuleType::LongHit: return "LongHit";
        case ERuleType::AddOn: return "AddOn";
    }
    return "None";
}

}  // namespace golf

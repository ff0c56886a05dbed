/*
 * Writes a shot's distance into the golfer's turn record and, for the total rule, passes both
 * resulting distances to the game manager as text.
 */
#include "game/rounds/Rules.h"

#include "game/rounds/GameManager.h"
#include "game/rounds/SyncText.h"

namespace golf {

void BrennickRule::SetBrennick(TurnInfo& t, float d) { t.SetBestDistance(d); }

void TotalDriveRule::SetBrennick(TurnInfo& t, float d) {
    // Comes first, so the texts below include this shot.
    t.SetTotalDistance(d);
    if (GameManager* gm = GameManager::Instance())
        gm->SetDistanceRecorde(gm->IsMyTurn(), sync::FloatText(static_cast<float>(t.bestDistance)),
                               sync::FloatText(static_cast<float>(t.totalDistance)));
}

}  // namespace golf

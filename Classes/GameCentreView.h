#pragma once

// The local game centre's own screen over the game: the board the scripts
// asked to show (GCLib_ShowLeaderboard) as a plain list, title first, drawn
// with the built-in font over every frame until a tap (or Escape) closes
// it. While it shows, it takes the touches; the game goes on under it.

#include "Classes/GameCentre/GCLib.h"

namespace Mirel
{

// The game-centre module's presenter: shows the view (a shown one is
// replaced) and logs its title once.
void ShowGameCentreView(const GameCentreBoardView& view);
// Null while none shows.
const GameCentreBoardView* GetShownGameCentreView();
void CloseGameCentreView();

// The touches and keys while the view shows: true when the view took them.
// A touch's end closes the view; so does Escape.
bool GameCentreViewTakesTouch(bool ended);
bool GameCentreViewTakesKey(int keyCode, bool down);

// Draws the shown view over the frame the player has just drawn.
void DrawGameCentreView();

} // namespace Mirel

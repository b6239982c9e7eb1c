#pragma once

// The platform alert on screen (OSAlertView), drawn over the frame the
// player has just drawn: its box, title, message lines and buttons exactly
// where the alert's layout puts them, so the buttons' hit areas (ButtonAt,
// which the shell's touches go to) are the buttons the player sees.

namespace Mirel
{

// Draws the visible alert, if any, into the frame of the given size in
// pixels; the alert is laid out in the view's points (pointsWidth by
// pointsHeight) and scaled to the frame.
void DrawAlertOverlay(int frameWidth, int frameHeight, float pointsWidth, float pointsHeight);

// The same over the player's own frame and view.
void DrawVisibleAlert();

} // namespace Mirel

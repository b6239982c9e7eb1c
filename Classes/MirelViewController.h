#pragma once

// Orientation: the root view controller's answers to the platform's rotation
// offers, and the engine's own rotation of the view after each frame. On a
// desktop the window takes the orientation's shape; the content is drawn
// upright, as the user of a rotated phone sees it.

#include "Runtime/Misc/ScreenManager.h"

namespace Mirel
{

// What the shell asks of the screen manager and the player settings. The
// defaults stand until the player installs the real ones: portrait
// requested, every orientation allowed, the engine rotating by itself.
struct ShellOrientationQueries
{
    int (*getRequestedOrientation)() = nullptr;
    bool (*isOrientationAllowed)(int bit) = nullptr;
    void (*applyOrientationToScreenManager)(int orientation) = nullptr;
    bool (*useOSAutorotation)() = nullptr;
};
void SetShellOrientationQueries(const ShellOrientationQueries& queries);

// The engine's code and allowed-mask bit of a platform orientation value;
// values outside 1..4 are portrait.
void ConvertInterfaceOrientation(int platformOrientation, int& orientation, int& bit);

class MirelViewController
{
public:
    static bool ShouldAutorotateToInterfaceOrientation(int orientation);
    static void WillRotateToInterfaceOrientation(int orientation);
    static void DidRotateFromInterfaceOrientation(int fromOrientation);
};

// The view's rotation (radians) and bounds (points) for an orientation, for
// a screen of width x height points in portrait.
float GetOrientationTransform(int orientation);
void GetOrientationBounds(int orientation, int screenWidth, int screenHeight, int& width, int& height);

// After each frame: applies the requested orientation when it changed.
void UpdateOrientation();
// The movie player asks for the surface to be rebuilt on the next rotation.
void SetRotationRefreshPending();

} // namespace Mirel

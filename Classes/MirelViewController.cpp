/*
 * Answers the platform's rotation offers and turns the view to the orientation the engine asks
 * for. The platform's path is an offer, then a will-rotate call that records the new orientation,
 * then a did-rotate call that passes it on and rebuilds the surface if needed. The engine's path
 * is UpdateOrientation, which compares the requested or last offered orientation with the applied
 * one. Both work on the shared ShellGLState, so a rotation finished by one is not repeated by the
 * other.
 */
#include "Classes/MirelViewController.h"
#include "Classes/PlatformGLView.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerEntryPoints.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

namespace
{

int DefaultRequestedOrientation()
{
    return kPortrait;
}
bool DefaultIsOrientationAllowed(int)
{
    return true;
}
void DefaultApplyOrientation(int)
{
}
bool DefaultUseOSAutorotation()
{
    return false;
}

// Each member may be null on its own; the wrappers below then use the matching default.
ShellOrientationQueries gQueries;

int QueriedRequestedOrientation()
{
    return (gQueries.getRequestedOrientation ? gQueries.getRequestedOrientation : DefaultRequestedOrientation)();
}
bool IsAllowed(int bit)
{
    return (gQueries.isOrientationAllowed ? gQueries.isOrientationAllowed : DefaultIsOrientationAllowed)(bit);
}
void ApplyQueriedOrientation(int orientation)
{
    (gQueries.applyOrientationToScreenManager ? gQueries.applyOrientationToScreenManager
                                              : DefaultApplyOrientation)(orientation);
}
bool UseOSAutorotation()
{
    return (gQueries.useOSAutorotation ? gQueries.useOSAutorotation : DefaultUseOSAutorotation)();
}

bool IsLandscape(int orientation)
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

// Takes the orientation's shape and rebuilds the surface for it.
void RebuildSurfaceFor(int orientation)
{
    // The context must exist; both callers check it. The view takes its new bounds before the
    // surface is created, because CreateGLSurface works from the view.
    ShellGLState& state = GetShellGLState();
    int width = 0, height = 0;
    GetOrientationBounds(orientation, state.context->GetScreenWidth(), state.context->GetScreenHeight(), width, height);
    state.view.SetBounds(float(width), float(height));
    state.context->SetViewSize(width, height);
    DestroyGLSurface(state.surface);
    CreateGLSurface(state.view, state.surface);
}

} // namespace

void SetShellOrientationQueries(const ShellOrientationQueries& queries)
{
    gQueries = queries;
    SeamRegistry::Note("SetShellOrientationQueries", queries);
}

void ConvertInterfaceOrientation(int platformOrientation, int& orientation, int& bit)
{
    orientation =
        (platformOrientation >= kPortrait && platformOrientation <= kLandscapeRight) ? platformOrientation : kPortrait;
    // Orientations count from 1 and bits from 0: orientation 3 gives 1 << 2 = 4, and an
    // out-of-range 7 becomes portrait with bit 1.
    bit = 1 << (orientation - 1);
}

float GetOrientationTransform(int orientation)
{
    const float pi = 3.14159265358979323846f;
    switch (orientation)
    {
    case kPortraitUpsideDown:
        return pi;
    case kLandscapeLeft:
        return pi / 2.0f;
    case kLandscapeRight:
        return -pi / 2.0f;
    default:
        return 0.0f;
    }
}

void GetOrientationBounds(int orientation, int screenWidth, int screenHeight, int& width, int& height)
{
    // Landscape swaps the sides: a 768 x 1024 screen gives bounds of 1024 x 768.
    width = IsLandscape(orientation) ? screenHeight : screenWidth;
    height = IsLandscape(orientation) ? screenWidth : screenHeight;
}

bool MirelViewController::ShouldAutorotateToInterfaceOrientation(int platformOrientation)
{
    int orientation = 0, bit = 0;
    ConvertInterfaceOrientation(platformOrientation, orientation, bit);
    const int requested = QueriedRequestedOrientation();
    // A fixed request accepts that orientation alone and leaves the allowed mask and the last
    // offer untouched.
    if (requested != kAutoRotation)
        return orientation == requested;
    if (!IsAllowed(bit))
        return false;
    ShellGLState& state = GetShellGLState();
    // Recorded even when the answer below is false: with automatic rotation, UpdateOrientation
    // takes its target from here.
    state.lastOfferedOrientation = orientation;
    return state.rotationRefreshPending || UseOSAutorotation();
}

void MirelViewController::WillRotateToInterfaceOrientation(int platformOrientation)
{
    int bit = 0;
    // Set before the rotation runs, so DidRotateFromInterfaceOrientation can read the new
    // orientation and UpdateOrientation finds nothing left to do for it.
    ConvertInterfaceOrientation(platformOrientation, GetShellGLState().appliedOrientation, bit);
}

void MirelViewController::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    ShellGLState& state = GetShellGLState();
    ApplyQueriedOrientation(state.appliedOrientation);
    // Only a change between portrait and landscape alters the surface's size; turning from
    // landscape left to landscape right keeps it unless a refresh is pending.
    const bool parityChanged = IsLandscape(fromOrientation) != IsLandscape(state.appliedOrientation);
    if ((parityChanged || state.rotationRefreshPending) && state.surfaceExists && state.context)
        RebuildSurfaceFor(state.appliedOrientation);
    state.rotationRefreshPending = false;
}

void UpdateOrientation()
{
    ShellGLState& state = GetShellGLState();
    if (!state.surfaceExists || state.context == nullptr)
        return;
    const int requested = QueriedRequestedOrientation();
    const int target = requested == kAutoRotation ? state.lastOfferedOrientation : requested;
    // Zero is never a converted orientation, so it means that no offer has been recorded.
    if (target == 0 || target == state.appliedOrientation)
        return;

    // The rebuild below destroys the current surface, so the GPU must first finish the work
    // already queued.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->WaitForGPU();
    state.viewTransform = GetOrientationTransform(target);
    ApplyQueriedOrientation(target);

    // Compares with the old orientation, which is why appliedOrientation is assigned only at the
    // end. Between two orientations of the same shape only the transform and the screen manager
    // change.
    if (IsLandscape(state.appliedOrientation) != IsLandscape(target))
    {
        RebuildSurfaceFor(target);
        // Two frames into the new surface before the first is shown.
        state.presentSuppressed = true;
        if (PlayerEntryPoints* player = GetPlayerEntryPoints())
        {
            player->PlayerLoopStep();
            player->PlayerLoopStep();
        }
        // The frames just drawn must be complete before the one explicit present below shows the
        // result.
        if (GfxDevice* device = GetGfxDevicePtr())
            device->WaitForGPU();
        state.presentSuppressed = false;
        PresentRenderbuffer(state.surface);
    }
    state.appliedOrientation = target;
}

void SetRotationRefreshPending()
{
    // Until the next finished rotation, an allowed offer is accepted under automatic rotation even
    // if the OS setting is off, and the surface is rebuilt even if its shape stays the same.
    GetShellGLState().rotationRefreshPending = true;
}

} // namespace Mirel

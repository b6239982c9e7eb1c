/*
 * Hands the view's four touch callbacks straight to the player's input functions, passing each
 * event on unchanged and keeping no touch state here.
 */
#include "Classes/EAGLView.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

namespace Mirel
{

void EAGLView::TouchesBegan(const OSTouchEvent& event)
{
    PlayerTouchesBegan(event);
}

void EAGLView::TouchesMoved(const OSTouchEvent& event)
{
    PlayerTouchesMoved(event);
}

void EAGLView::TouchesEnded(const OSTouchEvent& event)
{
    PlayerTouchesEnded(event);
}

void EAGLView::TouchesCancelled(const OSTouchEvent& event)
{
    PlayerTouchesCancelled(event);
}

} // namespace Mirel

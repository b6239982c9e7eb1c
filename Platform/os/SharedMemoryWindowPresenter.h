#pragma once

// Shows a finished frame in an X window through a shared-memory image
// (the X server's MIT-SHM extension).
//
// For a GL that rasterises on the CPU this is the short way to the window:
// such a GL's own swap copies its back buffer to the X server through the
// connection's socket (the client writes it, the server reads it and copies
// it again), and a compositor context that draws the frame into that back
// buffer adds a full-window textured draw before it. Here the frame is read
// once from the bound framebuffer into memory the server shares, and the
// server copies it into the window. A GPU's GL never comes here: its frame
// would have to be read back over the bus.
//
// The frame is shown only pixel for pixel; a scaled frame is the caller's
// to draw. The frame is read on the caller's thread (the read waits for the
// GL to finish it) straight into the shared image the server copies from;
// turning it over there into the window's row and pixel order and handing
// it to the server happen on a thread of the presenter's own, with an X
// connection of its own. The X headers stay inside the implementation.

#include "Platform/os/OSGLContext.h"

#include <memory>
#include <string>

namespace Mirel
{

class SharedMemoryWindowPresenter
{
public:
    // The presenter for `window` on the Xlib `display`, or null with the
    // reason (no MIT-SHM, a server that cannot attach this process's
    // memory, a window that is not 24-bit true colour).
    static std::unique_ptr<SharedMemoryWindowPresenter> Create(void* display, unsigned long window,
                                                               std::string& reason);
    ~SharedMemoryWindowPresenter();

    // Reads the bound framebuffer's width x height pixels and hands them to
    // the presenter's thread, which puts them at `rect` (GL's bottom-up
    // coordinates, the rect's size the frame's) in a drawable of the given
    // size, black around it. Returns once the frame is read: the next
    // frame's work overlaps its present (FramePresentQueue). False, with
    // nothing drawn and every frame before shown, for a scaled frame, and
    // from the first image the server cannot take on.
    bool Present(int width, int height, const LetterboxRect& rect, int drawableWidth, int drawableHeight);

    // Returns once every frame handed over is in the window.
    void Finish();

private:
    struct State;
    explicit SharedMemoryWindowPresenter(std::unique_ptr<State> state);
    std::unique_ptr<State> m_State;
};

} // namespace Mirel

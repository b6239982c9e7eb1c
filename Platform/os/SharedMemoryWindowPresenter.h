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
// to draw. The X headers stay inside the implementation.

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

    // Reads the bound framebuffer's width x height pixels and puts them at
    // `rect` (GL's bottom-up coordinates, the rect's size the frame's) in a
    // drawable of the given size, black around it. Returns once the server
    // has the request; the image is reused only after the server read it.
    // False, with nothing drawn, for a scaled frame, and from the first
    // image the server cannot take on.
    bool Present(int width, int height, const LetterboxRect& rect, int drawableWidth, int drawableHeight);

private:
    struct State;
    explicit SharedMemoryWindowPresenter(std::unique_ptr<State> state);
    std::unique_ptr<State> m_State;
};

} // namespace Mirel

#include "Platform/os/SharedMemoryWindowPresenter.h"
#include "Platform/os/FramePresentQueue.h"
#include "Platform/os/LibraryFunctions.h"

#include <GLES/gl.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Last: the X headers define short macros (None, Bool, Status) that other
// headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace Mirel
{

// Xlib and its shared-memory extension, opened with the first presenter
// rather than linked: a run without a window maps neither them nor the X
// connection's libraries under them. SDL has Xlib in the process by then.
// (Outside the anonymous namespace: the presenter's state holds it.)
struct SharedMemoryXCalls
{
    decltype(&::XOpenDisplay) OpenDisplay = nullptr;
    decltype(&::XCloseDisplay) CloseDisplay = nullptr;
    decltype(&::XSync) Sync = nullptr;
    decltype(&::XFlush) Flush = nullptr;
    decltype(&::XSetErrorHandler) SetErrorHandler = nullptr;
    decltype(&::XQueryExtension) QueryExtension = nullptr;
    decltype(&::XGetWindowAttributes) GetWindowAttributes = nullptr;
    decltype(&::XCheckTypedEvent) CheckTypedEvent = nullptr;
    decltype(&::XCreateGC) CreateGC = nullptr;
    decltype(&::XFreeGC) FreeGC = nullptr;
    decltype(&::XFillRectangle) FillRectangle = nullptr;
    decltype(&::XShmQueryVersion) ShmQueryVersion = nullptr;
    decltype(&::XShmGetEventBase) ShmGetEventBase = nullptr;
    decltype(&::XShmCreateImage) ShmCreateImage = nullptr;
    decltype(&::XShmAttach) ShmAttach = nullptr;
    decltype(&::XShmDetach) ShmDetach = nullptr;
    decltype(&::XShmPutImage) ShmPutImage = nullptr;
};

namespace
{

// Loaded once (presenters are made on the main thread, but a second
// window's would wait for the first); null with the reason when either
// library cannot serve.
const SharedMemoryXCalls* GetSharedMemoryXCalls(std::string& reason)
{
    static SharedMemoryXCalls* calls = nullptr;
    static std::string error;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       const char* xlib = "libX11.so.6";
                       const char* xext = "libXext.so.6";
                       // Never closed: Xlib stays with SDL's connection until
                       // the process ends.
                       void* x11 = OpenLibrary(xlib, error);
                       void* ext = x11 ? OpenLibrary(xext, error) : nullptr;
                       if (ext == nullptr)
                           return;
                       SharedMemoryXCalls c;
                       bool ok = ResolveLibraryFunction(x11, xlib, "XOpenDisplay", c.OpenDisplay, error);
                       ok = ResolveLibraryFunction(x11, xlib, "XCloseDisplay", c.CloseDisplay, error) && ok;
                       ok = ResolveLibraryFunction(x11, xlib, "XSync", c.Sync, error) && ok;
                       ok = ResolveLibraryFunction(x11, xlib, "XFlush", c.Flush, error) && ok;
                       ok = ResolveLibraryFunction(x11, xlib, "XSetErrorHandler", c.SetErrorHandler, error) && ok;
                       ok = ResolveLibraryFunction(x11, xlib, "XQueryExtension", c.QueryExtension, error) && ok;
                       ok = ResolveLibraryFunction(x11, xlib, "XGetWindowAttributes", c.GetWindowAttributes, error) &&
                            ok;
                       ok = ResolveLibraryFunction(x11, xlib, "XCheckTypedEvent", c.CheckTypedEvent, error) && ok;
                       ok = ResolveLibraryFunction(x11, xlib, "XCreateGC", c.CreateGC, error) && ok;
                       ok = ResolveLibraryFunction(x11, xlib, "XFreeGC", c.FreeGC, error) && ok;
                       ok = ResolveLibraryFunction(x11, xlib, "XFillRectangle", c.FillRectangle, error) && ok;
                       ok = ResolveLibraryFunction(ext, xext, "XShmQueryVersion", c.ShmQueryVersion, error) && ok;
                       ok = ResolveLibraryFunction(ext, xext, "XShmGetEventBase", c.ShmGetEventBase, error) && ok;
                       ok = ResolveLibraryFunction(ext, xext, "XShmCreateImage", c.ShmCreateImage, error) && ok;
                       ok = ResolveLibraryFunction(ext, xext, "XShmAttach", c.ShmAttach, error) && ok;
                       ok = ResolveLibraryFunction(ext, xext, "XShmDetach", c.ShmDetach, error) && ok;
                       ok = ResolveLibraryFunction(ext, xext, "XShmPutImage", c.ShmPutImage, error) && ok;
                       // Never destroyed: a presenter may still go while
                       // static objects do at exit.
                       if (ok)
                           calls = new SharedMemoryXCalls(c);
                   });
    if (calls == nullptr)
        reason = error;
    return calls;
}

// XShmAttach reports a refusal (a server on another machine, memory it may
// not map) as an asynchronous X error; it is caught around one round trip.
bool g_AttachFailed = false;
int CatchAttachError(Display*, XErrorEvent*)
{
    g_AttachFailed = true;
    return 0;
}

// One pixel's red, green, blue, alpha bytes as the window's blue, green, red
// and an opaque top byte.
inline void SwapRedAndBlue(const unsigned char* in, unsigned char* out)
{
    uint32_t pixel;
    std::memcpy(&pixel, in, 4);
    pixel = 0xff000000u | ((pixel & 0xffu) << 16) | (pixel & 0xff00u) | ((pixel >> 16) & 0xffu);
    std::memcpy(out, &pixel, 4);
}

// A row of them. Where the processor has SSE2, four pixels at a time, and
// written past the cache: the image is for the X server, and a store that
// first fetched the line it writes (as ordinary stores do) cost as much as
// the GL's own conversion did. The caller fences the written rows.
void SwapRedAndBlue(const unsigned char* in, unsigned char* out, int width)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x < width && (reinterpret_cast<uintptr_t>(out + 4 * x) & 15) != 0; ++x)
        SwapRedAndBlue(in + 4 * x, out + 4 * x);
    const __m128i green = _mm_set1_epi32(0x0000ff00);
    const __m128i low = _mm_set1_epi32(0x000000ff);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= width; x += 4)
    {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
        const __m128i red = _mm_slli_epi32(_mm_and_si128(p, low), 16);
        const __m128i blue = _mm_and_si128(_mm_srli_epi32(p, 16), low);
        const __m128i q = _mm_or_si128(_mm_or_si128(_mm_and_si128(p, green), opaque), _mm_or_si128(red, blue));
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 4 * x), q);
    }
#endif
    for (; x < width; ++x)
        SwapRedAndBlue(in + 4 * x, out + 4 * x);
}

} // namespace

// The presenter's X side lives on a connection of its own, which only one
// thread uses at a time: the drawing thread while it makes the presenter
// and its images (the present thread is idle then), the present thread
// while it shows frames. SDL's connection, which the main thread reads
// events from, is never touched from the present thread.
struct SharedMemoryWindowPresenter::State
{
    const SharedMemoryXCalls* x = nullptr;
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completionType = 0;

    // Two images, used in turn: one is written while the server may still
    // be copying the other into the window.
    struct Image
    {
        XImage* image = nullptr;
        XShmSegmentInfo segment = {};
        // The serial of the last put from the image: the image is written
        // again only once the server has processed that request.
        unsigned long pendingSerial = 0;
        bool pending = false;
    };
    Image images[2];
    // The image the present thread writes next.
    int next = 0;
    // The drawing thread's record of the images' size (0 before any).
    int imageWidth = 0;
    int imageHeight = 0;
    // An image the server would not take once is not asked for again: the
    // window goes the compositor's way from then on.
    bool failed = false;

    // Made last, ended first: its thread uses everything above.
    std::unique_ptr<FramePresentQueue> queue;

    ~State()
    {
        queue.reset();
        for (Image& image : images)
            DropImage(image);
        if (gc)
            x->FreeGC(display, gc);
        if (display)
            x->CloseDisplay(display);
    }

    // Each put asks for a completion event: reading those (or anything
    // later) tells that the server is done with the image, without a round
    // trip; only a server that is behind is waited for.
    void WaitForServer(Image& image)
    {
        if (!image.pending)
            return;
        XEvent event;
        while (x->CheckTypedEvent(display, completionType, &event))
        {
        }
        if (LastKnownRequestProcessed(display) < image.pendingSerial)
            x->Sync(display, False);
        image.pending = false;
    }

    void DropImage(Image& image)
    {
        if (image.image == nullptr)
            return;
        WaitForServer(image);
        x->ShmDetach(display, &image.segment);
        x->Sync(display, False);
        XDestroyImage(image.image); // frees the XImage, not the segment
        shmdt(image.segment.shmaddr);
        image.image = nullptr;
        image.segment = {};
    }

    // A new image in place of the one there was.
    bool MakeImage(Image& image, int width, int height)
    {
        DropImage(image);
        // The image keeps a pointer to its segment's record: the member.
        XShmSegmentInfo& info = image.segment;
        info = {};
        XImage* made = x->ShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &info, unsigned(width),
                                         unsigned(height));
        if (made == nullptr)
            return false;
        if (made->bits_per_pixel != 32 || made->bytes_per_line != width * 4)
        {
            XDestroyImage(made);
            return false;
        }
        info.shmid = shmget(IPC_PRIVATE, size_t(made->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (info.shmid < 0)
        {
            XDestroyImage(made);
            return false;
        }
        info.shmaddr = made->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
        info.readOnly = False;
        bool attached = info.shmaddr != reinterpret_cast<char*>(-1);
        if (attached)
        {
            x->Sync(display, False);
            g_AttachFailed = false;
            XErrorHandler previous = x->SetErrorHandler(CatchAttachError);
            attached = x->ShmAttach(display, &info) && (x->Sync(display, False), !g_AttachFailed);
            x->SetErrorHandler(previous);
        }
        // Marked for removal at once: the segment goes when both sides
        // detach, also if this process dies.
        shmctl(info.shmid, IPC_RMID, nullptr);
        if (!attached)
        {
            if (info.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(info.shmaddr);
            made->data = nullptr;
            XDestroyImage(made);
            info = {};
            return false;
        }
        image.image = made;
        return true;
    }

    // Both images at a new frame size; called with the present thread idle.
    bool MakeImages(int width, int height)
    {
        imageWidth = imageHeight = 0;
        if (!MakeImage(images[0], width, height) || !MakeImage(images[1], width, height))
            return false;
        imageWidth = width;
        imageHeight = height;
        return true;
    }

    // On the present thread. GL's rows run bottom-up, X's top-down: the
    // rows are turned over into the image, and red and blue swapped into
    // the window's byte order (blue, green, red, unused) on the way. The
    // frame was read as RGBA, in which the GL copies its rows as they are
    // (reading BGRA made the GL convert every pixel).
    void Show(const FramePresentQueue::Frame& frame)
    {
        Image& image = images[next];
        next = 1 - next;
        WaitForServer(image);
        const int width = frame.width;
        const int height = frame.height;
        const size_t stride = size_t(width) * 4;
        unsigned char* out = reinterpret_cast<unsigned char*>(image.image->data);
        for (int r = 0; r < height; ++r)
            SwapRedAndBlue(frame.pixels.data() + stride * size_t(r), out + stride * size_t(height - 1 - r), width);
#if defined(__SSE2__)
        // The streamed rows are in memory before the server is asked to
        // copy them.
        _mm_sfence();
#endif

        // X counts rows from the top.
        const LetterboxRect& rect = frame.rect;
        const int drawableWidth = frame.drawableWidth;
        const int drawableHeight = frame.drawableHeight;
        const int top = drawableHeight - rect.y - rect.height;
        if (rect.x > 0)
            x->FillRectangle(display, window, gc, 0, 0, unsigned(rect.x), unsigned(drawableHeight));
        if (drawableWidth > rect.x + rect.width)
            x->FillRectangle(display, window, gc, rect.x + rect.width, 0, unsigned(drawableWidth - rect.x - rect.width),
                             unsigned(drawableHeight));
        if (top > 0)
            x->FillRectangle(display, window, gc, rect.x, 0, unsigned(rect.width), unsigned(top));
        if (drawableHeight > top + rect.height)
            x->FillRectangle(display, window, gc, rect.x, top + rect.height, unsigned(rect.width),
                             unsigned(drawableHeight - top - rect.height));
        image.pendingSerial = NextRequest(display);
        x->ShmPutImage(display, window, gc, image.image, 0, 0, rect.x, top, unsigned(width), unsigned(height), True);
        image.pending = true;
        x->Flush(display);
    }
};

SharedMemoryWindowPresenter::SharedMemoryWindowPresenter(std::unique_ptr<State> state)
    : m_State(std::move(state))
{
}

SharedMemoryWindowPresenter::~SharedMemoryWindowPresenter() = default;

std::unique_ptr<SharedMemoryWindowPresenter> SharedMemoryWindowPresenter::Create(void* display, unsigned long window,
                                                                                 std::string& reason)
{
    Display* shared = static_cast<Display*>(display);
    if (shared == nullptr)
    {
        reason = "the X server has no shared-memory images";
        return nullptr;
    }
    const SharedMemoryXCalls* x = GetSharedMemoryXCalls(reason);
    if (x == nullptr)
        return nullptr;
    std::unique_ptr<State> state(new State);
    state->x = x;
    // The window's connection serves the window system's events on the
    // main thread; the frames go through a connection of their own.
    Display* d = state->display = x->OpenDisplay(DisplayString(shared));
    if (d == nullptr)
    {
        reason = "a second connection to the X server cannot be opened";
        return nullptr;
    }
    int major = 0, minor = 0;
    Bool pixmaps = False;
    int opcode = 0, firstEvent = 0, firstError = 0;
    // Asked by name first: Xlib prints a line of its own when an
    // extension's library asks a server that lacks it.
    if (!x->QueryExtension(d, "MIT-SHM", &opcode, &firstEvent, &firstError) ||
        !x->ShmQueryVersion(d, &major, &minor, &pixmaps))
    {
        reason = "the X server has no shared-memory images";
        return nullptr;
    }
    XWindowAttributes attributes;
    if (!x->GetWindowAttributes(d, Window(window), &attributes) || attributes.visual == nullptr)
    {
        reason = "the window's visual is unknown";
        return nullptr;
    }
    const Visual* visual = attributes.visual;
    // The frame's bytes go into the image as they are: blue, green, red in
    // the low three bytes of a 32-bit pixel, least significant byte first.
    if (attributes.depth != 24 || visual->c_class != TrueColor || visual->red_mask != 0xff0000 ||
        visual->green_mask != 0xff00 || visual->blue_mask != 0xff || ImageByteOrder(d) != LSBFirst)
    {
        reason = "the window is not 24-bit true colour";
        return nullptr;
    }

    state->window = Window(window);
    state->visual = attributes.visual;
    state->depth = attributes.depth;
    state->completionType = x->ShmGetEventBase(d) + ShmCompletion;
    // A first image proves the server can attach this process's memory.
    if (!state->MakeImage(state->images[0], 1, 1))
    {
        reason = "the X server cannot attach this process's shared memory";
        return nullptr;
    }
    XGCValues values = {};
    values.foreground = 0; // black in true colour
    values.graphics_exposures = False;
    state->gc = x->CreateGC(d, Window(window), GCForeground | GCGraphicsExposures, &values);
    State* shown = state.get();
    state->queue.reset(new FramePresentQueue([shown](const FramePresentQueue::Frame& frame) { shown->Show(frame); }));
    return std::unique_ptr<SharedMemoryWindowPresenter>(new SharedMemoryWindowPresenter(std::move(state)));
}

bool SharedMemoryWindowPresenter::Present(int width, int height, const LetterboxRect& rect, int drawableWidth,
                                          int drawableHeight)
{
    State& s = *m_State;
    const bool refused = s.failed || width <= 0 || height <= 0 || rect.width != width || rect.height != height;
    if (refused || width != s.imageWidth || height != s.imageHeight)
    {
        // Every frame handed over is in the window first: a refused frame
        // goes another way (the compositor's, on another connection), and
        // none still queued may land over it; at a new size (the surface
        // made again) the images are made anew.
        Finish();
        if (refused)
            return false;
        if (!s.MakeImages(width, height))
        {
            s.failed = true;
            return false;
        }
    }
    // The read waits for the GL to finish drawing the frame, as a headless
    // frame's finish does; the rest of the present is the present thread's.
    FramePresentQueue::Frame& frame = s.queue->BeginFrame();
    frame.pixels.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
    frame.width = width;
    frame.height = height;
    frame.rect = rect;
    frame.drawableWidth = drawableWidth;
    frame.drawableHeight = drawableHeight;
    s.queue->SubmitFrame();
    return true;
}

void SharedMemoryWindowPresenter::Finish()
{
    State& s = *m_State;
    s.queue->Drain();
    // The present thread is idle: its connection is this thread's now.
    s.x->Sync(s.display, False);
}

} // namespace Mirel

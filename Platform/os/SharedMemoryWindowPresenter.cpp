#include "Platform/os/SharedMemoryWindowPresenter.h"
#include "Platform/os/FramePresentQueue.h"
#include "Platform/os/LibraryFunctions.h"

#include <GLES/gl.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstring>
#include <mutex>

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
    decltype(&::XCreateGC) CreateGC = nullptr;
    decltype(&::XFreeGC) FreeGC = nullptr;
    decltype(&::XFillRectangle) FillRectangle = nullptr;
    decltype(&::XShmQueryVersion) ShmQueryVersion = nullptr;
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
                       ok = ResolveLibraryFunction(x11, xlib, "XCreateGC", c.CreateGC, error) && ok;
                       ok = ResolveLibraryFunction(x11, xlib, "XFreeGC", c.FreeGC, error) && ok;
                       ok = ResolveLibraryFunction(x11, xlib, "XFillRectangle", c.FillRectangle, error) && ok;
                       ok = ResolveLibraryFunction(ext, xext, "XShmQueryVersion", c.ShmQueryVersion, error) && ok;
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
inline uint32_t SwapRedAndBlue(uint32_t pixel)
{
    return 0xff000000u | ((pixel & 0xffu) << 16) | (pixel & 0xff00u) | ((pixel >> 16) & 0xffu);
}

inline uint32_t LoadPixel(const unsigned char* at)
{
    uint32_t pixel;
    std::memcpy(&pixel, at, 4);
    return pixel;
}

inline void StorePixel(unsigned char* at, uint32_t pixel)
{
    std::memcpy(at, &pixel, 4);
}

#if defined(__SSE2__)
inline __m128i SwapRedAndBlue(__m128i pixels)
{
    const __m128i green = _mm_set1_epi32(0x0000ff00);
    const __m128i low = _mm_set1_epi32(0x000000ff);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    const __m128i red = _mm_slli_epi32(_mm_and_si128(pixels, low), 16);
    const __m128i blue = _mm_and_si128(_mm_srli_epi32(pixels, 16), low);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(pixels, green), opaque), _mm_or_si128(red, blue));
}
#endif

// Rows a and b of `width` pixels trade places, red and blue swapped on the
// way (a row with itself: swapped where it is). Where the processor has
// SSE2, four pixels at a time.
void ExchangeRowsSwappingRedAndBlue(unsigned char* a, unsigned char* b, int width)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= width; x += 4)
    {
        __m128i* atA = reinterpret_cast<__m128i*>(a + 4 * x);
        __m128i* atB = reinterpret_cast<__m128i*>(b + 4 * x);
        const __m128i fromA = _mm_loadu_si128(atA);
        const __m128i fromB = _mm_loadu_si128(atB);
        _mm_storeu_si128(atA, SwapRedAndBlue(fromB));
        _mm_storeu_si128(atB, SwapRedAndBlue(fromA));
    }
#endif
    for (; x < width; ++x)
    {
        const uint32_t fromA = LoadPixel(a + 4 * x);
        const uint32_t fromB = LoadPixel(b + 4 * x);
        StorePixel(a + 4 * x, SwapRedAndBlue(fromB));
        StorePixel(b + 4 * x, SwapRedAndBlue(fromA));
    }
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

    // An image for each of the queue's buffers: the drawing thread reads a
    // frame into one while the present thread shows another and the server
    // copies it into the window.
    struct Image
    {
        XImage* image = nullptr;
        XShmSegmentInfo segment = {};
    };
    Image images[FramePresentQueue::kBufferCount];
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

    void DropImage(Image& image)
    {
        if (image.image == nullptr)
            return;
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

    // Every image at a new frame size; called with the present thread idle.
    bool MakeImages(int width, int height)
    {
        imageWidth = imageHeight = 0;
        for (Image& image : images)
            if (!MakeImage(image, width, height))
                return false;
        imageWidth = width;
        imageHeight = height;
        return true;
    }

    // On the present thread. The frame was read as RGBA straight into its
    // image (the GL copies its rows as they are in that order; reading BGRA
    // made the GL convert every pixel), its rows bottom-up as GL's run. X
    // takes them top-down in the window's byte order (blue, green, red,
    // unused): the rows are turned over where they are, red and blue
    // swapped on the way.
    void Show(const FramePresentQueue::Frame& frame)
    {
        Image& image = images[frame.buffer];
        const int width = frame.width;
        const int height = frame.height;
        const size_t stride = size_t(width) * 4;
        unsigned char* rows = reinterpret_cast<unsigned char*>(image.image->data);
        for (int r = 0; r < (height + 1) / 2; ++r)
            ExchangeRowsSwappingRedAndBlue(rows + stride * size_t(r), rows + stride * size_t(height - 1 - r), width);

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
        x->ShmPutImage(display, window, gc, image.image, 0, 0, rect.x, top, unsigned(width), unsigned(height), False);
        // The image's buffer is handed out again when this returns: the
        // server has copied it into the window by then.
        x->Sync(display, False);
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
    // frame's finish does, and puts it into the image the server copies
    // from; the rest of the present is the present thread's.
    FramePresentQueue::Frame& frame = s.queue->BeginFrame();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, s.images[frame.buffer].image->data);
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

/*
 * Keeps gGL, the table of GL function pointers the device's code calls through, and decides where
 * its entries lead. Core entries are linked directly; extension entries are looked up through EGL
 * once, when the real table is first asked for. While a GLESCallRecorder is installed, gGL holds
 * wrappers that note a call and may pass it on to the real table. Dropping draws swaps three
 * entries for empty functions, on top of either table. The table, the recorder pointer and the
 * drop flag are plain process-wide variables, changed here without locking.
 */
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

#include "Runtime/GfxDevice/opengles/GLESDrawProfile.h"

#include <EGL/egl.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace Mirel
{

namespace
{

template <typename T>
void LoadExtension(T& function, const char* name)
{
    // A non-null address does not prove support: EGL may return one for a function the current
    // context does not offer.
    function = reinterpret_cast<T>(eglGetProcAddress(name));
}

GLESDispatch MakeCoreTable()
{
    // Value initialisation makes the entries not assigned below null, the OES ones among them.
    GLESDispatch table{};
    table.glActiveTexture = &::glActiveTexture;
    table.glAlphaFunc = &::glAlphaFunc;
    table.glBindBuffer = &::glBindBuffer;
    table.glBindTexture = &::glBindTexture;
    table.glBlendFunc = &::glBlendFunc;
    table.glBufferData = &::glBufferData;
    table.glClear = &::glClear;
    table.glClearColor = &::glClearColor;
    table.glClearDepthf = &::glClearDepthf;
    table.glClearStencil = &::glClearStencil;
    table.glClientActiveTexture = &::glClientActiveTexture;
    table.glColor4f = &::glColor4f;
    table.glColorMask = &::glColorMask;
    table.glColorPointer = &::glColorPointer;
    table.glCompressedTexImage2D = &::glCompressedTexImage2D;
    table.glCullFace = &::glCullFace;
    table.glDeleteBuffers = &::glDeleteBuffers;
    table.glDeleteTextures = &::glDeleteTextures;
    table.glDepthFunc = &::glDepthFunc;
    table.glDepthMask = &::glDepthMask;
    table.glDisable = &::glDisable;
    table.glDisableClientState = &::glDisableClientState;
    table.glDrawArrays = &::glDrawArrays;
    table.glDrawElements = &::glDrawElements;
    table.glEnable = &::glEnable;
    table.glEnableClientState = &::glEnableClientState;
    table.glFinish = &::glFinish;
    table.glFogf = &::glFogf;
    table.glFogfv = &::glFogfv;
    table.glFogx = &::glFogx;
    table.glFrontFace = &::glFrontFace;
    table.glGenBuffers = &::glGenBuffers;
    table.glHint = &::glHint;
    table.glIsTexture = &::glIsTexture;
    table.glLightModelf = &::glLightModelf;
    table.glLightModelfv = &::glLightModelfv;
    table.glLightf = &::glLightf;
    table.glLightfv = &::glLightfv;
    table.glLoadIdentity = &::glLoadIdentity;
    table.glLoadMatrixf = &::glLoadMatrixf;
    table.glMaterialf = &::glMaterialf;
    table.glMaterialfv = &::glMaterialfv;
    table.glMatrixMode = &::glMatrixMode;
    table.glNormalPointer = &::glNormalPointer;
    table.glPixelStorei = &::glPixelStorei;
    table.glPolygonOffset = &::glPolygonOffset;
    table.glReadPixels = &::glReadPixels;
    table.glScissor = &::glScissor;
    table.glTexCoordPointer = &::glTexCoordPointer;
    table.glTexEnvf = &::glTexEnvf;
    table.glTexEnvfv = &::glTexEnvfv;
    table.glTexEnvi = &::glTexEnvi;
    table.glTexImage2D = &::glTexImage2D;
    table.glTexParameteri = &::glTexParameteri;
    table.glTexSubImage2D = &::glTexSubImage2D;
    table.glVertexPointer = &::glVertexPointer;
    table.glViewport = &::glViewport;
    table.glCopyTexSubImage2D = &::glCopyTexSubImage2D;
    table.glGetError = &::glGetError;
    table.glGetIntegerv = &::glGetIntegerv;
    return table;
}

GLESDispatch MakeRealTable()
{
    GLESDispatch table = MakeCoreTable();
    LoadExtension(table.glGenFramebuffersOES, "glGenFramebuffersOES");
    LoadExtension(table.glDeleteFramebuffersOES, "glDeleteFramebuffersOES");
    LoadExtension(table.glBindFramebufferOES, "glBindFramebufferOES");
    LoadExtension(table.glFramebufferTexture2DOES, "glFramebufferTexture2DOES");
    LoadExtension(table.glFramebufferRenderbufferOES, "glFramebufferRenderbufferOES");
    LoadExtension(table.glGetFramebufferAttachmentParameterivOES, "glGetFramebufferAttachmentParameterivOES");
    LoadExtension(table.glGenRenderbuffersOES, "glGenRenderbuffersOES");
    LoadExtension(table.glDeleteRenderbuffersOES, "glDeleteRenderbuffersOES");
    LoadExtension(table.glBindRenderbufferOES, "glBindRenderbufferOES");
    LoadExtension(table.glRenderbufferStorageOES, "glRenderbufferStorageOES");
    LoadExtension(table.glGetRenderbufferParameterivOES, "glGetRenderbufferParameterivOES");
    LoadExtension(table.glGenerateMipmapOES, "glGenerateMipmapOES");
    LoadExtension(table.glBindVertexArrayOES, "glBindVertexArrayOES");
    LoadExtension(table.glGenVertexArraysOES, "glGenVertexArraysOES");
    LoadExtension(table.glDeleteVertexArraysOES, "glDeleteVertexArraysOES");
    return table;
}

// The installed recorder, null when there is none; not owned. It enters itself on construction,
// and the destruction of a recorder clears this, so one should live at a time.
GLESCallRecorder* gRecorder = nullptr;

// How many floats a float-array argument of this call carries.
int FloatArrayLength(const char* name)
{
    // Float arrays other than the matrix are read as 4 values whatever the parameter, so while
    // recording a caller must supply four readable floats even where GL would read one.
    return std::strcmp(name, "glLoadMatrixf") == 0 ? 16 : 4;
}

// Turns a call's arguments into doubles, one entry in args for each, so positions match the GL
// signature. The call's name must be set beforehand, because the length of a float array depends
// on it.
struct ArgumentRecorder
{
    GLESRecordedCall& call;

    template <typename T>
    void Add(T value)
    {
        if constexpr (std::is_same_v<T, const GLfloat*>)
        {
            // The address keeps the argument's place in args; the contents are copied to data
            // because the caller's array need not outlive the call.
            call.args.push_back(double(reinterpret_cast<uintptr_t>(value)));
            if (value)
                call.data.insert(call.data.end(), value, value + FloatArrayLength(call.name.c_str()));
        }
        else if constexpr (std::is_same_v<T, const GLuint*>)
        {
            // Only the first name is copied, so deleting three textures records one of them in
            // data. Non-const pointers, such as the output of glGenBuffers, fall to the plain
            // pointer case below: their target is not filled yet.
            call.args.push_back(double(reinterpret_cast<uintptr_t>(value)));
            if (value)
                call.data.push_back(float(*value));
        }
        else if constexpr (std::is_pointer_v<T>)
            call.args.push_back(double(reinterpret_cast<uintptr_t>(value)));
        else
            call.args.push_back(double(value));
    }

    // The comma fold runs left to right, which keeps the arguments in order.
    template <typename... T>
    void operator()(T... values)
    {
        (Add(values), ...);
    }
};

// Defines the wrapper of one listed function. ARGS is the argument list with its parentheses, so
// the same text feeds the recorder and the forwarded call. The null test covers extension
// functions the driver lacks. A call that is not forwarded returns RET(), so glGetError then
// answers 0, which is GL_NO_ERROR.
#define MIREL_GLES_RECORDING(RET, NAME, PARAMS, ARGS)                                                                  \
    RET GL_APIENTRY Record_##NAME PARAMS                                                                               \
    {                                                                                                                  \
        GLESRecordedCall call;                                                                                         \
        call.name = #NAME;                                                                                             \
        ArgumentRecorder{call} ARGS;                                                                                   \
        const bool forward = gRecorder->Forwards();                                                                    \
        gRecorder->Record(std::move(call));                                                                            \
        if (forward && GetRealGLESDispatch().NAME)                                                                     \
            return GetRealGLESDispatch().NAME ARGS;                                                                    \
        return RET();                                                                                                  \
    }
MIREL_GLES_FUNCTIONS(MIREL_GLES_RECORDING)
#undef MIREL_GLES_RECORDING

GLESDispatch MakeRecordingTable()
{
    GLESDispatch table{};
// Each listed function gets a wrapper, even where the real entry is null, so while recording a
// non-null entry says nothing about the driver.
#define MIREL_GLES_RECORDING_ENTRY(RET, NAME, PARAMS, ARGS) table.NAME = &Record_##NAME;
    MIREL_GLES_FUNCTIONS(MIREL_GLES_RECORDING_ENTRY)
#undef MIREL_GLES_RECORDING_ENTRY
    return table;
}

// Remembered apart from the table, so that a recorder coming or going can apply the dropping again
// to the table it installs.
bool gDrawsDropped = false;

// The signatures match the GL calls replaced, so callers go through gGL as usual and need no test
// of their own.
void GL_APIENTRY DroppedDrawArrays(GLenum, GLint, GLsizei)
{
}
void GL_APIENTRY DroppedDrawElements(GLenum, GLsizei, GLenum, const void*)
{
}
void GL_APIENTRY DroppedClear(GLbitfield)
{
}

} // namespace

// The extension entries stay null until a device binds the real table with a
// context current (BindGLESDispatch).
GLESDispatch gGL = MakeCoreTable();

const GLESDispatch& GetRealGLESDispatch()
{
    // What EGL answers on the first call, nulls included, stays for the process; later calls look
    // nothing up.
    static const GLESDispatch table = MakeRealTable();
    return table;
}

void BindGLESDispatch()
{
    // An installed recorder keeps its wrappers, so the calls of a device made meanwhile are
    // recorded too.
    if (gRecorder == nullptr)
    {
        // Copying the whole table also brings back draw entries that had been dropped. The draw
        // profile is applied to gGL, not to the shared real table, which stays as it was looked
        // up.
        gGL = GetRealGLESDispatch();
        ApplyGLESDrawProfile(gGL);
    }
    // A new device starts out drawing.
    gDrawsDropped = false;
}

void SetGLESDrawsDropped(bool dropped)
{
    gDrawsDropped = dropped;
    if (dropped)
    {
        // These replace recording wrappers as well, so a recorder does not see dropped draws and
        // clears.
        gGL.glDrawArrays = &DroppedDrawArrays;
        gGL.glDrawElements = &DroppedDrawElements;
        gGL.glClear = &DroppedClear;
        return;
    }
    // Works on a copy, of which only the three dropped entries are put back. Without a recorder
    // the draw profile is applied first, as in BindGLESDispatch, so that whatever it does to these
    // entries returns with them.
    GLESDispatch table = gRecorder ? MakeRecordingTable() : GetRealGLESDispatch();
    if (gRecorder == nullptr)
        ApplyGLESDrawProfile(table);
    gGL.glDrawArrays = table.glDrawArrays;
    gGL.glDrawElements = table.glDrawElements;
    gGL.glClear = table.glClear;
}

bool AreGLESDrawsDropped()
{
    return gDrawsDropped;
}

std::string GLESRecordedCall::ToString() const
{
    std::string text = name + "(";
    for (size_t i = 0; i < args.size(); ++i)
    {
        char number[32];
        // Nine significant digits tell any two floats apart, and the longest result fits the 32
        // bytes. A clear depth of a half reads glClearDepthf(0.5); array contents held in data are
        // not shown.
        std::snprintf(number, sizeof(number), "%.9g", args[i]);
        text += (i ? ", " : "") + std::string(number);
    }
    return text + ")";
}

GLESCallRecorder::GLESCallRecorder(bool forwardToGL)
    : m_Forward(forwardToGL)
{
    // Must come before SetGLESDrawsDropped, which chooses between wrappers and real functions by
    // this pointer. That call then carries the current drop setting over to the new table.
    gRecorder = this;
    gGL = MakeRecordingTable();
    SetGLESDrawsDropped(gDrawsDropped);
}

GLESCallRecorder::~GLESCallRecorder()
{
    // Cleared first, so that SetGLESDrawsDropped below takes the draw entries from the real table
    // and not from the wrappers.
    gRecorder = nullptr;
    gGL = GetRealGLESDispatch();
    SetGLESDrawsDropped(gDrawsDropped);
}

std::vector<std::string> GLESCallRecorder::Strings() const
{
    std::vector<std::string> texts;
    for (const GLESRecordedCall& call : m_Calls)
        texts.push_back(call.ToString());
    return texts;
}

int GLESCallRecorder::Count(const std::string& name) const
{
    int count = 0;
    for (const GLESRecordedCall& call : m_Calls)
        count += call.name == name ? 1 : 0;
    return count;
}

int GLESCallRecorder::Count(const std::string& name, std::initializer_list<double> leadingArgs) const
{
    int count = 0;
    for (const GLESRecordedCall& call : m_Calls)
    {
        // The size test also keeps args[i++] below within range. Arguments beyond the given ones
        // are ignored, and an empty list counts by name alone.
        if (call.name != name || call.args.size() < leadingArgs.size())
            continue;
        bool same = true;
        size_t i = 0;
        // Values are compared exactly as doubles: a recorded 0.1f does not equal 0.1, so the
        // caller must pass the float value.
        for (double value : leadingArgs)
            same = same && call.args[i++] == value;
        count += same ? 1 : 0;
    }
    return count;
}

} // namespace Mirel

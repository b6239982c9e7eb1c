#pragma once

// Every OpenGL ES call of the device goes through one table of function
// pointers, `gGL`. Normally it holds the GL library's entry points (and the
// extension entry points looked up at run time, null when the driver lacks
// them); a test may switch it to recording, where each call is written down
// with its arguments and optionally still made on the real context.

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdint>
#include <string>
#include <vector>

// The table's entries: return type, name, parameter list, argument list.
#define MIREL_GLES_FUNCTIONS(X)                                                                                        \
    X(void, glActiveTexture, (GLenum a), (a))                                                                          \
    X(void, glAlphaFunc, (GLenum a, GLclampf b), (a, b))                                                               \
    X(void, glBindBuffer, (GLenum a, GLuint b), (a, b))                                                                \
    X(void, glBindTexture, (GLenum a, GLuint b), (a, b))                                                               \
    X(void, glBlendFunc, (GLenum a, GLenum b), (a, b))                                                                 \
    X(void, glBufferData, (GLenum a, GLsizeiptr b, const void* c, GLenum d), (a, b, c, d))                             \
    X(void, glClear, (GLbitfield a), (a))                                                                              \
    X(void, glClearColor, (GLclampf a, GLclampf b, GLclampf c, GLclampf d), (a, b, c, d))                              \
    X(void, glClearDepthf, (GLclampf a), (a))                                                                          \
    X(void, glClearStencil, (GLint a), (a))                                                                            \
    X(void, glClientActiveTexture, (GLenum a), (a))                                                                    \
    X(void, glColor4f, (GLfloat a, GLfloat b, GLfloat c, GLfloat d), (a, b, c, d))                                     \
    X(void, glColorMask, (GLboolean a, GLboolean b, GLboolean c, GLboolean d), (a, b, c, d))                           \
    X(void, glColorPointer, (GLint a, GLenum b, GLsizei c, const void* d), (a, b, c, d))                               \
    X(void, glCompressedTexImage2D,                                                                                    \
      (GLenum a, GLint b, GLenum c, GLsizei d, GLsizei e, GLint f, GLsizei g, const void* h),                          \
      (a, b, c, d, e, f, g, h))                                                                                        \
    X(void, glCullFace, (GLenum a), (a))                                                                               \
    X(void, glDeleteBuffers, (GLsizei a, const GLuint* b), (a, b))                                                     \
    X(void, glDeleteTextures, (GLsizei a, const GLuint* b), (a, b))                                                    \
    X(void, glDepthFunc, (GLenum a), (a))                                                                              \
    X(void, glDepthMask, (GLboolean a), (a))                                                                           \
    X(void, glDisable, (GLenum a), (a))                                                                                \
    X(void, glDisableClientState, (GLenum a), (a))                                                                     \
    X(void, glDrawArrays, (GLenum a, GLint b, GLsizei c), (a, b, c))                                                   \
    X(void, glDrawElements, (GLenum a, GLsizei b, GLenum c, const void* d), (a, b, c, d))                              \
    X(void, glEnable, (GLenum a), (a))                                                                                 \
    X(void, glEnableClientState, (GLenum a), (a))                                                                      \
    X(void, glFinish, (), ())                                                                                          \
    X(void, glFogf, (GLenum a, GLfloat b), (a, b))                                                                     \
    X(void, glFogfv, (GLenum a, const GLfloat* b), (a, b))                                                             \
    X(void, glFogx, (GLenum a, GLfixed b), (a, b))                                                                     \
    X(void, glFrontFace, (GLenum a), (a))                                                                              \
    X(void, glGenBuffers, (GLsizei a, GLuint * b), (a, b))                                                             \
    X(void, glHint, (GLenum a, GLenum b), (a, b))                                                                      \
    X(GLboolean, glIsTexture, (GLuint a), (a))                                                                         \
    X(void, glLightModelf, (GLenum a, GLfloat b), (a, b))                                                              \
    X(void, glLightModelfv, (GLenum a, const GLfloat* b), (a, b))                                                      \
    X(void, glLightf, (GLenum a, GLenum b, GLfloat c), (a, b, c))                                                      \
    X(void, glLightfv, (GLenum a, GLenum b, const GLfloat* c), (a, b, c))                                              \
    X(void, glLoadIdentity, (), ())                                                                                    \
    X(void, glLoadMatrixf, (const GLfloat* a), (a))                                                                    \
    X(void, glMaterialf, (GLenum a, GLenum b, GLfloat c), (a, b, c))                                                   \
    X(void, glMaterialfv, (GLenum a, GLenum b, const GLfloat* c), (a, b, c))                                           \
    X(void, glMatrixMode, (GLenum a), (a))                                                                             \
    X(void, glNormalPointer, (GLenum a, GLsizei b, const void* c), (a, b, c))                                          \
    X(void, glPixelStorei, (GLenum a, GLint b), (a, b))                                                                \
    X(void, glPolygonOffset, (GLfloat a, GLfloat b), (a, b))                                                           \
    X(void, glReadPixels, (GLint a, GLint b, GLsizei c, GLsizei d, GLenum e, GLenum f, void* g),                       \
      (a, b, c, d, e, f, g))                                                                                           \
    X(void, glScissor, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))                                         \
    X(void, glTexCoordPointer, (GLint a, GLenum b, GLsizei c, const void* d), (a, b, c, d))                            \
    X(void, glTexEnvf, (GLenum a, GLenum b, GLfloat c), (a, b, c))                                                     \
    X(void, glTexEnvfv, (GLenum a, GLenum b, const GLfloat* c), (a, b, c))                                             \
    X(void, glTexEnvi, (GLenum a, GLenum b, GLint c), (a, b, c))                                                       \
    X(void, glTexImage2D,                                                                                              \
      (GLenum a, GLint b, GLint c, GLsizei d, GLsizei e, GLint f, GLenum g, GLenum h, const void* i),                  \
      (a, b, c, d, e, f, g, h, i))                                                                                     \
    X(void, glTexParameteri, (GLenum a, GLenum b, GLint c), (a, b, c))                                                 \
    X(void, glTexSubImage2D,                                                                                           \
      (GLenum a, GLint b, GLint c, GLint d, GLsizei e, GLsizei f, GLenum g, GLenum h, const void* i),                  \
      (a, b, c, d, e, f, g, h, i))                                                                                     \
    X(void, glVertexPointer, (GLint a, GLenum b, GLsizei c, const void* d), (a, b, c, d))                              \
    X(void, glViewport, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))                                        \
    X(void, glCopyTexSubImage2D, (GLenum a, GLint b, GLint c, GLint d, GLint e, GLint f, GLsizei g, GLsizei h),        \
      (a, b, c, d, e, f, g, h))                                                                                        \
    X(GLenum, glGetError, (), ())                                                                                      \
    X(void, glGetIntegerv, (GLenum a, GLint * b), (a, b))                                                              \
    X(void, glGenFramebuffersOES, (GLsizei a, GLuint * b), (a, b))                                                     \
    X(void, glDeleteFramebuffersOES, (GLsizei a, const GLuint* b), (a, b))                                             \
    X(void, glBindFramebufferOES, (GLenum a, GLuint b), (a, b))                                                        \
    X(void, glFramebufferTexture2DOES, (GLenum a, GLenum b, GLenum c, GLuint d, GLint e), (a, b, c, d, e))             \
    X(void, glFramebufferRenderbufferOES, (GLenum a, GLenum b, GLenum c, GLuint d), (a, b, c, d))                      \
    X(void, glGetFramebufferAttachmentParameterivOES, (GLenum a, GLenum b, GLenum c, GLint * d), (a, b, c, d))         \
    X(void, glGenRenderbuffersOES, (GLsizei a, GLuint * b), (a, b))                                                    \
    X(void, glDeleteRenderbuffersOES, (GLsizei a, const GLuint* b), (a, b))                                            \
    X(void, glBindRenderbufferOES, (GLenum a, GLuint b), (a, b))                                                       \
    X(void, glRenderbufferStorageOES, (GLenum a, GLenum b, GLsizei c, GLsizei d), (a, b, c, d))                        \
    X(void, glGetRenderbufferParameterivOES, (GLenum a, GLenum b, GLint * c), (a, b, c))                               \
    X(void, glGenerateMipmapOES, (GLenum a), (a))                                                                      \
    X(void, glBindVertexArrayOES, (GLuint a), (a))                                                                     \
    X(void, glGenVertexArraysOES, (GLsizei a, GLuint * b), (a, b))                                                     \
    X(void, glDeleteVertexArraysOES, (GLsizei a, const GLuint* b), (a, b))

namespace Mirel
{

struct GLESDispatch
{
#define MIREL_GLES_MEMBER(ret, name, params, args) ret(GL_APIENTRY* name) params;
    MIREL_GLES_FUNCTIONS(MIREL_GLES_MEMBER)
#undef MIREL_GLES_MEMBER
};

// The table every GL call of the device goes through.
extern GLESDispatch gGL;

// The GL library's own entry points; the extension entries are looked up on
// the first call (a GL context should be current then) and are null when the
// driver has no such function.
const GLESDispatch& GetRealGLESDispatch();
// Puts the real table into gGL unless a recorder is active, with draws not
// dropped; the device calls it at construction, with its context current.
void BindGLESDispatch();

// While on, the table's draws and clears (glDrawArrays, glDrawElements,
// glClear) do nothing and every other call goes on as before; a recorder
// does not see the dropped calls. The device turns it on for frames whose
// pictures nobody reads.
void SetGLESDrawsDropped(bool dropped);
bool AreGLESDrawsDropped();

// One recorded call. Integer and enumeration arguments are kept exactly,
// floats as they were passed, pointers as their address; the values that a
// float-array argument points to are kept in `data` (16 for a matrix, 4 for
// colours, positions and directions).
struct GLESRecordedCall
{
    std::string name;
    std::vector<double> args;
    std::vector<float> data;

    // "glBlendFunc(770, 771)": integers in decimal, floats as printed by %g.
    std::string ToString() const;
};

// While it lives, gGL records every call; with forwarding each call is also
// made on the real context (and answers what GL answers), without it calls
// answer 0 and write no output. Recorders do not nest.
class GLESCallRecorder
{
public:
    explicit GLESCallRecorder(bool forwardToGL);
    ~GLESCallRecorder();
    GLESCallRecorder(const GLESCallRecorder&) = delete;
    GLESCallRecorder& operator=(const GLESCallRecorder&) = delete;

    const std::vector<GLESRecordedCall>& Calls() const { return m_Calls; }
    void Clear() { m_Calls.clear(); }
    // The recorded calls as strings, in order.
    std::vector<std::string> Strings() const;
    // How many calls had this name (and, when given, these leading arguments).
    int Count(const std::string& name) const;
    int Count(const std::string& name, std::initializer_list<double> leadingArgs) const;

    void Record(GLESRecordedCall call) { m_Calls.push_back(std::move(call)); }
    bool Forwards() const { return m_Forward; }

private:
    std::vector<GLESRecordedCall> m_Calls;
    bool m_Forward;
};

} // namespace Mirel

/*
 * Puts counting and timing wrappers around the GL calls of a dispatch table and writes the cost of
 * draws, clears and frames to a text file. ApplyGLESDrawProfile opens the file and installs the
 * wrappers. From then on the state wrappers keep in gProfile a shadow of the GL state that a draw
 * line reports, and pass each call on to the real entry points. A draw is timed first. Its covered
 * area is then worked out on the CPU from the shadowed matrices, viewport, scissor and vertex
 * pointer. EndGLESDrawProfileFrame writes the frame's total and starts the next frame. Without the
 * build option both public functions are empty.
 */
#include "Runtime/GfxDevice/opengles/GLESDrawProfile.h"

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

#ifdef MIREL_DRAW_PROFILE

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace Mirel
{

namespace
{

// The shadowed flags, blend factors, matrices and vertex format start at GL's initial values, so
// they are right from the first draw only if the wrappers are in place before that state is
// changed. The viewport starts empty, and DrawnPixels finds no area until a glViewport call has
// passed through.
struct ProfileState
{
    // Null until the file is open; EndGLESDrawProfileFrame uses this to tell whether profiling is
    // on.
    std::FILE* out = nullptr;
    // The unwrapped entry points. The wrappers call through this copy and not through the table,
    // whose entries point back at the wrappers.
    GLESDispatch real{};
    long calls = 0;
    long frame = 0;
    int drawIndex = 0;
    // Microseconds of the timed draws and clears since the last frame line.
    double frameSpent = 0.0;
    bool blend = false, alphaTest = false, depthTest = false, scissorTest = false;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissor[4] = {0, 0, 0, 0};
    GLenum matrixMode = GL_MODELVIEW;
    float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLint vertexSize = 4;
    GLenum vertexType = GL_FLOAT;
    GLsizei vertexStride = 0;
    const void* vertexPointer = nullptr;
    GLuint arrayBuffer = 0, elementBuffer = 0;
    GLuint texture = 0;
};

ProfileState gProfile;

// Processor time of the calling thread, not wall time: time the thread spends asleep or waiting is
// left out, and so is the work of other threads. Two milliseconds, tv_nsec = 2000000, come out as
// 2000.
double ThreadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) * 1e-3;
}

// The shadow of the matrix that glLoadMatrixf and glLoadIdentity now replace. It is null in the
// other modes, such as the texture matrix, so that loading one of those leaves the two matrices
// used for positions untouched.
float* CurrentMatrix()
{
    return gProfile.matrixMode == GL_PROJECTION ? gProfile.projection
                                                : (gProfile.matrixMode == GL_MODELVIEW ? gProfile.modelview : nullptr);
}

struct Point
{
    float x, y;
};

// The window position of vertex `index`; false when it is behind the eye.
bool WindowPoint(int index, Point& point)
{
    // Only float positions can be read here. Another type or a missing pointer gets the same
    // answer as a hidden vertex, which makes DrawnPixels report -1.
    if (gProfile.vertexType != GL_FLOAT || gProfile.vertexPointer == nullptr)
        return false;
    // A stride of 0 means tightly packed in GL: three floats a vertex give 12 bytes.
    const int stride = gProfile.vertexStride ? gProfile.vertexStride : gProfile.vertexSize * int(sizeof(float));
    const float* v =
        reinterpret_cast<const float*>(static_cast<const char*>(gProfile.vertexPointer) + size_t(index) * stride);
    // Components the array does not have take GL's defaults, z = 0 and w = 1.
    const float in[4] = {v[0], v[1], gProfile.vertexSize > 2 ? v[2] : 0.0f, gProfile.vertexSize > 3 ? v[3] : 1.0f};
    float eye[4], clip[4];
    // GL matrices are stored by columns, so row r is made of the elements r, 4 + r, 8 + r and 12 +
    // r.
    for (int r = 0; r < 4; ++r)
        eye[r] = gProfile.modelview[r] * in[0] + gProfile.modelview[4 + r] * in[1] + gProfile.modelview[8 + r] * in[2] +
                 gProfile.modelview[12 + r] * in[3];
    for (int r = 0; r < 4; ++r)
        clip[r] = gProfile.projection[r] * eye[0] + gProfile.projection[4 + r] * eye[1] +
                  gProfile.projection[8 + r] * eye[2] + gProfile.projection[12 + r] * eye[3];
    // Stops before the division by w, which would mirror points behind the eye and blow up for
    // those close to its plane.
    if (clip[3] <= 1e-6f)
        return false;
    // Maps -1..1 to the viewport: with x = 0 and width 480, a clip x/w of 0 gives (0 + 1) * 0.5 *
    // 480 = 240.
    point.x = (clip[0] / clip[3] + 1.0f) * 0.5f * float(gProfile.viewport[2]) + float(gProfile.viewport[0]);
    point.y = (clip[1] / clip[3] + 1.0f) * 0.5f * float(gProfile.viewport[3]) + float(gProfile.viewport[1]);
    return true;
}

// The area of the triangle inside the rectangle (Sutherland-Hodgman).
double ClippedArea(const Point (&triangle)[3], float x0, float y0, float x1, float y1)
{
    // The polygon is cut by one side of the rectangle after another, each cut working on the
    // result of the one before. The triangle (0,0) (4,0) (0,4) in the square 0..2 first becomes
    // (0,0) (2,0) (2,2) (0,4) at x = 2, then the square itself at y = 2, with an area of 4.
    std::vector<Point> polygon(triangle, triangle + 3), next;
    const auto clip = [&](auto inside, auto cross)
    {
        next.clear();
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            // The modulo joins the last corner to the first. An empty polygon never gets here, so
            // there is no modulo by zero.
            const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            if (inside(a))
                next.push_back(a);
            // The crossing is computed only when the ends lie on different sides of the line, so
            // they differ in that coordinate and the divisions in atX and atY never have a zero
            // divisor.
            if (inside(a) != inside(b))
                next.push_back(cross(a, b));
        }
        polygon.swap(next);
    };
    const auto atX = [](float x)
    {
        return [x](Point a, Point b)
        {
            const float t = (x - a.x) / (b.x - a.x);
            return Point{x, a.y + t * (b.y - a.y)};
        };
    };
    const auto atY = [](float y)
    {
        return [y](Point a, Point b)
        {
            const float t = (y - a.y) / (b.y - a.y);
            return Point{a.x + t * (b.x - a.x), y};
        };
    };
    clip([&](Point p) { return p.x >= x0; }, atX(x0));
    clip([&](Point p) { return p.x <= x1; }, atX(x1));
    clip([&](Point p) { return p.y >= y0; }, atY(y0));
    clip([&](Point p) { return p.y <= y1; }, atY(y1));
    // Shoelace formula: the cross products of neighbouring corners add up to twice the signed
    // area. The sign depends on the winding and is dropped, so back-facing triangles count too.
    double area = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::abs(area) * 0.5;
}

// The pixels the draw's triangles cover (-1: not known).
double DrawnPixels(GLenum mode, int count, const GLushort* indices)
{
    // With a buffer object bound, the pointer given to GL is an offset into the buffer and not an
    // address, so the vertices or indices cannot be read from here.
    if (gProfile.arrayBuffer != 0 || (indices != nullptr && gProfile.elementBuffer != 0))
        return -1.0;
    float x0 = float(gProfile.viewport[0]), y0 = float(gProfile.viewport[1]);
    float x1 = x0 + float(gProfile.viewport[2]), y1 = y0 + float(gProfile.viewport[3]);
    // Narrows the viewport to its overlap with the scissor box: a viewport from 0 to 480 and a
    // scissor at 100 with width 50 leave 100 to 150.
    if (gProfile.scissorTest)
    {
        x0 = std::max(x0, float(gProfile.scissor[0]));
        y0 = std::max(y0, float(gProfile.scissor[1]));
        x1 = std::min(x1, float(gProfile.scissor[0] + gProfile.scissor[2]));
        y1 = std::min(y1, float(gProfile.scissor[1] + gProfile.scissor[3]));
    }
    // Nothing can be visible, so no vertex needs to be read.
    if (x1 <= x0 || y1 <= y0)
        return 0.0;
    const auto vertex = [&](int i) { return indices ? int(indices[i]) : i; };
    double pixels = 0.0;
    // Six vertices make two triangles as a list and four as a strip. Other modes count as no
    // triangles and give 0 pixels, and a strip of fewer than three vertices never enters the loop.
    const int triangles = mode == GL_TRIANGLES ? count / 3 : (mode == GL_TRIANGLE_STRIP ? count - 2 : 0);
    for (int t = 0; t < triangles; ++t)
    {
        // Each strip triangle starts one vertex after the last. Every second one has its winding
        // reversed, which does not matter because ClippedArea drops the sign.
        const int first = mode == GL_TRIANGLES ? 3 * t : t;
        Point triangle[3];
        bool seen = true;
        for (int k = 0; k < 3; ++k)
            seen = seen && WindowPoint(vertex(first + k), triangle[k]);
        // One unusable vertex makes the whole draw unknown, since a partial sum would look like a
        // real measurement.
        if (!seen)
            return -1.0;
        // Overlapping triangles are added up, so the sum can be larger than the rectangle; it
        // measures fill work and not distinct pixels.
        pixels += ClippedArea(triangle, x0, y0, x1, y1);
    }
    return pixels;
}

// Writes one draw line. The enumerations go out as plain numbers, for example 4 for GL_TRIANGLES
// and 5 for GL_TRIANGLE_STRIP.
void Draw(GLenum mode, int count, const GLushort* indices, double pixels, double microseconds)
{
    std::fprintf(gProfile.out, "draw %ld %d %u %d %d %u %u %d %d %u %.0f %ld %.1f\n", gProfile.frame,
                 gProfile.drawIndex++, mode, count, gProfile.blend ? 1 : 0, gProfile.blendSrc, gProfile.blendDst,
                 gProfile.alphaTest ? 1 : 0, gProfile.depthTest ? 1 : 0, gProfile.texture, pixels, gProfile.calls,
                 microseconds);
    // Starts the count for the next draw. Clear lines do not reset it, so it runs on across a
    // clear.
    gProfile.calls = 0;
    (void)indices;
}

// Finishes what came before, then times the draw alone.
template <typename Make>
void TimedDraw(GLenum mode, int count, const GLushort* indices, Make make)
{
    // Goes through the real table so that the profile's own glFinish calls are not counted as the
    // device's.
    gProfile.real.glFinish();
    const double start = ThreadMicroseconds();
    make();
    // GL may put the work off until later; finishing inside the timed span brings it into this
    // draw's time.
    gProfile.real.glFinish();
    const double spent = ThreadMicroseconds() - start;
    gProfile.frameSpent += spent;
    // The area is worked out only after the clock has been read, so its own cost does not enter
    // the result.
    Draw(mode, count, indices, DrawnPixels(mode, count, indices), spent);
}

// Makes a Profile_ function for each entry of the table, which counts the call and returns what
// the real function returns. The wrappers that also follow state end in these, so their calls are
// counted as well.
#define MIREL_GLES_PROFILED(RET, NAME, PARAMS, ARGS)                                                                   \
    RET GL_APIENTRY Profile_##NAME PARAMS                                                                              \
    {                                                                                                                  \
        ++gProfile.calls;                                                                                              \
        return gProfile.real.NAME ARGS;                                                                                \
    }
MIREL_GLES_FUNCTIONS(MIREL_GLES_PROFILED)
#undef MIREL_GLES_PROFILED

void SetFlag(GLenum cap, bool on)
{
    // Only the capabilities that a draw line or DrawnPixels needs are followed; the rest just pass
    // through.
    switch (cap)
    {
    case GL_BLEND:
        gProfile.blend = on;
        break;
    case GL_ALPHA_TEST:
        gProfile.alphaTest = on;
        break;
    case GL_DEPTH_TEST:
        gProfile.depthTest = on;
        break;
    case GL_SCISSOR_TEST:
        gProfile.scissorTest = on;
        break;
    default:
        break;
    }
}

void GL_APIENTRY ProfiledEnable(GLenum cap)
{
    SetFlag(cap, true);
    Profile_glEnable(cap);
}

void GL_APIENTRY ProfiledDisable(GLenum cap)
{
    SetFlag(cap, false);
    Profile_glDisable(cap);
}

void GL_APIENTRY ProfiledBlendFunc(GLenum src, GLenum dst)
{
    gProfile.blendSrc = src;
    gProfile.blendDst = dst;
    Profile_glBlendFunc(src, dst);
}

void GL_APIENTRY ProfiledViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    gProfile.viewport[0] = x, gProfile.viewport[1] = y, gProfile.viewport[2] = w, gProfile.viewport[3] = h;
    Profile_glViewport(x, y, w, h);
}

void GL_APIENTRY ProfiledScissor(GLint x, GLint y, GLsizei w, GLsizei h)
{
    gProfile.scissor[0] = x, gProfile.scissor[1] = y, gProfile.scissor[2] = w, gProfile.scissor[3] = h;
    Profile_glScissor(x, y, w, h);
}

void GL_APIENTRY ProfiledMatrixMode(GLenum mode)
{
    gProfile.matrixMode = mode;
    Profile_glMatrixMode(mode);
}

void GL_APIENTRY ProfiledLoadMatrixf(const GLfloat* m)
{
    // GL copies the matrix during the call, and so does the shadow: the caller may reuse its array
    // afterwards.
    if (float* matrix = CurrentMatrix())
        std::memcpy(matrix, m, 16 * sizeof(float));
    Profile_glLoadMatrixf(m);
}

void GL_APIENTRY ProfiledLoadIdentity()
{
    // In a 4x4 matrix the elements 0, 5, 10 and 15, the multiples of 5, form the diagonal.
    if (float* matrix = CurrentMatrix())
        for (int i = 0; i < 16; ++i)
            matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    Profile_glLoadIdentity();
}

void GL_APIENTRY ProfiledVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    gProfile.vertexSize = size, gProfile.vertexType = type, gProfile.vertexStride = stride;
    // Only the address is kept. The vertices are read at the draw, as GL does with client arrays,
    // so they have to stay valid until then.
    gProfile.vertexPointer = pointer;
    Profile_glVertexPointer(size, type, stride, pointer);
}

void GL_APIENTRY ProfiledBindBuffer(GLenum target, GLuint buffer)
{
    (target == GL_ARRAY_BUFFER ? gProfile.arrayBuffer : gProfile.elementBuffer) = buffer;
    Profile_glBindBuffer(target, buffer);
}

void GL_APIENTRY ProfiledBindTexture(GLenum target, GLuint texture)
{
    gProfile.texture = texture;
    Profile_glBindTexture(target, texture);
}

void GL_APIENTRY ProfiledDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    TimedDraw(mode, count, nullptr, [&] { gProfile.real.glDrawArrays(mode, first, count); });
}

void GL_APIENTRY ProfiledDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    const GLushort* shorts = type == GL_UNSIGNED_SHORT ? static_cast<const GLushort*>(indices) : nullptr;
    TimedDraw(mode, count, shorts, [&] { gProfile.real.glDrawElements(mode, count, type, indices); });
}

// Timed like a draw and added to the frame's total, but written as a line of its own kind: clear,
// frame, mask, microseconds. It does not advance the draw index.
void GL_APIENTRY ProfiledClear(GLbitfield mask)
{
    gProfile.real.glFinish();
    const double start = ThreadMicroseconds();
    gProfile.real.glClear(mask);
    gProfile.real.glFinish();
    const double spent = ThreadMicroseconds() - start;
    gProfile.frameSpent += spent;
    std::fprintf(gProfile.out, "clear %ld %u %.1f\n", gProfile.frame, mask, spent);
}

} // namespace

void EndGLESDrawProfileFrame()
{
    // Profiling was not asked for or the file could not be opened.
    if (gProfile.out == nullptr)
        return;
    std::fprintf(gProfile.out, "frame %ld %.1f\n", gProfile.frame, gProfile.frameSpent);
    ++gProfile.frame;
    gProfile.drawIndex = 0;
    gProfile.frameSpent = 0.0;
}

void ApplyGLESDrawProfile(GLESDispatch& table)
{
    const char* path = std::getenv("MIREL_DRAW_PROFILE");
    if (path == nullptr || *path == '\0')
        return;
    // Opened once and kept. Opening it again with "w" on a later call would empty what has been
    // written so far.
    if (gProfile.out == nullptr)
        gProfile.out = std::fopen(path, "w");
    // Without a file the table is left as it was, and the device runs unprofiled.
    if (gProfile.out == nullptr)
        return;
    // Dropped draws stay dropped: nobody reads those frames.
    const bool dropped = table.glDrawElements != GetRealGLESDispatch().glDrawElements;
    gProfile.real = GetRealGLESDispatch();
// Entries that are null stay null, because callers test them to learn whether the driver has a
// function, as GLESVBO.cpp does for vertex-array objects.
#define MIREL_GLES_PROFILED_ENTRY(RET, NAME, PARAMS, ARGS)                                                             \
    if (table.NAME)                                                                                                    \
        table.NAME = &Profile_##NAME;
    MIREL_GLES_FUNCTIONS(MIREL_GLES_PROFILED_ENTRY)
#undef MIREL_GLES_PROFILED_ENTRY
    table.glEnable = &ProfiledEnable;
    // These entries have to be set after the macro above, which would otherwise overwrite them
    // with the plain counting wrappers.
    table.glDisable = &ProfiledDisable;
    table.glBlendFunc = &ProfiledBlendFunc;
    table.glViewport = &ProfiledViewport;
    table.glScissor = &ProfiledScissor;
    table.glMatrixMode = &ProfiledMatrixMode;
    table.glLoadMatrixf = &ProfiledLoadMatrixf;
    table.glLoadIdentity = &ProfiledLoadIdentity;
    table.glVertexPointer = &ProfiledVertexPointer;
    table.glBindBuffer = &ProfiledBindBuffer;
    table.glBindTexture = &ProfiledBindTexture;
    if (!dropped)
    {
        table.glDrawArrays = &ProfiledDrawArrays;
        table.glDrawElements = &ProfiledDrawElements;
        table.glClear = &ProfiledClear;
    }
}

} // namespace Mirel

#else

namespace Mirel
{

void ApplyGLESDrawProfile(GLESDispatch&)
{
}

void EndGLESDrawProfileFrame()
{
}

} // namespace Mirel

#endif

#pragma once

// What the game's frame draws, with bare OpenGL ES 1.1 calls and nothing
// else, at 640x960 into the bound framebuffer: the tower game as the play
// camera shows it (the 54 blocks of the tower as lit, wood-textured boxes
// put into the world once, in one vertex buffer, drawn with one
// glDrawElements for each of the two woods, and the plinth under them,
// plain lit wood), then its HUD over them in pixels: the two top panels,
// the layer count's three block icons and two digit tiles and the camera
// button (blended quads of the 512x512 HUD atlas, where the in-game strip
// puts them at 640x960) and the five glyphs of the clock (blended quads of
// an alpha font texture). The benchmarks of the bare frame, headless and in
// a window, draw it.

#include "Runtime/Math/Matrix4x4f.h"
#include "tests/support/RenderLoopScene.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace MirelBench
{

using namespace Mirel;
using namespace MirelTest;

constexpr int kBareFrameWidth = 640;
constexpr int kBareFrameHeight = 960;

// The tower level's numbers: the block width (blocks are 3 x 0.6 x 1 of it),
// the plinth, the sky, the two woods' colours and the sun.
constexpr float kBlockWidth = 0.9833f;
inline const Vector3f kPlinthSize(6.0f, 1.0f, 6.0f);
inline const ColorRGBAf kSky(0.55f, 0.74f, 0.93f, 1.0f);
inline const ColorRGBAf kWood(0.80f, 0.58f, 0.34f, 1.0f);
inline const ColorRGBAf kDarkWood(0.62f, 0.42f, 0.24f, 1.0f);
inline const ColorRGBAf kSun(1.0f * 0.76f, 0.97f * 0.76f, 0.9f * 0.76f, 0.76f);
// Towards the sun (30 degrees up, from +x) and the ambient light the scene
// settings give the device (half the level's 0.95 grey).
inline const float kTowardsSun[4] = {0.8660254f, 0.5f, 0.0f, 0.0f};
inline const float kAmbient[4] = {0.475f, 0.475f, 0.475f, 0.475f};
// The play camera: 10 units from (0, 6, 0), turned 225 degrees about the
// vertical and 20 degrees down; a 60-degree field of view.
inline const Vector3f kCameraTarget(0.0f, 6.0f, 0.0f);
constexpr float kCameraDistance = 10.0f;
constexpr float kCameraYaw = 225.0f;
constexpr float kCameraPitch = 20.0f;

struct BareVertex
{
    float x, y, z, nx, ny, nz, u, v;
};

struct HudVertex
{
    float x, y, u, v;
};

// The unit cube's 24 vertices (four a face, with the face's normal and the
// texture's corners) and 36 indices.
inline void MakeBareCube(std::vector<BareVertex>& vertices, std::vector<uint16_t>& indices)
{
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : faces)
    {
        // Two axes across the face, so that (a, b, n) is right-handed.
        const float a[3] = {n[1] + n[2] != 0 ? 1.0f : 0.0f, n[0] != 0 ? 1.0f : 0.0f, 0.0f};
        const float b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
        const uint16_t base = uint16_t(vertices.size());
        for (int corner = 0; corner < 4; ++corner)
        {
            const float s = (corner == 1 || corner == 2) ? 0.5f : -0.5f;
            const float t = corner >= 2 ? 0.5f : -0.5f;
            vertices.push_back({0.5f * n[0] + s * a[0] + t * b[0], 0.5f * n[1] + s * a[1] + t * b[1],
                                0.5f * n[2] + s * a[2] + t * b[2], n[0], n[1], n[2], s + 0.5f, t + 0.5f});
        }
        for (uint16_t k : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + k));
    }
}

inline GLuint MakeBareTexture(GLenum format, int width, int height, int bytesPerTexel, uint8_t fill)
{
    std::vector<uint8_t> texels(size_t(width) * size_t(height) * size_t(bytesPerTexel), fill);
    // Some grain, so that the texture is not one colour.
    for (size_t i = 0; i < texels.size(); i += 7)
        texels[i] = uint8_t(fill ^ (i & 0x3f));
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Every picture of the frame lies within its texture, as the game's
    // textures are clamped.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

// A quad at (x, y) w x h screen pixels (from the bottom left) showing the
// atlas pixels (u0, v0) to (u1, v1) of a texture of the given size.
inline void AppendBareQuad(std::vector<HudVertex>& vertices, std::vector<uint16_t>& indices, float x, float y, float w,
                           float h, float u0, float v0, float u1, float v1, float textureWidth, float textureHeight)
{
    u0 /= textureWidth;
    u1 /= textureWidth;
    v0 /= textureHeight;
    v1 /= textureHeight;
    const uint16_t base = uint16_t(vertices.size());
    vertices.push_back({x, y, u0, v0});
    vertices.push_back({x + w, y, u1, v0});
    vertices.push_back({x + w, y + h, u1, v1});
    vertices.push_back({x, y + h, u0, v1});
    for (uint16_t k : {0, 1, 2, 0, 2, 3})
        indices.push_back(uint16_t(base + k));
}

class BareGameFrame
{
public:
    BareGameFrame()
    {
        // The camera's matrices as the engine makes them.
        RenderLoopScene scene;
        const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), kCameraYaw * float(M_PI) / 180.0f) *
                                     AxisAngleToQuaternion(Vector3f(1, 0, 0), kCameraPitch * float(M_PI) / 180.0f);
        const Vector3f position = kCameraTarget - RotateVectorByQuat(rotation, Vector3f(0, 0, 1)) * kCameraDistance;
        Camera* camera = scene.NewCamera(position, rotation, kBareFrameWidth, kBareFrameHeight);
        m_Projection = camera->GetProjectionMatrix();
        m_View = camera->GetWorldToCameraMatrix();
        // The builder's tower, at the level's block width, and the plinth
        // (its top at the ground) under it. The tower stands still, so its
        // blocks are put into the world once, into one vertex buffer: one
        // draw for each wood, as the engine draws a tower's quiet layers.
        std::vector<BareVertex> cube;
        std::vector<uint16_t> cubeIndices;
        MakeBareCube(cube, cubeIndices);
        std::vector<BareVertex> vertices;
        std::vector<uint16_t> woods[2];
        // Nearest first, so that the depth test spares the blocks behind.
        std::vector<TowerBlockPlacement> blocks = MakeTowerLayout(7);
        std::sort(blocks.begin(), blocks.end(),
                  [&](const TowerBlockPlacement& a, const TowerBlockPlacement& b) {
                      return SqrMagnitude(a.position * kBlockWidth - position) <
                             SqrMagnitude(b.position * kBlockWidth - position);
                  });
        for (const TowerBlockPlacement& block : blocks)
        {
            Matrix4x4f model;
            model.SetTRS(block.position * kBlockWidth, block.rotation,
                         Vector3f(kTowerBlockLength, kTowerBlockHeight, kTowerBlockWidth) * kBlockWidth);
            AppendBox(vertices, woods[(block.layer + block.slot) % 2], cube, cubeIndices, model);
        }
        Matrix4x4f plinth;
        plinth.SetTRS(Vector3f(0, -0.5f * kPlinthSize.y, 0), Quaternionf::identity(), kPlinthSize);
        std::vector<uint16_t> plinthIndices;
        AppendBox(vertices, plinthIndices, cube, cubeIndices, plinth);
        m_Indices = woods[0];
        m_DarkStart = int(m_Indices.size());
        m_Indices.insert(m_Indices.end(), woods[1].begin(), woods[1].end());
        m_PlinthStart = int(m_Indices.size());
        m_Indices.insert(m_Indices.end(), plinthIndices.begin(), plinthIndices.end());
        glGenBuffers(1, &m_Scene);
        glBindBuffer(GL_ARRAY_BUFFER, m_Scene);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(BareVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // The level's wood is a grey 64 x 32 picture, filtered, not mip-mapped.
        m_Wood = MakeBareTexture(GL_RGB, 64, 32, 3, 220);
        m_Atlas = MakeBareTexture(GL_RGBA, 512, 512, 4, 200);
        m_Font = MakeBareTexture(GL_ALPHA, 256, 128, 1, 255);

        // The tower game's HUD at 640x960, texel for pixel: its two top
        // panels, the layer count's three block icons and two digit tiles,
        // and the camera button at the bottom left (atlas pixels from the
        // bottom left).
        const float a = 512.0f;
        AppendBareQuad(m_Panels, m_PanelIndices, 0, 874, 204, 86, 0, 210, 204, 296, a, a);
        AppendBareQuad(m_Panels, m_PanelIndices, 436, 873, 204, 87, 0, 123, 204, 210, a, a);
        AppendBareQuad(m_Panels, m_PanelIndices, 76, 873, 76, 55, 280, 123, 356, 178, a, a);
        AppendBareQuad(m_Panels, m_PanelIndices, 72, 889, 76, 55, 280, 68, 356, 123, a, a);
        AppendBareQuad(m_Panels, m_PanelIndices, 68, 905, 76, 55, 204, 123, 280, 178, a, a);
        AppendBareQuad(m_Panels, m_PanelIndices, 120, 890.5f, 48, 59, 5, 453, 51, 512, a, a);
        AppendBareQuad(m_Panels, m_PanelIndices, 159.5f, 890.5f, 49, 59, 354, 453, 403, 512, a, a);
        AppendBareQuad(m_Panels, m_PanelIndices, 10, 10, 80, 80, 202, 42, 282, 122, a, a);
        // The clock, "00:02": five glyphs of the 12-pixel font.
        const float glyphX[5] = {449, 459, 469, 474, 484};
        const float glyphW[5] = {9, 9, 3, 9, 8};
        for (int c = 0; c < 5; ++c)
            AppendBareQuad(m_Glyphs, m_GlyphIndices, glyphX[c], 896, glyphW[c], c == 2 ? 8 : 12, 16.0f * float(c), 0,
                           16.0f * float(c) + glyphW[c], 12, 256, 128);
    }
    ~BareGameFrame()
    {
        glDeleteBuffers(1, &m_Scene);
        const GLuint textures[3] = {m_Wood, m_Atlas, m_Font};
        glDeleteTextures(3, textures);
    }
    BareGameFrame(const BareGameFrame&) = delete;
    BareGameFrame& operator=(const BareGameFrame&) = delete;

    void DrawTower() const
    {
        glViewport(0, 0, kBareFrameWidth, kBareFrameHeight);
        glClearColor(kSky.r, kSky.g, kSky.b, kSky.a);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m_Projection.GetPtr());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(m_View.GetPtr());
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // The normals are put into the world unit long and the view keeps
        // their length.
        glDisable(GL_NORMALIZE);
        const float black[4] = {0, 0, 0, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, kTowardsSun);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, kSun.GetPtr());
        glLightfv(GL_LIGHT0, GL_AMBIENT, black);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kAmbient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_Wood);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindBuffer(GL_ARRAY_BUFFER, m_Scene);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(BareVertex), nullptr);
        glNormalPointer(GL_FLOAT, sizeof(BareVertex), reinterpret_cast<const void*>(12));
        glTexCoordPointer(2, GL_FLOAT, sizeof(BareVertex), reinterpret_cast<const void*>(24));
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kWood.GetPtr());
        DrawRange(0, m_DarkStart);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kDarkWood.GetPtr());
        DrawRange(m_DarkStart, m_PlinthStart);
        // The plinth is plain wood: no texture.
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kWood.GetPtr());
        DrawRange(m_PlinthStart, int(m_Indices.size()));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_2D);
    }

    void DrawHud() const
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, GLfloat(kBareFrameWidth), 0, GLfloat(kBareFrameHeight), -1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        DrawQuads(m_Atlas, m_Panels, m_PanelIndices);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4f(1, 1, 1, 1);
        DrawQuads(m_Font, m_Glyphs, m_GlyphIndices);
    }

private:
    // A box: the cube's vertices put into the world by the matrix.
    static void AppendBox(std::vector<BareVertex>& vertices, std::vector<uint16_t>& indices,
                          const std::vector<BareVertex>& cube, const std::vector<uint16_t>& cubeIndices,
                          const Matrix4x4f& model)
    {
        const uint16_t base = uint16_t(vertices.size());
        for (const BareVertex& v : cube)
        {
            const Vector3f p = model.MultiplyPoint3(Vector3f(v.x, v.y, v.z));
            const Vector3f n = Normalize(model.MultiplyVector3(Vector3f(v.nx, v.ny, v.nz)));
            vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v});
        }
        for (uint16_t index : cubeIndices)
            indices.push_back(uint16_t(base + index));
    }

    void DrawRange(int first, int end) const
    {
        glDrawElements(GL_TRIANGLES, GLsizei(end - first), GL_UNSIGNED_SHORT, m_Indices.data() + first);
    }

    static void DrawQuads(GLuint texture, const std::vector<HudVertex>& vertices, const std::vector<uint16_t>& indices)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        glVertexPointer(2, GL_FLOAT, sizeof(HudVertex), &vertices[0].x);
        glTexCoordPointer(2, GL_FLOAT, sizeof(HudVertex), &vertices[0].u);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    }

    Matrix4x4f m_Projection, m_View;
    std::vector<uint16_t> m_Indices;
    int m_DarkStart = 0, m_PlinthStart = 0;
    GLuint m_Scene = 0, m_Wood = 0, m_Atlas = 0, m_Font = 0;
    std::vector<HudVertex> m_Panels, m_Glyphs;
    std::vector<uint16_t> m_PanelIndices, m_GlyphIndices;
};

} // namespace MirelBench

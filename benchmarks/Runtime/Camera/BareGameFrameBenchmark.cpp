// What the game's frame draws, put on the screen with bare OpenGL ES 1.1
// calls and nothing else, at 640x960 on the headless Mesa context: the 54
// blocks of the tower (lit, wood-textured boxes from one vertex buffer, one
// glDrawElements each), the plinth under them, then the HUD over them in
// pixels: its three panels and button (blended quads of a 512x512 atlas)
// and the glyphs of its texts (blended quads of an alpha font texture).
// Each frame clears, draws and waits for the GPU. The figure is the cost of
// the frame's pixels alone: tools/window-frame-times.sh sets the player's
// windowed frame (scripts, physics and all) beside it. A baseline of the
// tower alone stands beside it in the same run.

#include "Runtime/Math/Matrix4x4f.h"
#include "benchmarks/support/BaselineRatio.h"
#include "tests/support/HeadlessGLTarget.h"
#include "tests/support/RenderLoopScene.h"

#include <GLES/gl.h>

#include <cstdint>
#include <vector>

using namespace Mirel;
using namespace MirelTest;

namespace
{

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 960;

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
void MakeBareCube(std::vector<BareVertex>& vertices, std::vector<uint16_t>& indices)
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

GLuint MakeTexture(GLenum format, int width, int height, int bytesPerTexel, uint8_t fill)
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
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

void AppendQuad(std::vector<HudVertex>& vertices, std::vector<uint16_t>& indices, float x, float y, float w, float h,
                float u0, float v0, float u1, float v1)
{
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
        // The game's view of its tower: the test scene's camera and layout.
        RenderLoopScene scene;
        TowerRenderScene tower = BuildTowerRenderScene(scene, kFrameWidth, kFrameHeight);
        m_Projection = tower.camera->GetProjectionMatrix();
        const Matrix4x4f view = tower.camera->GetWorldToCameraMatrix();
        for (MeshRenderer* block : tower.blocks)
            m_ModelViews.push_back(view * block->QueryComponent<Transform>()->GetLocalToWorldMatrix());
        // The plinth: a wide flat box under the tower.
        Matrix4x4f plinth;
        plinth.SetTRS(Vector3f(0, -0.25f, 0), Quaternionf::identity(), Vector3f(6.0f, 0.5f, 6.0f));
        m_ModelViews.push_back(view * plinth);

        std::vector<BareVertex> vertices;
        MakeBareCube(vertices, m_CubeIndices);
        glGenBuffers(1, &m_Cube);
        glBindBuffer(GL_ARRAY_BUFFER, m_Cube);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(BareVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_Wood = MakeTexture(GL_RGB, 256, 256, 3, 170);
        m_Atlas = MakeTexture(GL_RGBA, 512, 512, 4, 200);
        m_Font = MakeTexture(GL_ALPHA, 256, 128, 1, 255);

        // The HUD at 640x960 (twice its 320x480 reference): the score and
        // clock panels at the top corners, the camera button at the bottom
        // left, and two texts of 5 glyphs (score and clock) of 18 x 24 pixels.
        AppendQuad(m_Panels, m_PanelIndices, 0, 874, 308, 86, 0.4f, 0.41f, 1.0f, 0.58f);
        AppendQuad(m_Panels, m_PanelIndices, 436, 873, 204, 87, 0.0f, 0.24f, 0.4f, 0.41f);
        AppendQuad(m_Panels, m_PanelIndices, 0, 0, 156, 142, 0.7f, 0.13f, 1.0f, 0.41f);
        for (int text = 0; text < 2; ++text)
        {
            for (int c = 0; c < 5; ++c)
            {
                const float u = float(c) / 16.0f;
                AppendQuad(m_Glyphs, m_GlyphIndices, 54.0f + 386.0f * float(text) + 20.0f * float(c), 900, 18, 24, u,
                           0.0f, u + 1.0f / 16.0f, 0.25f);
            }
        }
    }
    ~BareGameFrame()
    {
        glDeleteBuffers(1, &m_Cube);
        const GLuint textures[3] = {m_Wood, m_Atlas, m_Font};
        glDeleteTextures(3, textures);
    }
    BareGameFrame(const BareGameFrame&) = delete;
    BareGameFrame& operator=(const BareGameFrame&) = delete;

    void DrawTower() const
    {
        glViewport(0, 0, kFrameWidth, kFrameHeight);
        glClearColor(kTowerBackground.r, kTowerBackground.g, kTowerBackground.b, kTowerBackground.a);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(m_Projection.GetPtr());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        const float towardsLight[4] = {0.70710678f, 0.0f, 0.70710678f, 0.0f};
        const float white[4] = {1, 1, 1, 1};
        const float black[4] = {0, 0, 0, 0};
        const float ambient[4] = {0.1f, 0.1f, 0.1f, 0.5f};
        glLightfv(GL_LIGHT0, GL_POSITION, towardsLight);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, black);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kTowerWood.GetPtr());
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_Wood);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindBuffer(GL_ARRAY_BUFFER, m_Cube);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(BareVertex), nullptr);
        glNormalPointer(GL_FLOAT, sizeof(BareVertex), reinterpret_cast<const void*>(12));
        glTexCoordPointer(2, GL_FLOAT, sizeof(BareVertex), reinterpret_cast<const void*>(24));
        for (const Matrix4x4f& modelView : m_ModelViews)
        {
            glLoadMatrixf(modelView.GetPtr());
            glDrawElements(GL_TRIANGLES, GLsizei(m_CubeIndices.size()), GL_UNSIGNED_SHORT, m_CubeIndices.data());
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_NORMAL_ARRAY);
    }

    void DrawHud() const
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, GLfloat(kFrameWidth), 0, GLfloat(kFrameHeight), -1, 100);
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
    static void DrawQuads(GLuint texture, const std::vector<HudVertex>& vertices, const std::vector<uint16_t>& indices)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        glVertexPointer(2, GL_FLOAT, sizeof(HudVertex), &vertices[0].x);
        glTexCoordPointer(2, GL_FLOAT, sizeof(HudVertex), &vertices[0].u);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    }

    Matrix4x4f m_Projection;
    std::vector<Matrix4x4f> m_ModelViews;
    std::vector<uint16_t> m_CubeIndices;
    GLuint m_Cube = 0, m_Wood = 0, m_Atlas = 0, m_Font = 0;
    std::vector<HudVertex> m_Panels, m_Glyphs;
    std::vector<uint16_t> m_PanelIndices, m_GlyphIndices;
};

void BM_BareGameFrame(benchmark::State& state)
{
    HeadlessGLTarget target;
    if (!target.Create(kFrameWidth, kFrameHeight))
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    {
        BareGameFrame frame;
        frame.DrawTower();
        frame.DrawHud();
        glFinish();
        MirelBench::BaselineRatio ratio;
        for (auto _ : state)
        {
            frame.DrawTower();
            frame.DrawHud();
            glFinish();
        }
        ratio.Report(state,
                     [&]
                     {
                         frame.DrawTower();
                         glFinish();
                     });
    }
}
BENCHMARK(BM_BareGameFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

/*
 * Remembers the state that callers can ask back (viewport, matrices, interned states, the shared
 * dynamic buffer) and drops the arguments of the empty overrides. Queries about textures and
 * texture generation answer false, since nothing of that kind is recorded. Render states and the
 * dynamic buffer belong to the device and die with it; vertex buffers and combiner sets belong to
 * the caller until handed to the delete methods.
 */
#pragma once

// A device without a GPU: every call is accepted and draws nothing. Render
// states are interned and combiner sets made as on a real device, and the
// dynamic buffer lends real memory, so callers run their usual paths.

#include "Runtime/GfxDevice/GfxDevice.h"

#include <memory>

namespace Mirel
{

class GfxDeviceNull : public GfxDevice
{
public:
    GfxDeviceNull();
    ~GfxDeviceNull() override;

    void WaitForGPU() override {}
    void InvalidateState() override {}

    void Clear(int, const ColorRGBAf&, float, int) override {}
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int out[4]) const override;
    void SetScissorRect(int, int, int, int) override {}
    void DisableScissor() override {}

    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState*, float) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetNormalizationBackface(int, bool) override {}

    // Resets the world matrix to identity as well, so a world matrix set before this call is lost.
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_World = matrix; }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Projection = matrix; }
    // The matrix getters return references to the members, so a reference kept across a later set
    // shows the new value. Copy the matrix to restore it afterwards.
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }

    void SetLightingAndColorMaterial(bool, bool, int) override {}
    void SetMaterial(const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&, float) override {}
    void SetColor(const ColorRGBAf&) override {}
    void SetAmbient(const ColorRGBAf&) override {}
    void SetLight(int, const GfxLight&) override {}
    void DisableLights(int) override {}
    void SetFog(const GfxFogParams&) override {}
    void DisableFog() override {}

    void SetTexture(int, int, int) override {}
    void SetTextureParams(int, int, int, int, int, bool) override {}
    void DeleteTexture(int) override {}
    // False even for an id just passed to SetTexture, because no ids are kept.
    bool TextureExists(int) override { return false; }

    void SetTextureTransform(int, int, int, bool, const Matrix4x4f&) override {}
    void SetTextureMipBias(int, float) override {}
    void ApplyTextureMatrices() override {}
    bool AnyTexGenFromPositions() const override { return false; }
    bool AnyTexGenFromNormals() const override { return false; }
    bool IsTexGenFromNormals(int) const override { return false; }
    bool IsTexGenFromPositions(int) const override { return false; }

    TextureCombinersGLES* CreateTextureCombiners(int count, const ShaderLab::TextureBinding* bindings,
                                                 const ShaderLab::PropertySheet* sheet) override;
    void DeleteTextureCombiners(TextureCombinersGLES*& combiners) override;
    void SetTextureCombiners(const TextureCombinersGLES*, const ShaderLab::PropertySheet*) override {}
    void InvalidateTextureCombiners() override {}

    VBO* CreateVBO() override;
    // Deletes through the base type, so it takes what CreateVBO returned; null does nothing.
    void DeleteVBO(VBO* vbo) override { delete vbo; }
    DynamicVBO& GetDynamicVBO() override;

    void ImmediateBegin(int) override {}
    void ImmediateVertex(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float) override {}
    void ImmediateEnd() override {}

    // There are no pixels to read.
    bool ReadPixels(int, int, int, int, void*) override { return false; }

private:
    // Owns the state objects, so pointers from the Create calls are good until the device is
    // destroyed.
    GfxRenderStateCache m_States;
    Matrix4x4f m_World, m_View, m_Projection;
    // In the order x, y, width, height; all zero until the first SetViewport.
    int m_Viewport[4] = {0, 0, 0, 0};
    // Empty until the first GetDynamicVBO, which then returns the same buffer on each call.
    std::unique_ptr<DynamicVBO> m_DynamicVBO;
};

} // namespace Mirel

#pragma once

// A material binds a shader to property values: textures with their
// placement, floats and colours. The saved properties are what is stored and
// what scripts and animation edit; the runtime sheet is built from the
// shader's defaults with the saved values laid over them, on first need, and
// is what the passes read. Renderers draw a material pass by pass:
// GetPassCount, then SetPass for each.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/MirelPropertySheet.h"
#include "Runtime/Utilities/ListNode.h"

namespace Mirel
{

class ChannelAssigns;
class Shader;
class Texture;

namespace ShaderLab
{
class PropertySheet;
}

class Material : public NamedObject
{
    MIREL_DECLARE_OBJECT(Material, NamedObject, kMaterialClassID)
    MIREL_DECLARE_TRANSFER()

    Material(BaseAllocator* allocator, ObjectCreationMode mode);
    ~Material() override;

    // Drops the runtime sheet, so that it is rebuilt from the loaded values.
    void AwakeObject(int mode) override;
    // The saved properties become the shader's defaults.
    void Reset() override;
    int GetMemoryFootprint() const override;

    // The shader, or the default shader (magenta) when there is none.
    Shader* GetShader() const;
    void SetShader(Shader* shader);
    // The stored reference (0 when empty).
    int GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }

    // Passes of sub-shader 0.
    int GetPassCount();
    // Applies pass `passIndex` of sub-shader 0 of the shader; the channel
    // assignment to draw with (null for a grab pass).
    const ChannelAssigns* SetPass(int passIndex);
    const ChannelAssigns* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);

    // The queue without the explicit bit; 2000 until the properties are built.
    int GetRenderQueue() const { return m_RenderQueue & 0x7FFFFFFF; }
    int GetRawRenderQueue() const { return m_RenderQueue; }
    // A queue chosen explicitly: building the properties leaves it alone.
    void SetCustomRenderQueue(int queue) { m_RenderQueue = int(unsigned(queue) | 0x80000000u); }

    bool HasProperty(int propertyID);
    float GetFloat(int propertyID);
    void SetFloat(int propertyID, float value);
    // (0, 0, 0, 0) when the sheet has no such vector.
    ColorRGBAf GetColor(int propertyID);
    void SetColor(int propertyID, const ColorRGBAf& color);
    void SetColorIndexed(int propertyID, int component, float value);
    // Null when the saved properties have no such texture.
    Texture* GetTexture(int propertyID) const;
    void SetTexture(int propertyID, Texture* texture);
    // Components 0, 1: scale x, y; 2, 3: offset x, y.
    void SetTextureScaleOffsetComponent(int propertyID, int component, float value);
    void SetTextureRotation(int propertyID, float degrees);

    // The runtime sheet, built first when needed.
    ShaderLab::PropertySheet& GetProperties();
    bool HasRuntimeProperties() const { return m_Properties != nullptr; }
    void BuildProperties();
    void ClearRuntimeProperties();

    const MirelPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    MirelPropertySheet& GetWritableSavedProperties() { return m_SavedProperties; }

    // The instance ID of the renderer this material was copied for (0 for a
    // shared material).
    int GetOwner() const { return m_Owner; }

    // A new material for the shader with the shader's properties saved.
    static Material* CreateMaterial(Shader& shader, int hideFlags);
    // The renderer's own copy of material (made on first call; a null
    // material copies the built-in "Default-Diffuse.mat").
    static Material* GetInstantiatedMaterial(Material* material, Object* renderer, bool allowWithoutPlay);
    // A shared hidden material without shader.
    static Material* GetInternalFallback();

private:
    void AddShaderPropertiesToSaved(const ShaderLab::PropertySheet& defaults);
    void LinkToShader();

    PPtr<Shader> m_Shader;
    ShaderLab::PropertySheet* m_Properties;
    int m_RenderQueue;
    int m_Owner;
    MirelPropertySheet m_SavedProperties;
    ListNode<Material> m_ShaderUserNode;
};

// How GetInstantiatedMaterial finds a built-in material by file name
// ("Default-Diffuse.mat"); installed by whoever loads the built-in resources.
void SetBuiltinMaterialLookup(Material* (*lookup)(const char* name));

} // namespace Mirel

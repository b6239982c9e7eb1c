#pragma once

// One way of drawing an object: a normal pass (render states, lighting,
// material colours, fog and up to eight texture stages) or a grab pass
// (copies the screen into a texture property). Passes are shared between
// sub-shaders by reference count.
//
// This holds what the language says of a pass. The device-side parts (the
// interned render states, the texture-combiner set, applying the pass) live
// with the graphics device, which decides through PassSupport whether a pass
// can draw.

#include "External/shaderlab/Library/ParsedChannels.h"
#include "External/shaderlab/Library/ParsedState.h"
#include "External/shaderlab/Library/TextureBinding.h"
#include "Runtime/Geometry/ChannelAssigns.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

class ErrorList;
class ParserPass;
class ParserGrabPass;

namespace ShaderLab
{

class PropertySheet;

enum PassKind
{
    kPassNormal = 0,
    kPassGrab = 2,
};

class Pass
{
public:
    explicit Pass(PassKind kind);

    void Retain() { ++m_RefCount; }
    // The last release deletes the pass.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    PassKind GetKind() const { return m_Kind; }
    const std::string& GetName() const { return m_Name; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    int GetTag(int tagNameID) const;
    const ParsedState& GetState() const { return m_State; }
    const std::vector<TextureBinding>& GetTextureBindings() const { return m_TextureBindings; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    bool HasVertexProgram() const { return m_HasProgram[1]; }
    bool HasFragmentProgram() const { return m_HasProgram[2]; }
    // A declared program this device cannot use.
    bool IsMarkedUnsupported() const { return m_Unsupported; }
    int GetGrabTextureName() const { return m_GrabTextureName; }
    // What the graphics device keeps for this pass (its render states and
    // combiner set); PassSupport frees it when the pass goes.
    void* GetDeviceData() const { return m_DeviceData; }
    void SetDeviceData(void* data) { m_DeviceData = data; }

    // The light mode from the LIGHTMODE tag or the lighting flag; the word
    // with the soft-vegetation bit is kept.
    int GetLightMode();
    uint32_t GetLightModeWord() const { return m_LightModeWord; }
    bool IsShadowPass() const;

    // The channel assignments this pass needs, merged into the sub-shader's.
    void ComputeChannels(ChannelAssigns& subShaderChannels, const PropertySheet* props);

    friend Pass* BuildPass(const ParserPass& parsed, ErrorList& errors);
    friend Pass* BuildGrabPass(const ParserGrabPass& parsed);

private:
    ~Pass() = default;

    int m_RefCount;
    PassKind m_Kind;
    std::string m_Name;
    ShaderTagMap m_Tags;
    ParsedState m_State;
    std::vector<TextureBinding> m_TextureBindings;
    ChannelAssigns m_Channels;
    bool m_HasProgram[3];
    bool m_Unsupported;
    uint32_t m_LightModeWord;
    int m_GrabTextureName;
    void* m_DeviceData = nullptr;
};

Pass* BuildPass(const ParserPass& parsed, ErrorList& errors);
Pass* BuildGrabPass(const ParserGrabPass& parsed);

class TexEnv;
// The texture environment a texture stage samples, of any dimension; a
// stage that names a matrix property makes the environment read its matrix
// from that property.
TexEnv* GetBindingTexEnv(const TextureBinding& binding, const PropertySheet* props);

// What the graphics device answers about passes. Until a device installs
// its own, a pass is supported unless it declares a program (this device
// accepts none); fixed function is available.
class PassSupport
{
public:
    virtual ~PassSupport() = default;
    virtual bool IsPassSupported(Pass& pass, const PropertySheet* props) = 0;
    virtual bool HasFixedFunction() const = 0;
    // The pass is about to be deleted: frees its device data.
    virtual void ReleasePassData(Pass&) {}
};

PassSupport& GetPassSupport();
// Null puts the built-in answer back.
void SetPassSupport(PassSupport* support);

} // namespace ShaderLab
} // namespace Mirel

#pragma once

// A shader asset: the source text of one shader in the engine's shader
// language, parsed when the object wakes up into its runtime form. A text
// that does not give a sub-shader that can draw leaves the shader on the one
// shared built-in default shader (opaque magenta, always supported), so that
// every material has something to draw with.

#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

#include <string>

namespace Mirel
{

class ChannelAssigns;
class Material;

namespace ShaderLab
{
class IntShader;
class Pass;
class PropertySheet;
} // namespace ShaderLab

class Shader : public TextAsset
{
    MIREL_DECLARE_OBJECT(Shader, TextAsset, kShaderClassID)
    MIREL_DECLARE_TRANSFER()

    Shader(BaseAllocator* allocator, ObjectCreationMode mode);
    ~Shader() override;

    // Parses the script text.
    void AwakeObject(int mode) override;
    // A shader read on the loading thread is parsed on the main thread: by
    // its awake, or when another shader names it first.
    void AwakeOnLoadingThread() override;
    // The name the source gives after the keyword Shader.
    const char* GetName() const override { return m_ShaderName.c_str(); }
    // Replaces the text and parses it again; whether the result can draw.
    bool SetScriptTextChecked(const std::string& text) override;
    const std::string& GetScriptClassName() const override { return m_ShaderName; }

    // Parses text into the runtime shader (the default shader when it has
    // errors or no sub-shader can draw); the old runtime shader is freed.
    void Parse(const char* text, int length);
    // Render paths, queue and shadow passes of the runtime shader.
    void PostLoadSetup();
    // False while the shader draws with the shared default.
    bool IsSupported() const;
    bool NeedsParse() const { return m_NeedsParse; }

    // Applies a pass with a material's sheet; the channel assignment the
    // draw uses (null for a grab pass or an index out of range).
    const ChannelAssigns* ApplyPass(int subShaderIndex, int passIndex, const ShaderLab::PropertySheet* sheet);
    // Passes of sub-shader 0.
    int GetPassCount() const;
    int GetSubShaderCount() const;
    // A new sheet with the shader's default values; the caller owns it.
    ShaderLab::PropertySheet* MakeProperties() const;
    // The runtime shader: its own, the shared default, or null while it
    // waits for its parse.
    ShaderLab::IntShader* GetShaderLabShader() const;
    ShaderLab::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    ShaderLab::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    const std::string& GetShaderName() const { return m_ShaderName; }

    // The materials built from this shader.
    void AddMaterialUser(ListNode<Material>& link);
    int GetMaterialUserCount() const;

    // The shader a material without one draws with (made on first call,
    // hidden and never saved).
    static Shader* GetDefault();
    // The shared default runtime shader.
    static ShaderLab::IntShader* GetDefaultShaderLabShader();
    // At shut-down: frees the shared default runtime shader.
    static void CleanupShared();

private:
    // What draws: the shader's own runtime shader, else the shared default.
    ShaderLab::IntShader* GetDrawnShader() const;

    // The shader's own runtime shader (never the shared default).
    ShaderLab::IntShader* m_Shader;
    ShaderLab::Pass* m_ShadowCasterPass;
    ShaderLab::Pass* m_ShadowCollectorPass;
    List<Material> m_Users;
    std::string m_ShaderName;
    bool m_NeedsParse;
    // Draws with the shared default, which is looked up each time: it is
    // made again after the shaders' state is started over.
    bool m_OnDefault;
};

} // namespace Mirel

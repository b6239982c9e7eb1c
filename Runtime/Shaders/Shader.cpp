/*
 * Turns a shader's text into its runtime form and gives the rest of the engine something to draw
 * with when that fails. Awake, a text change and a lookup by the parser all run Parse and then
 * PostLoadSetup, in that order, since Parse clears the shadow passes that PostLoadSetup finds. A
 * shader is in one of three states: it has its own runtime shader, it is on the shared default, or
 * it waits for its parse with neither. The shared default lives in the shaders' state and is
 * fetched through SharedDefault on each use.
 */
#include "Runtime/Shaders/Shader.h"

#include "External/shaderlab/Library/ErrorList.h"
#include "External/shaderlab/Library/IntShader.h"
#include "External/shaderlab/Library/ParsedShader.h"
#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderParsing.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/SubShader.h"
#include "Runtime/Shaders/DefaultShaderSource.h"
#include "Runtime/Shaders/DevicePassSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShadersState.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Mirel
{

namespace
{

const char kShaderSource[] = "Runtime/Shaders/Shader";
const int kDefaultShaderErrorLine = 506;
const int kNoValidSubShadersLine = 371;

// The shared default runtime shader, parsed on first use.
ShaderLab::IntShader* SharedDefault()
{
    // A reference to the slot in the shared state, so the result is kept there. If the parse gives
    // nothing the slot stays empty, and the next call tries again.
    std::unique_ptr<ShaderLab::IntShader>& shared = gShadersState->defaultShaderLab;
    if (shared)
        return shared.get();
    ErrorList errors;
    ParsedShader* parsed = nullptr;
    // The size of the array includes the closing zero, which is not part of the source, hence the
    // minus one.
    shared.reset(ParseShader(kDefaultShaderSource, static_cast<int>(sizeof(kDefaultShaderSource) - 1), parsed, errors));
    if (!errors.IsEmpty() || !shared)
        ReportLogMessage("Default Shader has errors! Something is wrong.", 0, kShaderSource, kDefaultShaderErrorLine,
                         kLogModeError, 0, 0);
    delete parsed;
    if (shared)
        shared->PostLoadSetup();
    return shared.get();
}

ShaderLab::Pass* FindLightModePass(ShaderLab::IntShader& shader, const char* lightMode)
{
    const int tag = GetTagID("LIGHTMODE");
    const int value = GetTagID(lightMode);
    // Searches in sub-shader order, then pass order, and the first match wins, even when it lies
    // in a later sub-shader than the one being drawn.
    for (int s = 0; s < shader.GetSubShaderCount(); ++s)
    {
        ShaderLab::SubShader& subShader = shader.GetSubShader(s);
        for (int p = 0; p < subShader.GetPassEntryCount(); ++p)
        {
            if (subShader.GetPass(p)->GetTag(tag) == value)
                return subShader.GetPass(p);
        }
    }
    return nullptr;
}

} // namespace

Shader::Shader(BaseAllocator* allocator, ObjectCreationMode mode)
    : TextAsset(allocator, mode)
    , m_Shader(nullptr)
    , m_ShadowCasterPass(nullptr)
    , m_ShadowCollectorPass(nullptr)
    , m_NeedsParse(false)
    , m_OnDefault(true)
{
    SharedDefault();
    // On the loading thread this step is left out; it follows the parse later.
    if (mode != kCreateObjectFromLoadingThread)
        PostLoadSetup();
}

Shader::~Shader()
{
    // Deletes only the shader's own runtime shader. The shared default is never stored in
    // m_Shader, so it cannot be freed from here.
    delete m_Shader;
    m_Shader = nullptr;
    // Only a non-persistent shader takes itself out of the registry; the entry of a persistent one
    // stays.
    if (!IsPersistent() && GetScriptMapperIfExists())
        GetScriptMapperIfExists()->RemoveShader(*this);
    m_Users.ClearList();
    ShadersState* state = gShadersState.TryGet();
    // Empties the slot when the default shader itself dies, so that GetDefault makes a new one
    // instead of returning a dangling pointer.
    if (state && state->defaultShader == this)
        state->defaultShader = nullptr;
}

void Shader::AwakeObject(int mode)
{
    TextAsset::AwakeObject(mode);
    Parse(m_Script.data(), static_cast<int>(m_Script.size()));
    PostLoadSetup();
}

void Shader::AwakeOnLoadingThread()
{
    // Moves a shader still on the default into the waiting state; one that already has its own
    // runtime shader is left alone. The shadow passes are cleared because they came from the
    // shared default.
    if (m_OnDefault)
    {
        m_OnDefault = false;
        m_ShadowCasterPass = nullptr;
        m_ShadowCollectorPass = nullptr;
        m_NeedsParse = true;
    }
}

bool Shader::SetScriptTextChecked(const std::string& text)
{
    m_Script = text;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    Parse(m_Script.data(), static_cast<int>(m_Script.size()));
    PostLoadSetup();
    // The new text is kept even when this is false; the shader then draws with the shared default.
    return IsSupported();
}

void Shader::Parse(const char* text, int length)
{
    // Cleared before parsing because the parser can look this same shader up again through the
    // registry, which must not start a second parse.
    m_NeedsParse = false;
    delete m_Shader;
    // Set to null at once, so that a lookup during the parse below cannot get the freed runtime
    // shader.
    m_Shader = nullptr;
    m_OnDefault = false;

    ErrorList errors;
    ParsedShader* parsed = nullptr;
    ShaderLab::IntShader* result = ParseShader(text, length, parsed, errors);
    // Frees the parse result on every way out, including the early return below.
    std::unique_ptr<ParsedShader> parsedOwner(parsed);
    m_Shader = result;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    // The parser leaves the name in shared state, so it has to be read before another parse can
    // replace it.
    m_ShaderName = GetCurrentShaderName();

    // The parse answers null both for a text with errors and for one that
    // parsed but left no sub-shader that can draw here; only the first is
    // unsupported text.
    const bool parsedWithoutSubShaders =
        (!result && parsed && !errors.HasErrors()) || (result && result->GetSubShaderCount() == 0);
    if (parsedWithoutSubShaders)
    {
        char message[256];
        std::snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", m_ShaderName.c_str());
        ReportLogMessage(message, 0, kShaderSource, kNoValidSubShadersLine, kLogModeError, GetInstanceID(), 0);
        // The result may exist but hold no sub-shaders. m_Shader points to the same object, so it
        // must become null along with the delete.
        delete result;
        m_Shader = nullptr;
        m_OnDefault = true;
        return;
    }
    if (!result)
    {
        // Why the shader draws magenta: each error of the parse, once, with
        // the line the parser gave it.
        for (const ShaderError& error : errors.GetEntries())
        {
            if (error.warning)
                continue;
            // A negative line number means the error has no position, so the message leaves it
            // out.
            const std::string message =
                error.line >= 0 ? Format("Shader error in '%s': %s at line %d", m_ShaderName.c_str(),
                                         error.message.c_str(), error.line)
                                : Format("Shader error in '%s': %s", m_ShaderName.c_str(), error.message.c_str());
            MIREL_LOG_REPORT(message, kLogModeError, GetInstanceID());
        }
        PrintConsoleLevel1("Unsupported: %s\n", m_ShaderName.c_str());
        m_OnDefault = true;
    }
}

void Shader::PostLoadSetup()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    // Uses GetShaderLabShader, not GetDrawnShader: a waiting shader gives null here and gets no
    // shadow passes, while one on the default takes those of the shared default.
    ShaderLab::IntShader* shader = GetShaderLabShader();
    if (!shader)
        return;
    shader->PostLoadSetup();
    m_ShadowCasterPass = FindLightModePass(*shader, "SHADOWCASTER");
    m_ShadowCollectorPass = FindLightModePass(*shader, "SHADOWCOLLECTOR");
}

bool Shader::IsSupported() const
{
    // Also false while the shader waits for its parse, not only after a failed one.
    return m_Shader != nullptr;
}

ShaderLab::IntShader* Shader::GetShaderLabShader() const
{
    // Null while waiting: m_OnDefault is then false and m_Shader is still empty.
    return m_OnDefault ? SharedDefault() : m_Shader;
}

ShaderLab::IntShader* Shader::GetDrawnShader() const
{
    // Differs from GetShaderLabShader only in the waiting state, where drawing already gets the
    // shared default instead of null.
    return m_Shader ? m_Shader : SharedDefault();
}

const ChannelAssigns* Shader::ApplyPass(int subShaderIndex, int passIndex, const ShaderLab::PropertySheet* sheet)
{
    ShaderLab::IntShader* shader = GetDrawnShader();
    if (!shader || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount())
        return nullptr;
    ShaderLab::SubShader& subShader = shader->GetSubShader(subShaderIndex);
    // Checked against the entry count, the same one FindLightModePass walks, rather than the count
    // that GetPassCount reports.
    if (passIndex < 0 || passIndex >= subShader.GetPassEntryCount())
        return nullptr;
    return ShaderLab::ApplyPass(*subShader.GetPass(passIndex), sheet);
}

int Shader::GetPassCount() const
{
    const ShaderLab::IntShader* shader = GetDrawnShader();
    if (!shader || shader->GetSubShaderCount() == 0)
        return 0;
    return shader->GetSubShader(0).GetPassCount();
}

int Shader::GetSubShaderCount() const
{
    const ShaderLab::IntShader* shader = GetDrawnShader();
    return shader ? shader->GetSubShaderCount() : 0;
}

ShaderLab::PropertySheet* Shader::MakeProperties() const
{
    const ShaderLab::IntShader* shader = GetDrawnShader();
    // Reached only when the shader has no runtime shader of its own and the shared default could
    // not be made either; the caller still gets a sheet, an empty one.
    if (!shader)
        return new ShaderLab::PropertySheet();
    return shader->MakePropertySheet();
}

void Shader::AddMaterialUser(ListNode<Material>& link)
{
    m_Users.PushBack(link);
}

int Shader::GetMaterialUserCount() const
{
    return static_cast<int>(m_Users.Count());
}

Shader* Shader::GetDefault()
{
    // A reference to the slot, so the assignment below stores the new shader for later calls; the
    // destructor clears the same slot.
    Shader*& shader = gShadersState->defaultShader;
    if (!shader)
    {
        shader = static_cast<Shader*>(Object::Produce(kShaderClassID));
        if (!shader)
            return nullptr;
        shader->Reset();
        // Drops any runtime shader the new object holds and marks it as on the default, which must
        // come before PostLoadSetup so that the shadow passes are taken from the shared one.
        delete shader->m_Shader;
        shader->m_Shader = nullptr;
        shader->m_OnDefault = true;
        shader->m_ShaderName = "Default";
        shader->PostLoadSetup();
        shader->SetObjectFlags(kHideAndDontSaveFlags);
    }
    return shader;
}

ShaderLab::IntShader* Shader::GetDefaultShaderLabShader()
{
    return SharedDefault();
}

void Shader::CleanupShared()
{
    if (ShadersState* state = gShadersState.TryGet())
        state->defaultShaderLab.reset();
}

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Decided at compile time, so these references are reported only when remapping and never
    // become part of the stored data.
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
    {
        // What the runtime shader uses (fallback, dependencies, borrowed
        // passes) is reported as references, so that it stays loaded.
        if (m_Shader)
        {
            for (int instanceID : m_Shader->GetReferencedShaders())
            {
                // A temporary: the reference is shown to the transfer, and a remapped value is not
                // written back to the runtime shader.
                PPtr<Object> used(instanceID);
                transfer.Transfer(used, "usedScriptsPPtrHack");
            }
            ScriptMapper* registry = GetScriptMapperIfExists();
            if (!m_Shader->GetFallbackName().empty() && registry)
            {
                // The fallback is known only by name, so it is looked up now, former names
                // included, and the reference is null when nothing matches.
                PPtr<Shader> fallback(registry->FindShader(m_Shader->GetFallbackName()));
                transfer.Transfer(fallback, "m_Fallback");
            }
        }
    }
}
MIREL_IMPLEMENT_TRANSFER(Shader)

} // namespace Mirel

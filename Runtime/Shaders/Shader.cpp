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

ShaderLab::IntShader* gDefaultShaderLab = nullptr;
Shader* gDefaultShader = nullptr;

void BuildSharedDefault()
{
    if (gDefaultShaderLab)
        return;
    ErrorList errors;
    ParsedShader* parsed = nullptr;
    gDefaultShaderLab =
        ParseShader(kDefaultShaderSource, static_cast<int>(sizeof(kDefaultShaderSource) - 1), parsed, errors);
    if (!errors.IsEmpty() || !gDefaultShaderLab)
        ReportLogMessage("Default Shader has errors! Something is wrong.", 0, kShaderSource, kDefaultShaderErrorLine,
                         kLogModeError, 0, 0);
    delete parsed;
    if (gDefaultShaderLab)
        gDefaultShaderLab->PostLoadSetup();
}

ShaderLab::Pass* FindLightModePass(ShaderLab::IntShader& shader, const char* lightMode)
{
    const int tag = GetTagID("LIGHTMODE");
    const int value = GetTagID(lightMode);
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
{
    BuildSharedDefault();
    m_Shader = gDefaultShaderLab;
    if (mode != kCreateObjectFromLoadingThread)
        PostLoadSetup();
}

Shader::~Shader()
{
    if (m_Shader != gDefaultShaderLab)
        delete m_Shader;
    m_Shader = nullptr;
    if (!IsPersistent() && GetScriptMapperIfExists())
        GetScriptMapperIfExists()->RemoveShader(*this);
    m_Users.ClearList();
    if (gDefaultShader == this)
        gDefaultShader = nullptr;
}

void Shader::AwakeObject(int mode)
{
    TextAsset::AwakeObject(mode);
    Parse(m_Script.data(), static_cast<int>(m_Script.size()));
    PostLoadSetup();
}

void Shader::AwakeOnLoadingThread()
{
    if (m_Shader == gDefaultShaderLab)
    {
        m_Shader = nullptr;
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
    return IsSupported();
}

void Shader::Parse(const char* text, int length)
{
    m_NeedsParse = false;
    if (m_Shader && m_Shader != gDefaultShaderLab)
        delete m_Shader;
    m_Shader = nullptr;

    ErrorList errors;
    ParsedShader* parsed = nullptr;
    ShaderLab::IntShader* result = ParseShader(text, length, parsed, errors);
    std::unique_ptr<ParsedShader> parsedOwner(parsed);
    m_Shader = result;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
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
        delete result;
        m_Shader = gDefaultShaderLab;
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
            const std::string message =
                error.line >= 0 ? Format("Shader error in '%s': %s at line %d", m_ShaderName.c_str(),
                                         error.message.c_str(), error.line)
                                : Format("Shader error in '%s': %s", m_ShaderName.c_str(), error.message.c_str());
            MIREL_LOG_REPORT(message, kLogModeError, GetInstanceID());
        }
        PrintConsoleLevel1("Unsupported: %s\n", m_ShaderName.c_str());
        m_Shader = gDefaultShaderLab;
    }
}

void Shader::PostLoadSetup()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    if (!m_Shader)
        return;
    m_Shader->PostLoadSetup();
    m_ShadowCasterPass = FindLightModePass(*m_Shader, "SHADOWCASTER");
    m_ShadowCollectorPass = FindLightModePass(*m_Shader, "SHADOWCOLLECTOR");
}

bool Shader::IsSupported() const
{
    return m_Shader != nullptr && m_Shader != gDefaultShaderLab;
}

const ChannelAssigns* Shader::ApplyPass(int subShaderIndex, int passIndex, const ShaderLab::PropertySheet* sheet)
{
    ShaderLab::IntShader* shader = m_Shader ? m_Shader : gDefaultShaderLab;
    if (!shader || subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount())
        return nullptr;
    ShaderLab::SubShader& subShader = shader->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetPassEntryCount())
        return nullptr;
    return ShaderLab::ApplyPass(*subShader.GetPass(passIndex), sheet);
}

int Shader::GetPassCount() const
{
    const ShaderLab::IntShader* shader = m_Shader ? m_Shader : gDefaultShaderLab;
    if (!shader || shader->GetSubShaderCount() == 0)
        return 0;
    return shader->GetSubShader(0).GetPassCount();
}

int Shader::GetSubShaderCount() const
{
    const ShaderLab::IntShader* shader = m_Shader ? m_Shader : gDefaultShaderLab;
    return shader ? shader->GetSubShaderCount() : 0;
}

ShaderLab::PropertySheet* Shader::MakeProperties() const
{
    const ShaderLab::IntShader* shader = m_Shader ? m_Shader : gDefaultShaderLab;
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
    if (!gDefaultShader)
    {
        gDefaultShader = static_cast<Shader*>(Object::Produce(kShaderClassID));
        if (!gDefaultShader)
            return nullptr;
        gDefaultShader->Reset();
        gDefaultShader->m_Shader = gDefaultShaderLab;
        gDefaultShader->m_ShaderName = "Default";
        gDefaultShader->PostLoadSetup();
        gDefaultShader->SetObjectFlags(kHideAndDontSaveFlags);
    }
    return gDefaultShader;
}

ShaderLab::IntShader* Shader::GetDefaultShaderLabShader()
{
    BuildSharedDefault();
    return gDefaultShaderLab;
}

void Shader::CleanupShared()
{
    delete gDefaultShaderLab;
    gDefaultShaderLab = nullptr;
}

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
    {
        // What the runtime shader uses (fallback, dependencies, borrowed
        // passes) is reported as references, so that it stays loaded.
        if (m_Shader && m_Shader != gDefaultShaderLab)
        {
            for (int instanceID : m_Shader->GetReferencedShaders())
            {
                PPtr<Object> used(instanceID);
                transfer.Transfer(used, "usedScriptsPPtrHack");
            }
            ScriptMapper* registry = GetScriptMapperIfExists();
            if (!m_Shader->GetFallbackName().empty() && registry)
            {
                PPtr<Shader> fallback(registry->FindShader(m_Shader->GetFallbackName()));
                transfer.Transfer(fallback, "m_Fallback");
            }
        }
    }
}
MIREL_IMPLEMENT_TRANSFER(Shader)

} // namespace Mirel

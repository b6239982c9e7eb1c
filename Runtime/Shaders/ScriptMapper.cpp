/*
 * Keeps the shaders known by name and answers the shader parser's lookups. One map holds a single
 * name for each shader and is what gets stored; the multimap is its reverse, rebuilt on awake and
 * changed together with it afterwards. A parser request passes from the installed finder to
 * FindShaderForParser, which searches the registry and, if needed, parses the shader it found.
 * That can happen in the middle of another shader's parse, so the shared current shader name is
 * saved and restored around it.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "External/shaderlab/Library/IntShader.h"
#include "External/shaderlab/Library/ShaderParsing.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Shader.h"

namespace Mirel
{

namespace
{

// Former names of built-in shaders and the names they go by now, searched in
// this order with an exact comparison.
const char* const kFormerNames[][2] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
};

class RegistryShaderFinder : public ShaderLab::ShaderFinder
{
public:
    // Either output may be null. On failure the outputs that were passed are still written, the
    // shader as null.
    bool FindShader(const std::string& name, int* instanceID, ShaderLab::IntShader** shader) override
    {
        int id = 0;
        ShaderLab::IntShader* found = FindShaderForParser(name, &id);
        if (instanceID)
            *instanceID = id;
        if (shader)
            *shader = found;
        return found != nullptr;
    }
};

// The parser is handed this object's address, so it needs static storage; it holds no state of its
// own.
RegistryShaderFinder gFinder;

} // namespace

ScriptMapper::ScriptMapper(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
{
}

void ScriptMapper::AwakeObject(int mode)
{
    GlobalGameManager::AwakeObject(mode);
    RebuildIndex();
}

void ScriptMapper::RebuildIndex()
{
    // Without the clear, a second awake would add every pair to the multimap again.
    m_NameIndex.clear();
    for (const auto& entry : m_Shaders)
        m_NameIndex.emplace(entry.second, entry.first);
}

void ScriptMapper::AddShader(Shader& shader)
{
    AddShader(shader, shader.GetName());
}

void ScriptMapper::AddShader(Shader& shader, const std::string& name)
{
    PPtr<Shader> reference(&shader);
    auto existing = m_Shaders.find(reference);
    if (existing != m_Shaders.end())
    {
        // Adding a shader again under the same name changes nothing, so it also keeps its place
        // among shaders of that name.
        if (existing->second == name)
            return;
        // A new name replaces the old one: the old index entry must go first, or the shader would
        // still be found under it.
        RemoveShader(shader);
    }
    m_Shaders[reference] = name;
    // A multimap inserts after existing equal keys, and FindByName relies on that order to prefer
    // the shader added last.
    m_NameIndex.emplace(name, reference);
}

Shader* ScriptMapper::FindByName(const std::string& name)
{
    Shader* answer = nullptr;
    auto range = m_NameIndex.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = it->second;
        if (!shader)
            continue;
        // Hidden means that all the bits of the mask are set; a shader with only some of them
        // counts as visible.
        const bool hidden = (shader->GetObjectFlags() & kHideAndDontSaveFlags) == kHideAndDontSaveFlags;
        // A visible shader always replaces the answer, a hidden one only fills an empty one.
        // Visible A, hidden B, visible C gives C; with two hidden shaders alone, the first stays.
        if (!hidden || !answer)
            answer = shader;
    }
    return answer;
}

Shader* ScriptMapper::FindShader(const std::string& name)
{
    // Current names come first, so a registered shader that uses a former name itself wins over
    // the table.
    if (Shader* shader = FindByName(name))
        return shader;
    for (const auto& pair : kFormerNames)
    {
        if (name == pair[0])
            return FindByName(pair[1]);
    }
    return nullptr;
}

bool ScriptMapper::RemoveShader(Shader& shader)
{
    PPtr<Shader> reference(&shader);
    // Matches by reference over the whole index, so it works without knowing the name the shader
    // was added under.
    for (auto it = m_NameIndex.begin(); it != m_NameIndex.end();)
    {
        if (it->second == reference)
            it = m_NameIndex.erase(it);
        else
            ++it;
    }
    return m_Shaders.erase(reference) != 0;
}

template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}
MIREL_IMPLEMENT_TRANSFER(ScriptMapper)

ScriptMapper* GetScriptMapperIfExists()
{
    return static_cast<ScriptMapper*>(GetManagerPtrFromContext(kScriptMapperSlot));
}

ScriptMapper& GetScriptMapper()
{
    // The registry must already exist here; code that can run without one uses
    // GetScriptMapperIfExists and tests for null.
    return *GetScriptMapperIfExists();
}

ShaderLab::IntShader* FindShaderForParser(const std::string& name, int* instanceID)
{
    if (instanceID)
        *instanceID = 0;
    ScriptMapper* mapper = GetScriptMapperIfExists();
    if (!mapper)
        return nullptr;
    const std::string savedName = GetCurrentShaderName();
    Shader* shader = mapper->FindShader(name);
    // Restored before the null check, so a failed lookup also leaves the outer parse with its own
    // name, which Shader::Parse reads when it ends.
    SetCurrentShaderName(savedName);
    if (!shader)
        return nullptr;
    // Parse clears this flag before it starts, so shaders that name each other do not parse
    // forever. With A naming B and B naming A, the inner lookup of A finds it already being parsed
    // and returns null for its runtime shader.
    if (shader->NeedsParse())
    {
        shader->Parse(shader->GetScript().data(), static_cast<int>(shader->GetScript().size()));
        shader->PostLoadSetup();
        SetCurrentShaderName(savedName);
    }
    if (instanceID)
        *instanceID = shader->GetInstanceID();
    return shader->GetShaderLabShader();
}

void InstallShaderFinder()
{
    ShaderLab::SetShaderFinder(&gFinder);
}

} // namespace Mirel

#pragma once

// The shader registry: turns a shader name into a Shader object. The shader
// language asks it while parsing (Fallback and UsePass name other shaders),
// and it answers for the former names of built-in shaders too.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <map>
#include <string>

namespace Mirel
{

class Shader;

namespace ShaderLab
{
class IntShader;
}

class ScriptMapper : public GlobalGameManager
{
    MIREL_DECLARE_OBJECT(ScriptMapper, GlobalGameManager, kScriptMapperClassID)
    MIREL_DECLARE_TRANSFER()

    ScriptMapper(BaseAllocator* allocator, ObjectCreationMode mode);

    // Rebuilds the name index from the loaded map.
    void AwakeObject(int mode) override;

    // Under the shader's own name, or under a name given (as stored).
    void AddShader(Shader& shader);
    void AddShader(Shader& shader, const std::string& name);
    // The last visible shader of that name (a hidden one only as a last
    // resort), else the shader a former name now goes by; null when none.
    Shader* FindShader(const std::string& name);
    // Whether any entry was removed.
    bool RemoveShader(Shader& shader);
    int GetShaderCount() const { return static_cast<int>(m_Shaders.size()); }

private:
    Shader* FindByName(const std::string& name);
    void RebuildIndex();

    std::map<PPtr<Shader>, std::string> m_Shaders;
    std::multimap<std::string, PPtr<Shader>> m_NameIndex;
};

ScriptMapper& GetScriptMapper();
ScriptMapper* GetScriptMapperIfExists();

// The runtime shader of the shader of that name, parsed first when the
// loading thread left it unparsed; instanceID gets its instance ID or 0.
ShaderLab::IntShader* FindShaderForParser(const std::string& name, int* instanceID);

// Lets the shader language find shaders through the registry.
void InstallShaderFinder();

} // namespace Mirel

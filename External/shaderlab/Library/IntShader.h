#pragma once

// The runtime form of one shader: its sub-shaders (own ones first, then
// copies of the fallback's), the default property values, the render queue
// and what it depends on. Building it from the parsed form keeps only the
// sub-shaders that can draw on this device.

#include "External/shaderlab/Library/SubShaderSelection.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

class ErrorList;
struct ParsedShader;

namespace ShaderLab
{

class PropertySheet;
class SubShader;

class IntShader
{
public:
    IntShader();
    ~IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    // Render paths per sub-shader, the queue from the QUEUE tag and the
    // ignore-projector flag.
    void PostLoadSetup();
    // A deep copy of the defaults; the caller owns it.
    PropertySheet* MakePropertySheet() const;
    int GetTag(int tagNameID, bool firstSubShaderOnly) const;

    int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[index]; }
    int GetActiveSubShaderIndex(int renderPath) const { return m_ActiveSubShader[renderPath]; }
    int GetQueue() const { return m_Queue; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector != 0; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int lod) { m_MaximumLOD = lod; }
    const PropertySheet& GetDefaultProperties() const { return *m_DefaultProperties; }
    const std::string& GetFallbackName() const { return m_FallbackName; }
    const std::vector<std::pair<std::string, std::string>>& GetDependencies() const { return m_Dependencies; }
    const std::vector<int>& GetReferencedShaders() const { return m_ReferencedShaders; }

    friend IntShader* BuildIntShader(const ParsedShader& parsed, ErrorList& errors);

private:
    std::vector<SubShader*> m_SubShaders;
    int m_ActiveSubShader[kRenderPathCount];
    int m_Queue;
    int m_MaximumLOD;
    uint8_t m_IgnoreProjector;
    PropertySheet* m_DefaultProperties;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;
    std::vector<int> m_ReferencedShaders;
};

IntShader* BuildIntShader(const ParsedShader& parsed, ErrorList& errors);

// How the build finds the shaders a fallback, a dependency or a UsePass
// names: the shader registry installs one. Without it no shader is found.
class ShaderFinder
{
public:
    virtual ~ShaderFinder() = default;
    // The instance ID and runtime shader of the shader of that name (the
    // shader may be parsed first); false when there is none.
    virtual bool FindShader(const std::string& name, int* instanceID, IntShader** shader) = 0;
};

void SetShaderFinder(ShaderFinder* finder);
ShaderFinder* GetShaderFinder();

} // namespace ShaderLab
} // namespace Mirel

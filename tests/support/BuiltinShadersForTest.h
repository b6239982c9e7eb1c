#pragma once

// The engine's own built-in shaders ("Internal-BlitCopy.shader",
// "Internal-Flare.shader", "Internal-Halo.shader") in the global built-in
// resource table, for render tests that run without a data folder. The
// shader text is read from the description that the data-folder builder
// writes into every player's built-in resources, so tests draw with exactly
// what the player draws with. The table is filled once per process with
// fixed instance IDs; EnsureBuiltinShadersForTest makes (again, after a test
// destroyed every object) the shaders under those IDs, and a test that filled
// the table empties it again with ResetBuiltinShadersForTest (other tests
// expect a table without rows).

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LayerState.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#ifndef MIREL_TEST_SOURCE_DIR
#error "BuiltinShadersForTest.h needs MIREL_TEST_SOURCE_DIR"
#endif

namespace MirelTest
{

struct BuiltinShaderForTest
{
    int localIdentifier;
    const char* label;
};

const BuiltinShaderForTest kBuiltinShadersForTest[] = {
    {66, "BlitCopyShader"},
    {102, "FlareShader"},
    {105, "HaloShader"},
};

// Far above the runtime instance IDs a test process hands out.
inline int BuiltinShaderInstanceIDForTest(int localIdentifier)
{
    return 0x30000000 + localIdentifier * 2;
}

// The "m_Script" text of the object with that label in the description.
inline std::string ReadBuiltinShaderText(const char* label)
{
    std::ifstream file(std::string(MIREL_TEST_SOURCE_DIR) + "/tools/databuilder/builtin/defaultShaders.json");
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    size_t at = text.find(std::string("\"label\": \"") + label + "\"");
    if (at == std::string::npos)
        throw std::runtime_error(std::string("no built-in shader labelled ") + label);
    at = text.find("\"m_Script\": \"", at);
    if (at == std::string::npos)
        throw std::runtime_error(std::string("no shader text for ") + label);
    std::string script;
    for (size_t i = at + 13; i < text.size() && text[i] != '"'; ++i)
    {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size())
        {
            c = text[++i];
            if (c == 'n')
                c = '\n';
            else if (c == 't')
                c = '\t';
        }
        script += c;
    }
    return script;
}

inline int BuiltinShaderTableInstanceID(const std::string&, int localIdentifier)
{
    return BuiltinShaderInstanceIDForTest(localIdentifier);
}

// The shader classes must be registered.
inline void EnsureBuiltinShadersForTest()
{
    Mirel::InitializeBuiltinResources(&BuiltinShaderTableInstanceID);
    for (const BuiltinShaderForTest& builtin : kBuiltinShadersForTest)
    {
        const int instanceID = BuiltinShaderInstanceIDForTest(builtin.localIdentifier);
        if (Mirel::Object::LookupInstanceID(instanceID))
            continue;
        Mirel::Shader* shader =
            static_cast<Mirel::Shader*>(Mirel::Object::Produce(Mirel::Shader::kClassID, instanceID));
        shader->AssignScriptText(ReadBuiltinShaderText(builtin.label));
        shader->AwakeObject(Mirel::kDidLoadFromDisk);
    }
}

// The table lives in the player's state: empty and not ready again, as
// before start-up, with the rest of that state.
inline void ResetBuiltinShadersForTest()
{
    Mirel::ResetLayerStateForTests("player runtime");
}

} // namespace MirelTest

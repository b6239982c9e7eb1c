/*
 * Classifies program texts by their prefix and caches one entry per distinct text, with a null
 * program, since none is ever made here. GetOrCreateGpuProgram looks the text up first and reports
 * a problem just when it adds the entry. The cache sits in the graphics device's record, which
 * must be installed before any call that reaches it. The parameter lists at the end are
 * independent of the cache.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsDeviceState.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <map>

namespace Mirel
{

// A program this device could run; none is ever made, so the class only
// carries its reference count and the text it is cached under.
class GpuProgram
{
public:
    int references = 1;
    std::string text;
};

namespace
{

// Matched at the very start of the text, which is why the forms beginning with "3.0-" need entries
// of their own.
const char* const kKnownPrefixes[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL",
                                      "!!GLES",     "vs_1_1",         "vs_2_0",     "vs_3_0",         "ps_2_0",
                                      "ps_3_0",     "vs_dx11",        "ps_dx11",    "vs_360",         "ps_360",
                                      "sce_vp_rsx", "sce_fp_rsx",     "agal_vs",    "agal_ps"};
// Kept out of the list above because it leads to a console message, neither a plain match nor an
// error.
const char kATIPrefix[] = "!!ATIfs1.0";

bool BeginsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so "!!GL" does not match "!!GLSL" and an
    // empty text matches nothing.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool IsKnown(const std::string& text)
{
    for (const char* prefix : kKnownPrefixes)
        if (BeginsWith(text, prefix))
            return true;
    return false;
}

void PrintATIUnsupported()
{
    PrintConsoleLevel5("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
}

GpuProgramCache& Cache()
{
    return gGraphicsDeviceState->gpuPrograms;
}

} // namespace

GpuProgramCache::~GpuProgramCache()
{
    // The map holds raw pointers, so programs still cached are deleted here; null entries are
    // harmless to delete.
    for (auto& entry : programs)
        delete entry.second;
}

bool IsUnrecognizedGpuProgram(const std::string& text)
{
    if (BeginsWith(text, kATIPrefix))
    {
        PrintATIUnsupported();
        return false;
    }
    return !IsKnown(text);
}

bool IsGpuProgramSupported(const GpuProgram*)
{
    return false;
}

GpuProgram* GetOrCreateGpuProgram(const std::string& text, std::vector<GpuProgramError>& errors)
{
    GpuProgramCache& cache = Cache();
    auto found = cache.programs.find(text);
    if (found != cache.programs.end())
    {
        ++cache.stats.hits;
        if (found->second)
            ++found->second->references;
        return found->second;
    }
    // Stored before the text is judged, so bad texts are cached too. Asking twice for "foo" counts
    // one created and one hit, and adds its error the first time only.
    cache.programs.emplace(text, nullptr);
    if (BeginsWith(text, kATIPrefix))
        PrintATIUnsupported();
    else if (!IsKnown(text))
    {
        // This marker goes to the console and adds nothing to the errors list.
        if (text == "!!error")
            PrintConsoleLevel5("Shader had programs with errors, disabling subshader\n");
        else if (text.empty())
            errors.push_back({"Empty program string", -1});
        else
            errors.push_back(
                {"Unrecognized program string: " + text.substr(0, std::min<size_t>(text.size(), 10)) + " ...", -1});
    }
    ++cache.stats.created;
    return nullptr;
}

void ReleaseGpuProgram(GpuProgram* program)
{
    if (program == nullptr || --program->references > 0)
        return;
    // Has to come before the delete, because the key is read from the program itself. Erasing the
    // entry does not free the program.
    Cache().programs.erase(program->text);
    delete program;
}

const GpuProgramCacheStats& GetGpuProgramCacheStats()
{
    return Cache().stats;
}

void GpuProgramParameters::AddVectorParam(int registerIndex, int name, int dimension)
{
    m_Vectors.push_back({name, registerIndex, dimension});
    m_MemorySize += 16;
}

// Adds the same 64 whatever the rows and columns. One vector, one matrix and one texture together
// give 16 + 64 + 80 = 160.
void GpuProgramParameters::AddMatrixParam(int registerIndex, int name, int rows, int columns)
{
    m_Matrices.push_back({name, registerIndex, rows, columns});
    m_MemorySize += 64;
}

void GpuProgramParameters::AddTextureParam(int unitIndex, int name, int dimension)
{
    m_Textures.push_back({name, unitIndex, dimension});
    m_MemorySize += 80;
}

} // namespace Mirel

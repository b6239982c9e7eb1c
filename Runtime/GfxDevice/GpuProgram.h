#pragma once

// GPU program strings that shaders carry. The fixed-function device runs
// none of them: the strings are classified, cached once each, and a shader's
// sub-program keeps no program.

#include <string>
#include <vector>

namespace Mirel
{

class GpuProgram;

struct GpuProgramError
{
    std::string message;
    int line;
};

// True for a text that begins with no known program prefix. For "!!ATIfs1.0"
// it prints that such programs are no longer supported and answers false.
bool IsUnrecognizedGpuProgram(const std::string& text);
// Always false on this device.
bool IsGpuProgramSupported(const GpuProgram* program);

// The shared program for the text (null on this device), cached by text. A
// new entry whose text is not a known program adds its error to `errors`.
GpuProgram* GetOrCreateGpuProgram(const std::string& text, std::vector<GpuProgramError>& errors);
// One reference less; the last one erases the cache entry.
void ReleaseGpuProgram(GpuProgram* program);

struct GpuProgramCacheStats
{
    int hits = 0;
    int created = 0;
};
// The cache lives in the graphics device's record: its reset empties the
// cache and its counters.
const GpuProgramCacheStats& GetGpuProgramCacheStats();

// The parameter bindings of one program variant, with an estimate of their
// size in bytes.
class GpuProgramParameters
{
public:
    struct VectorParameter
    {
        int name;
        int index;
        int dimension;
    };
    struct MatrixParameter
    {
        int name;
        int index;
        int rows;
        int columns;
    };
    struct TextureParameter
    {
        int name;
        int index;
        int dimension;
    };

    void AddVectorParam(int registerIndex, int name, int dimension);
    void AddMatrixParam(int registerIndex, int name, int rows, int columns);
    void AddTextureParam(int unitIndex, int name, int dimension);

    const std::vector<VectorParameter>& GetVectorParams() const { return m_Vectors; }
    const std::vector<MatrixParameter>& GetMatrixParams() const { return m_Matrices; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_Textures; }
    int GetMemorySize() const { return m_MemorySize; }

private:
    std::vector<VectorParameter> m_Vectors;
    std::vector<MatrixParameter> m_Matrices;
    std::vector<TextureParameter> m_Textures;
    int m_MemorySize = 0;
};

} // namespace Mirel

#pragma once

// The device side of a normal pass: its render states interned by the
// device once, and the fixed-function values (lighting, material colours,
// vertex colour, fog) resolved against a material's sheet each time the pass
// is applied.

namespace Mirel
{

struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct ParsedState;

namespace ShaderLab
{

class PropertySheet;

class ShaderState
{
public:
    // Interns the blend, depth and raster states of the parsed state through
    // the global device. The parsed state must outlive this object (the pass
    // keeps it).
    void Build(const ParsedState& parsed);
    void ApplyFixedFunction(const PropertySheet* props) const;
    // Whether the device can blend as the state asks.
    bool IsBlendSupported() const;

    const DeviceBlendState* GetBlendState() const { return m_Blend; }
    const DeviceDepthState* GetDepthState() const { return m_Depth; }
    const DeviceRasterState* GetRasterState() const { return m_Raster; }

private:
    const ParsedState* m_Parsed = nullptr;
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
};

// The fog mode of passes that do not give their own (-1): the render
// settings' mode while fog is on, else 0.
int GetGlobalFogMode();
void SetGlobalFogMode(int mode);

} // namespace ShaderLab
} // namespace Mirel

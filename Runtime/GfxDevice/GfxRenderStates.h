#pragma once

// Render-state descriptions (blend, depth, raster) and the device objects
// they are interned into: equal descriptions give the same object, so a
// device compares applied states by pointer.

#include <map>
#include <memory>
#include <tuple>

namespace Mirel
{

// Blend-factor codes.
enum BlendMode
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
    kBlendModeCount = 11,
};

// Compare-function codes; disabled turns the test off.
enum CompareFunction
{
    kFuncDisabled = 0,
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGEqual = 7,
    kFuncAlways = 8,
    kFuncCount = 9,
};

enum CullMode
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

// Colour write-mask bits.
enum ColorWriteMask
{
    kColorWriteA = 1,
    kColorWriteB = 2,
    kColorWriteG = 4,
    kColorWriteR = 8,
    kColorWriteAll = 15,
};

struct GfxBlendState
{
    int srcBlend = kBlendOne;
    int dstBlend = kBlendZero;
    int srcBlendAlpha = kBlendOne;
    int dstBlendAlpha = kBlendZero;
    int renderTargetWriteMask = kColorWriteAll;
    int alphaTest = kFuncDisabled;
    bool alphaToMask = false;

    auto Key() const
    {
        return std::tie(srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha, renderTargetWriteMask, alphaTest,
                        alphaToMask);
    }
    bool operator<(const GfxBlendState& other) const { return Key() < other.Key(); }
};

struct GfxDepthState
{
    bool depthWrite = true;
    int depthFunc = kFuncLess;

    auto Key() const { return std::tie(depthWrite, depthFunc); }
    bool operator<(const GfxDepthState& other) const { return Key() < other.Key(); }
};

struct GfxRasterState
{
    int cullMode = kCullBack;
    int depthBias = 0;
    float slopeScaledDepthBias = 0.0f;

    auto Key() const { return std::tie(cullMode, depthBias, slopeScaledDepthBias); }
    bool operator<(const GfxRasterState& other) const { return Key() < other.Key(); }
};

// The interned objects: the description and what the device derived from it
// once, at creation (its GL compare function).
struct DeviceBlendState
{
    GfxBlendState sourceState;
    unsigned alphaFunc = 0;
};

struct DeviceDepthState
{
    GfxDepthState sourceState;
    unsigned depthFunc = 0;
};

struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// The three intern maps of a device. Objects live as long as the cache.
class GfxRenderStateCache
{
public:
    // The object for the description; `created` tells whether it is new, so
    // the device fills its derived fields once.
    DeviceBlendState* Intern(const GfxBlendState& state, bool& created) { return Find(m_Blend, state, created); }
    DeviceDepthState* Intern(const GfxDepthState& state, bool& created) { return Find(m_Depth, state, created); }
    DeviceRasterState* Intern(const GfxRasterState& state, bool& created) { return Find(m_Raster, state, created); }

private:
    template <typename Description, typename Object>
    static Object* Find(std::map<Description, std::unique_ptr<Object>>& map, const Description& state, bool& created)
    {
        std::unique_ptr<Object>& slot = map[state];
        created = slot == nullptr;
        if (created)
        {
            slot.reset(new Object());
            slot->sourceState = state;
        }
        return slot.get();
    }

    std::map<GfxBlendState, std::unique_ptr<DeviceBlendState>> m_Blend;
    std::map<GfxDepthState, std::unique_ptr<DeviceDepthState>> m_Depth;
    std::map<GfxRasterState, std::unique_ptr<DeviceRasterState>> m_Raster;
};

} // namespace Mirel

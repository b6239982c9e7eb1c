/*
 * Checks the small tables and rules that turn parsed shader data into rendering choices: which
 * vertex source feeds which target, what queue number a tag means, what light mode a pass has and
 * which sub-shader serves each render path. The last two build on each other, since light modes
 * become path masks and the masks decide the selection. Queue and light mode parsing report bad
 * tags through the log, so those tests hold a LogCapture from the start and also count messages.
 */
#include "External/shaderlab/Library/ParsedChannels.h"
#include "External/shaderlab/Library/PassLightMode.h"
#include "External/shaderlab/Library/RenderQueueTag.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/SubShaderSelection.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirel
{
namespace
{

TEST(ChannelAssigns, DirectWhileEveryTargetHasItsNaturalSource)
{
    ChannelAssigns channels;
    EXPECT_TRUE(channels.IsDirect());
    // Arguments are source, then target. Source 5 is the natural one for target 7, so the
    // assignment stays direct.
    channels.Bind(5, 7); // tangent to the third texture coordinate
    EXPECT_TRUE(channels.IsDirect());
    channels.Bind(4, 5); // the second UV set to the first unit
    EXPECT_FALSE(channels.IsDirect());
    // The source map has one bit per source used, here 5 and 4, giving 32 + 16 = 48.
    EXPECT_EQ(channels.GetSourceMap(), (1u << 5) | (1u << 4));
    channels.Unbind(5);
    EXPECT_TRUE(channels.IsDirect()) << "the flag is recomputed over what stays bound";
    EXPECT_EQ(channels.GetSourceMap(), (1u << 5) | (1u << 4)) << "unbinding keeps the source bit";
    EXPECT_EQ(channels.GetSourceForTarget(5), -1);
    // Only target 7 is still bound, so target bits, unlike source bits, are cleared by Unbind.
    EXPECT_EQ(channels.GetTargetMap(), 1u << 7);

    ChannelAssigns merged;
    merged.Bind(0, 1);
    merged.MergeFrom(channels);
    // Merging unites the targets of both sides, 2 + 128 = 130. Both remaining bindings are
    // natural, so the result is direct.
    EXPECT_EQ(merged.GetTargetMap(), (1u << 1) | (1u << 7));
    EXPECT_TRUE(merged.IsDirect());

    ParsedChannels parsed;
    // The false and the null list bind without validation, so no error list is needed.
    BindParsed(parsed, 3, 4, false, nullptr);
    ChannelAssigns copied;
    copied.CopyFrom(parsed.sources, parsed.targetMask, parsed.sourceMask);
    EXPECT_FALSE(copied.IsDirect()) << "the generic texture coordinate is no natural target";
    EXPECT_EQ(copied.GetSourceForTarget(4), 3);
    copied.Reset();
    EXPECT_TRUE(copied.IsEmpty());
    // Reset clears the source bits as well, which Unbind leaves standing.
    EXPECT_EQ(copied.GetSourceMap(), 0u);
}

TEST(RenderQueueTag, NamesWithOffsets)
{
    LogCapture log;
    struct QueueCase
    {
        const char* text;
        int queue;
    };
    // A name in any letter case gives the base and an optional number is added: "geometry-10" is
    // 2000 - 10 = 1990. Spaces before the number are accepted, and a number without a sign counts
    // as positive.
    const QueueCase cases[] = {
        {"Transparent+1", 3001}, {"geometry-10", 1990}, {"Overlay", 4000},       {"BACKGROUND", 1000},
        {"AlphaTest", 2450},     {"Geometry +5", 2005}, {"Transparent 7", 3007},
    };
    for (const QueueCase& c : cases)
        EXPECT_EQ(ParseRenderQueueTag(c.text), c.queue) << c.text;
    EXPECT_TRUE(log.Empty());

    // Text that goes on after a known name is not an offset. The tag falls back to 2000 and leaves
    // exactly one message, which is why the log had to be empty until here.
    EXPECT_EQ(ParseRenderQueueTag("Geometryx"), 2000);
    std::vector<CapturedLogMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "Undefined Queue: 'Geometryx'");
    EXPECT_EQ(messages[0].file, "External/shaderlab/Library/intshader");
    EXPECT_EQ(messages[0].line, 183);
    EXPECT_EQ(ParseRenderQueueTag("Transparent+99999999999999999999"), 2147483647) << "held within int";
}

TEST(PassLightMode, FromTheTagOrTheLightingFlag)
{
    LogCapture log;
    ShaderTagMap none;
    // Without a LightMode tag the lighting flag decides: on gives Vertex, off gives Always.
    EXPECT_EQ(GetPassLightMode(none, true, nullptr), kLightModeVertex);
    EXPECT_EQ(GetPassLightMode(none, false, nullptr), kLightModeAlways);

    ShaderTagMap forward;
    // Tag names and values are both interned without regard to case, so "forwardbase" matches the
    // mode's usual spelling.
    forward[GetTagID("LightMode")] = GetTagID("forwardbase");
    forward[GetTagID("RequireOptions")] = GetTagID("SoftVegetation");
    uint32_t word = 0;
    EXPECT_EQ(GetPassLightMode(forward, false, &word), kLightModeForwardBase);
    // The word packs two fields, 4 in the upper 16 bits and 1 in the lower, making 262145.
    EXPECT_EQ(word, (4u << 16) | 1u);

    ShaderTagMap pixel;
    pixel[GetTagID("LIGHTMODE")] = GetTagID("Pixel");
    // An unknown mode becomes Always even though the lighting flag is on, because the tag is
    // present. The word still holds the previous result, so the 0 below shows that it is rewritten
    // when no options are required.
    EXPECT_EQ(GetPassLightMode(pixel, true, &word), kLightModeAlways);
    EXPECT_EQ(word, 0u);
    ASSERT_EQ(log.All(), std::vector<std::string>{"Invalid lightMode: Pixel"});
    EXPECT_EQ(log.Messages()[0].line, 446);
}

TEST(SubShaderSelection, RenderPathMasksFromLightModes)
{
    PassPathInfo always[] = {{kLightModeAlways, false}};
    // Bit p of a mask stands for render path p. A sub-shader of Always passes alone gets 1 + 4,
    // paths 0 and 2.
    EXPECT_EQ(ComputeSubShaderPaths(always, 1).mask, 5);
    PassPathInfo mixed[] = {
        {kLightModeAlways, false}, {kLightModeVertexLMRGBM, false}, {kLightModePrePassFinal, false}};
    EXPECT_EQ(ComputeSubShaderPaths(mixed, 3).mask, 2 | 8) << "Always passes add nothing beside other modes";
    PassPathInfo forward[] = {
        {kLightModeForwardBase, false}, {kLightModeForwardAdd, true}, {kLightModeShadowCaster, false}};
    SubShaderPathInfo info = ComputeSubShaderPaths(forward, 3);
    // The shadow caster adds no path bit of its own, so only the forward bit remains.
    EXPECT_EQ(info.mask, 4);
    EXPECT_TRUE(info.hasForwardAdd);
    EXPECT_TRUE(info.forwardAddUsesShadows);
    PassPathInfo shadowOnly[] = {{kLightModeShadowCaster, false}};
    EXPECT_EQ(ComputeSubShaderPaths(shadowOnly, 1).mask, 0);
}

TEST(SubShaderSelection, FirstSubShaderPerPathWithinTheLevelOfDetail)
{
    struct SelectionCase
    {
        std::vector<int> lods;
        std::vector<int> masks;
        int maximumLOD;
        // Indexed by render path: the sub-shader chosen for that path, or -1 for none.
        int active[kRenderPathCount];
    };
    const SelectionCase cases[] = {
        // One sub-shader of Always passes: vertex-lit and forward.
        {{0}, {5}, 2147483647, {0, -1, 0, -1}},
        // A forward-only sub-shader after a vertex-lit one loses the forward
        // path to the earlier sub-shader's claim on a lower path.
        {{0, 0}, {1, 4}, 2147483647, {0, -1, -1, -1}},
        // The lightmapped path is never given up.
        {{0, 0}, {1, 2}, 2147483647, {0, 1, -1, -1}},
        // Sub-shaders above the level of detail are passed over.
        {{300, 100}, {5, 5}, 200, {1, -1, 1, -1}},
        {{300}, {5}, 200, {-1, -1, -1, -1}},
        {{0, 0}, {4, 1}, 2147483647, {1, -1, 0, -1}},
    };
    for (const SelectionCase& c : cases)
    {
        // Left uninitialized on purpose of the check: the function must write an entry for every
        // path, including -1 when no sub-shader qualifies.
        int active[kRenderPathCount];
        SelectActiveSubShaders(c.lods.data(), c.masks.data(), static_cast<int>(c.lods.size()), c.maximumLOD, active);
        for (int p = 0; p < kRenderPathCount; ++p)
            EXPECT_EQ(active[p], c.active[p]) << "path " << p << " of case with " << c.lods.size() << " sub-shaders";
    }
}

} // namespace
} // namespace Mirel

/*
 * Checks the record that says which shader channel feeds each vertex component. Bind stores a
 * source for a target and marks both in bit maps, and the record is direct while it holds natural
 * pairs only. Unbind and MergeFrom change the set of targets, after which directness has to be
 * worked out again.
 */
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/VertexChannels.h"

#include <gtest/gtest.h>

using namespace Mirel;

TEST(ChannelAssigns, NaturalPairsKeepTheRecordDirect)
{
    struct BindCase
    {
        const char* source;
        int target;
        bool direct;
    };
    // Channel names match in any case. The natural partner of "tangent" is texture coordinate 2,
    // and an Attrib target is not direct even for "vertex".
    const BindCase cases[] = {
        {"vertex", kVertexCompVertex, true},        {"Normal", kVertexCompNormal, true},
        {"COLOR", kVertexCompColor, true},          {"texcoord", kVertexCompTexCoord0, true},
        {"TexCoord1", kVertexCompTexCoord1, true},  {"tangent", kVertexCompTexCoord2, true},
        {"texcoord1", kVertexCompTexCoord0, false}, {"vertex", kVertexCompAttrib0 + 3, false},
    };
    for (const BindCase& c : cases)
    {
        ChannelAssigns channels;
        const int source = GetShaderChannelIndex(c.source);
        ASSERT_GE(source, 0) << c.source;
        channels.Bind(source, c.target);
        EXPECT_EQ(channels.IsDirect(), c.direct) << c.source << " to " << c.target;
        EXPECT_EQ(channels.GetTargetMap(), 1u << c.target);
        EXPECT_EQ(channels.GetSourceMap(), 1u << source);
        EXPECT_EQ(channels.GetSourceForTarget(c.target), source);
    }
    EXPECT_EQ(GetShaderChannelIndex("TEXCOORD2"), -1);
}

TEST(ChannelAssigns, AnUnknownSourceBindsItsTargetOnly)
{
    ChannelAssigns channels;
    // The look-up gives -1, for which no source bit can be set. The target bit still is, at 16,
    // the value of this component.
    channels.Bind(GetShaderChannelIndex("POSITION"), kVertexCompAttrib0 + 3);
    EXPECT_EQ(channels.GetSourceForTarget(16), -1);
    EXPECT_EQ(channels.GetTargetMap(), 1u << 16);
    EXPECT_EQ(channels.GetSourceMap(), 0u);
}

TEST(ChannelAssigns, UnbindKeepsTheSourceBitAndRecomputesDirectness)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord);
    EXPECT_FALSE(channels.IsDirect());
    channels.Unbind(kVertexCompTexCoord);
    EXPECT_TRUE(channels.IsDirect()) << "only natural pairs remain";
    EXPECT_EQ(channels.GetTargetMap(), 1u << kVertexCompVertex);
    // The source map may therefore name channels that no bound target reads any more.
    EXPECT_EQ(channels.GetSourceMap(), (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord1));

    ChannelAssigns merged;
    merged.Bind(kShaderChannelColor, kVertexCompColor);
    // Merging adds the vertex pair and keeps the colour pair already bound.
    merged.MergeFrom(channels);
    EXPECT_EQ(merged.GetTargetMap(), (1u << kVertexCompColor) | (1u << kVertexCompVertex));
    EXPECT_TRUE(merged.IsDirect());
    merged.Reset();
    EXPECT_TRUE(merged.IsEmpty());
    EXPECT_EQ(merged.GetSourceForTarget(kVertexCompVertex), -1);
}

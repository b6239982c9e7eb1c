/*
 * Checks the services the shader parser leans on: the error list, the interned tags and keywords,
 * channel binding and the filter that drops sub-programs meant for other renderers. The last test
 * runs the whole parser on a small shader to show that the filter takes effect there. Tags and
 * keywords live in state shared by the process and are numbered in order of first use, so tests
 * that expect exact numbers reset the shader language first.
 */
#include "External/shaderlab/Library/ErrorList.h"
#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/ParsedChannels.h"
#include "External/shaderlab/Library/ShaderKeywordMap.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/ShaderParsing.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "Runtime/Utilities/LayerState.h"
#include "ShaderParserTestSupport.h"
#include "support/LayerWiringTests.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirel
{
namespace
{

TEST(ErrorList, OrdersByLineThenMessageAndStoresEqualEntriesOnce)
{
    ErrorList errors;
    // Arguments are message, line, whether it is a warning, and whether it is persistent.
    errors.Add("b", 3, false, false);
    errors.Add("a", 3, false, false);
    errors.Add("z", -1, true, false);
    errors.Add("b", 3, false, false);
    errors.Add("b", 3, true, true);
    errors.Add("B", 3, false, true);
    // Line comes before message in the order, so the warning at -1 leads. Messages compare by
    // character code, which puts "B" before "a" and keeps it apart from "b". The three additions
    // of "b" leave a single error.
    EXPECT_EQ(DescribeErrors(errors), (std::vector<std::string>{"-1: warning: z", "3: B", "3: a", "3: b"}));
    EXPECT_TRUE(errors.HasErrors());
    errors.RemoveNonPersistent();
    // The persistent warning "b" matched an existing error and was dropped without making that
    // error persistent, so "b" goes away here.
    EXPECT_EQ(DescribeErrors(errors), std::vector<std::string>{"3: B"});

    ErrorList warnings;
    warnings.Add("careful", 1, true, false);
    EXPECT_FALSE(warnings.HasErrors());
    // An error is never hidden behind a warning of the same line and text;
    // the warning's persistence stays with it.
    warnings.Add("careful", 1, false, false);
    warnings.Add("careful", 1, true, false);
    EXPECT_EQ(DescribeErrors(warnings), std::vector<std::string>{"1: careful"});
    EXPECT_TRUE(warnings.HasErrors());
    // In this order the error replaces a persistent warning and inherits its persistence. The
    // entry therefore survives the removal, and is described as an error, while "careful" does
    // not.
    warnings.Add("kept", 2, true, true);
    warnings.Add("kept", 2, false, false);
    warnings.RemoveNonPersistent();
    EXPECT_EQ(DescribeErrors(warnings), std::vector<std::string>{"2: kept"});
}

TEST(ShaderTags, InternWithoutRegardToLetterCase)
{
    ResetLayerStateForTests("shader language");
    int lightMode = GetTagID("LightMode");
    // Numbering starts at 0 after a reset, and a repeated name in another case gets the existing
    // number instead of a new one.
    EXPECT_EQ(lightMode, 0);
    EXPECT_EQ(GetTagID("LIGHTMODE"), lightMode);
    EXPECT_EQ(GetTagID("Queue"), 1);
    EXPECT_EQ(GetTagName(lightMode), "LightMode") << "the first spelling is kept";
    // Only 0 and 1 have been handed out, so 2 is just past the end. Out-of-range IDs give a
    // placeholder name rather than failing.
    EXPECT_EQ(GetTagName(2), "<unknown tag>");
    EXPECT_EQ(GetTagName(-1), "<unknown tag>");
    ResetLayerStateForTests("shader language");
    EXPECT_EQ(GetTagID("Queue"), 0);
}

// The test executable installs the shader language before its first test,
// as the player does. A second installation, or a reset or a lookup once it
// is cleaned up, is a wiring fault.
TEST(ShaderLanguageState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "shader language", [] { ShaderLab::InstallShaderLab(); }, [] { ShaderLab::CleanupShaderLab(); },
        {{"GetTagID", [] { GetTagID("Queue"); }}, {"GetPropertyID", [] { GetPropertyID("_MainTex"); }}});
}

TEST(ShaderKeywordMap, BuiltinKeywordsFirstAndAtMost31)
{
    ResetLayerStateForTests("shader language");
    // Built-in keywords hold 0 to 15, so the first keyword made by a user gets 16.
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("SPOT"), 0);
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("SOFTPARTICLES_ON"), 15);
    // These fifteen keywords take 16 to 30 and fill the map.
    for (int i = 16; i < 31; ++i)
        EXPECT_EQ(ShaderKeywordMap::GetOrCreate("KEY" + std::to_string(i)), i);
    // A full map still finds the keywords it already has; only new names are refused.
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("KEY20"), 20);
    // 31 is the answer for any name that no longer fits, so it identifies no keyword: two
    // different names both receive it.
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("ONE_TOO_MANY"), 31);
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("ANOTHER"), 31);
    // The map is full at this point, so it is emptied again for tests that run later in the same
    // process.
    ResetLayerStateForTests("shader language");
}

TEST(ParsedChannels, ValidationAndBinding)
{
    struct BindCase
    {
        const char* source;
        int target;
        bool valid;
    };
    // Whether a source fits depends on the target: "normal" may feed 3 but not 5, while "texcoord"
    // may feed 4, 12 and 13. Source names ignore letter case, as "VERTEX" shows.
    const BindCase cases[] = {
        {"tangent", 7, true},   {"texcoord1", 5, true}, {"normal", 5, false}, {"color", 3, false},
        {"unknown", 16, true},  {"VERTEX", 1, true},    {"vertex", 2, false}, {"texcoord", 4, true},
        {"texcoord", 12, true}, {"texcoord", 13, true}, {"normal", 3, true},  {"tangent", 3, false},
    };
    for (const BindCase& c : cases)
    {
        ErrorList errors;
        ParsedChannels channels;
        // With validation on, a refused pair adds an error and leaves the target unbound, so the
        // two checks below have to agree.
        BindParsed(channels, GetParsedChannelIndex(c.source), c.target, true, &errors);
        EXPECT_EQ(channels.IsBound(c.target), c.valid) << c.source << " to " << c.target;
        EXPECT_EQ(errors.IsEmpty(), c.valid) << c.source << " to " << c.target;
    }
    ErrorList errors;
    EXPECT_FALSE(ValidateChannelBinding(2, 3, errors));
    EXPECT_EQ(DescribeErrors(errors), std::vector<std::string>{"0: Invalid channel binding (2 to 3)"});

    ParsedChannels unknown;
    // An unrecognized name has index -1 and is still accepted for target 16. The target counts as
    // bound through its mask bit, 65536, even though the stored source is -1.
    BindParsed(unknown, GetParsedChannelIndex("blend"), 16, true, &errors);
    EXPECT_EQ(unknown.sources[16], -1);
    EXPECT_EQ(unknown.targetMask, 1u << 16);
    EXPECT_EQ(unknown.sourceMask, 0u) << "a source of -1 sets no source bit";
}

TEST(SubProgramSkippedForRenderer, RendererNamesAreSubstrings)
{
    struct SkipCase
    {
        int kind;
        const char* name;
        bool skipped;
    };
    // A sub-program is kept when its name contains the text expected for the renderer kind. The
    // trailing space is part of that text for kind 8: "gles " is kept and "gles" is skipped. A
    // null name is kept even for kind 5, which skips "anything".
    const SkipCase cases[] = {
        {0, "opengl ", false}, {0, "d3d9 ", true},          {1, "d3d9 ", false},    {8, "gles", true},
        {8, "gles ", false},   {10, "glesdesktop ", false}, {10, "gles ", true},    {5, "anything", true},
        {4, "d3d9", false},    {7, "d3d9", false},          {0, nullptr, false},    {5, nullptr, false},
        {2, "D3D11", true},    {6, "xbox360 ", false},      {9, "molehill", false}, {3, "ps3", false},
    };
    for (const SkipCase& c : cases)
        EXPECT_EQ(SubProgramSkippedForRenderer(c.kind, c.name), c.skipped)
            << "kind " << c.kind << " name " << (c.name ? c.name : "(null)");
}

TEST(ParseShaderText, SubProgramsOfOtherRenderersAreLeftOutForANamedRenderer)
{
    // Three sub-programs in one program block: one for another renderer, one for the requested
    // renderer and one without a name.
    const std::string text = "Shader \"x\" { SubShader { Pass { Program \"vp\" {"
                             " SubProgram \"d3d9 \" { \"a\" } SubProgram \"opengl \" { \"b\" } SubProgram { \"c\" }"
                             " } } } }";
    ErrorList errors;
    // The 0 is the renderer kind, the one that keeps "opengl " and skips "d3d9 " in the table
    // above. The caller owns the returned shader.
    std::unique_ptr<ParsedShader> shader(ParseShaderText(text.data(), static_cast<int>(text.size()), 0, errors));
    ASSERT_TRUE(shader);
    const ParsedProgram& program = *NormalPass(*shader->subShaders.at(0), 0).programs[kProgramSlotVertex];
    // The size is asserted before the elements are read, and the two that remain keep their order
    // from the text.
    ASSERT_EQ(program.size(), 2u);
    EXPECT_EQ(program[0].text, "b");
    EXPECT_EQ(program[1].text, "c") << "an unnamed sub-program is never left out";
}

} // namespace
} // namespace Mirel

/*
 * Parses shader fixtures and short inline texts, then compares the resulting tree, its render
 * states and the recorded errors with exact values. Each test runs on a new fixture object, so its
 * error list starts out empty; tests that parse several texts use further local lists. A syntax
 * error gives a null shader, while recorded problems such as a bad channel binding leave the
 * shader usable, so the tests check the pointer and the list separately. Many expected numbers are
 * the token values that the scanner tests pin, which ties the two suites together.
 */
#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/ShaderKeywordMap.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "Runtime/Shaders/DefaultShaderSource.h"
#include "ShaderParserTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Mirel
{
namespace
{

using ShaderLab::FloatVal;
using ShaderLab::TextureBinding;
using ShaderLab::VectorVal;

class ShaderParserTest : public ::testing::Test
{
protected:
    // Reads, parses and hands over ownership. The expectations here record a failure but do not
    // end the test, so a null pointer can come back and the caller needs its own ASSERT_TRUE
    // before it dereferences the shader.
    std::unique_ptr<ParsedShader> ParseFixture(const char* name)
    {
        std::string text = ReadShaderFixture(name);
        EXPECT_FALSE(text.empty()) << "fixture " << name << " missing";
        std::unique_ptr<ParsedShader> shader = ParseText(text, errors);
        EXPECT_TRUE(shader) << name << " did not parse";
        return shader;
    }

    // Ids are looked up by name while the test runs, so the expectations hold whatever number a
    // name has been given.
    static int ID(const char* name) { return GetPropertyID(name); }
    // Lookups below may use another letter case than the shader, such as Tag("queue") for QUEUE,
    // which relies on tag ids ignoring case.
    static int Tag(const char* text) { return GetTagID(text); }

    // Passed to the parser by ParseFixture, so a test that loads two fixtures uses one list for
    // both.
    ErrorList errors;
};

VectorVal Color(float r, float g, float b, float a)
{
    return VectorVal(r, g, b, a);
}

// The expected form of a colour taken from a property: the id names the property and the four
// components stay zero. A literal colour carries its numbers instead, as Color builds it.
VectorVal WholeVector(int id)
{
    VectorVal value(0, 0, 0, 0);
    value.id = id;
    return value;
}

// A state statement between passes counts from where it stands. The first pass is complete before
// Cull Off is read and keeps the default, while the second starts from the changed state.
TEST_F(ShaderParserTest, CullScopesOverThePassesThatFollowIt)
{
    std::unique_ptr<ParsedShader> shader = ParseFixture("cull-scoping.shader");
    ASSERT_TRUE(shader);
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_EQ(shader->name, "Test/CullScoping");
    ASSERT_EQ(shader->subShaders.size(), 1u);
    const ParsedSubShader& sub = *shader->subShaders[0];
    ASSERT_EQ(sub.passes.size(), 2u);
    EXPECT_EQ(NormalPass(sub, 0).state.cullMode, kParsedCullBack) << "a pass before Cull Off keeps back-face culling";
    EXPECT_EQ(NormalPass(sub, 0).state.name, "BEFORE") << "pass names are kept upper-cased";
    EXPECT_EQ(NormalPass(sub, 0).state.lighting, 0);
    EXPECT_EQ(NormalPass(sub, 1).state.cullMode, kParsedCullOff);
    EXPECT_EQ(NormalPass(sub, 1).state.lighting, 1);
    EXPECT_EQ(NormalPass(sub, 1).state.name, "") << "a name does not leak into the next pass";
}

// Both passes come from one sub-shader, so the second one's black diffuse shows that the values of
// a Material block last no longer than the pass that holds it.
TEST_F(ShaderParserTest, MaterialAndFogBlocksChangeOnlyTheirPass)
{
    std::unique_ptr<ParsedShader> shader = ParseFixture("material-fog.shader");
    ASSERT_TRUE(shader);
    const ParsedSubShader& sub = *shader->subShaders.at(0);
    const ParsedState& first = NormalPass(sub, 0).state;
    EXPECT_EQ(first.diffuse, Color(1, 0, 0, 1));
    EXPECT_EQ(first.ambient, Color(0, 0, 0, 1));
    EXPECT_EQ(first.specular, Color(0, 0, 0, 1));
    EXPECT_EQ(first.emission, WholeVector(ID("_Glow")));
    // FloatVal pairs a number with a property id. A property reference has the number 0 and a real
    // id; a literal such as the 0.25 density below has its number and the id -1.
    EXPECT_EQ(first.shininess, FloatVal(0, ID("_Shininess")));
    // Fog modes use the scanner's numbers: 0 is Off, 3 is Exp2, and -1 is Global.
    EXPECT_EQ(first.fogMode, 0);
    EXPECT_EQ(first.fogColor, WholeVector(ID("mirel_FogColor"))) << "fog colour untouched by Mode";

    const ParsedState& second = NormalPass(sub, 1).state;
    EXPECT_EQ(second.diffuse, Color(0, 0, 0, 1)) << "the first pass's material does not reach the second";
    EXPECT_EQ(second.fogMode, 3);
    EXPECT_EQ(second.fogColor, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(second.fogDensity, FloatVal(0.25f, -1));
    EXPECT_EQ(second.fogStart, FloatVal(1, -1));
    EXPECT_EQ(second.fogEnd, FloatVal(0, ID("_FogEnd")));
}

// A combiner word reads as four bytes. The top one is the scale: 1, 2 for double, 4 for quad. The
// next is the first operand, the lowest is the last operand, and the byte between them holds the
// operator. Sources are 0 previous, 1 texture, 2 constant and 3 primary; adding 4 selects the
// alpha of a source and 8 means one minus it. So texture * primary double is 02 01 01 03, and one
// - texture + previous alpha quad is 04 09 02 04.
TEST_F(ShaderParserTest, CombineExpressionsBecomeCombinerWords)
{
    std::unique_ptr<ParsedShader> shader = ParseFixture("combiners.shader");
    ASSERT_TRUE(shader);
    const std::vector<TextureBinding>& stages = NormalPass(*shader->subShaders.at(0), 0).textures;
    struct StageCase
    {
        const char* texture;
        uint32_t color;
        uint32_t alpha;
    };
    // With three operands the operator byte also carries the second source: 0x80 for lerp, 0xA0
    // for multiply and add, 0xC0 for +- and 0xE0 for subtract, so A2 means times constant, then
    // plus. A stage with one expression stores the same word for colour and alpha, without extra
    // alpha bits. A separate alpha expression gets the 4 on its sources: texture alone turns from
    // 0x01010000 into 0x01050004, where the low byte is previous with that bit set.
    const StageCase cases[] = {
        {"_MainTex", 0x02010103u, 0x01050004u}, // texture * primary double, texture
        {"_Second", 0x01008102u, 0x01008102u},  // previous lerp(texture) constant
        {"_Third", 0x04090204u, 0x04090204u},   // one - texture + previous alpha quad
        {"_Fourth", 0x0101A200u, 0x0101A200u},  // texture * constant + previous
        {"_Fifth", 0x0101C200u, 0x0101C200u},   // texture * constant +- previous
        {"_Sixth", 0x0101E200u, 0x01050607u},   // texture * constant - previous, texture dot3 primary
        {"_Seventh", 0x01010000u, 0x01050004u}, // no block: the default words
        {"_Eighth", 0x01010303u, 0x010D0707u},  // texture +- primary, one - texture dot3rgba primary
        // Sources already naming their alpha keep it: the alpha bits are set,
        // not added.
        {"_Ninth", 0x01010000u, 0x01050104u}, // texture, texture alpha * previous alpha
    };
    // Asserted, not just expected, because the loop below indexes cases by stage number.
    ASSERT_EQ(stages.size(), sizeof(cases) / sizeof(cases[0]));
    for (size_t i = 0; i < stages.size(); ++i)
    {
        EXPECT_EQ(stages[i].texturePropertyID, ID(cases[i].texture)) << "stage " << i;
        EXPECT_EQ(stages[i].colorCombiner, cases[i].color) << "colour word of stage " << i << std::hex;
        EXPECT_EQ(stages[i].alphaCombiner, cases[i].alpha) << "alpha word of stage " << i;
    }
    EXPECT_EQ(stages[1].hasConstantColor, 1);
    EXPECT_EQ(stages[1].constantColor, Color(0.5f, 0.25f, 1, 1));
    // The first stage gives neither a constant colour nor a matrix, which reads as flag 0 and
    // property id -1.
    EXPECT_EQ(stages[0].hasConstantColor, 0);
    EXPECT_EQ(stages[5].matrixPropertyID, ID("_Mat"));
    EXPECT_EQ(stages[0].matrixPropertyID, -1);
}

TEST_F(ShaderParserTest, BlendFormsAndRenderStates)
{
    std::unique_ptr<ParsedShader> shader = ParseFixture("blend.shader");
    ASSERT_TRUE(shader);
    const ParsedSubShader& sub = *shader->subShaders.at(0);
    ASSERT_EQ(sub.passes.size(), 4u);
    struct BlendCase
    {
        int src, dst, srcAlpha, dstAlpha;
    };
    // Each row is colour source, colour destination, alpha source, alpha destination, in the
    // scanner's blend factor numbers: 0 Zero, 1 One, 2 DstColor, 5 SrcAlpha, 10 OneMinusSrcAlpha.
    // The first row is the default, One Zero. In the second row the alpha pair repeats the colour
    // pair 5, 10, while the third has an alpha pair of its own, 1, 1.
    const BlendCase blends[] = {{1, 0, 1, 0}, {5, 10, 5, 10}, {2, 0, 1, 1}, {1, 1, 1, 1}};
    for (size_t i = 0; i < 4; ++i)
    {
        const ParsedState& state = NormalPass(sub, i).state;
        EXPECT_EQ(state.srcBlend, blends[i].src) << "pass " << i;
        EXPECT_EQ(state.dstBlend, blends[i].dst) << "pass " << i;
        EXPECT_EQ(state.srcBlendAlpha, blends[i].srcAlpha) << "pass " << i;
        EXPECT_EQ(state.dstBlendAlpha, blends[i].dstAlpha) << "pass " << i;
    }
    // The first pass shows the starting values. Depth function 4 is LEqual, colour mask 15 is all
    // four channels, alpha test 0 is no test at all, and fog mode -1 is the value of the word
    // Global.
    const ParsedState& defaults = NormalPass(sub, 0).state;
    EXPECT_EQ(defaults.depthFunc, 4);
    EXPECT_EQ(defaults.depthWrite, 1);
    EXPECT_EQ(defaults.colorMask, 15);
    EXPECT_EQ(defaults.alphaTestFunc, 0);
    EXPECT_EQ(defaults.fogMode, -1);
    // The fog distances and the density default to references to the mirel_ properties, not to
    // plain zeros: the number is 0 but the id is set.
    EXPECT_EQ(defaults.fogStart, FloatVal(0, ID("mirel_FogStart")));
    EXPECT_EQ(defaults.fogEnd, FloatVal(0, ID("mirel_FogEnd")));
    EXPECT_EQ(defaults.fogDensity, FloatVal(0, ID("mirel_FogDensity")));

    // Compare functions use the scanner's numbers, here 5 for Greater and 7 for GEqual. Mask 14 is
    // RGB without alpha, and colour material 2 is AmbientAndDiffuse.
    const ParsedState& full = NormalPass(sub, 2).state;
    EXPECT_EQ(full.depthFunc, 5);
    EXPECT_EQ(full.depthWrite, 0);
    EXPECT_EQ(full.alphaTestFunc, 7);
    EXPECT_EQ(full.alphaRef, FloatVal(0, ID("_Cutoff")));
    EXPECT_EQ(full.colorMask, 14);
    EXPECT_EQ(full.offsetFactor, -1.0f);
    EXPECT_EQ(full.offsetUnits, -2.0f);
    EXPECT_EQ(full.alphaToMask, 1);
    EXPECT_EQ(full.separateSpecular, 1);
    EXPECT_EQ(full.colorMaterial, 2);
    EXPECT_EQ(full.color, WholeVector(ID("_Tint")));
    EXPECT_EQ(full.cullMode, kParsedCullFront);

    // Off has the number 0 for itself, apart from Never, which is 1, and Always, which is 8.
    const ParsedState& last = NormalPass(sub, 3).state;
    EXPECT_EQ(last.depthFunc, 0) << "ZTest Off";
    EXPECT_EQ(last.alphaTestFunc, 2) << "the later AlphaTest wins";
    EXPECT_EQ(last.alphaRef, FloatVal(0.5f, -1));
    EXPECT_EQ(last.color, Color(1, 0.5f, 0.25f, 0));
}

// A named fallback and Fallback Off are told apart by the flag: the first fixture gives a name and
// 0, the second an empty name and 1.
TEST_F(ShaderParserTest, FallbacksAndDependencies)
{
    std::unique_ptr<ParsedShader> shader = ParseFixture("fallback.shader");
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->fallbackName, "Diffuse") << "the number after the name is ignored";
    EXPECT_EQ(shader->fallbackOff, 0);
    ASSERT_EQ(shader->dependencies.size(), 1u);
    EXPECT_EQ(shader->dependencies[0].first, "BaseMapShader");
    EXPECT_EQ(shader->dependencies[0].second, "Test/Base");

    std::unique_ptr<ParsedShader> off = ParseFixture("fallback-off.shader");
    ASSERT_TRUE(off);
    EXPECT_EQ(off->fallbackOff, 1);
    EXPECT_EQ(off->fallbackName, "");
}

TEST_F(ShaderParserTest, PropertiesOfEveryKind)
{
    std::unique_ptr<ParsedShader> shader = ParseFixture("properties.shader");
    ASSERT_TRUE(shader);
    const std::vector<ParsedProperty>& properties = shader->properties;
    ASSERT_EQ(properties.size(), 9u);
    struct PropertyCase
    {
        const char* name;
        const char* description;
        int kind;
        float values[4];
    };
    // What values holds depends on the kind. Colours and vectors fill all four components. A range
    // stores its default, minimum and maximum, here 0.7, 0.01 and 1, and leaves the last at 0. A
    // float uses the first component, and a texture keeps zeros because its default is a name,
    // checked separately below.
    const PropertyCase cases[] = {
        {"_Color", "Main Color", kParsedPropertyColor, {1, 0.5f, 0.25f, 1}},
        {"_Vec", "A vector", kParsedPropertyVector, {1, 2, 3, 4}},
        {"_FloatVec", "Float as vector", kParsedPropertyVector, {4, 3, 2, 1}},
        {"_Shininess", "Shininess", kParsedPropertyRange, {0.7f, 0.01f, 1, 0}},
        {"_Scale", "Scale", kParsedPropertyFloat, {2, 0, 0, 0}},
        {"_MainTex", "Base", kParsedPropertyTexture, {0, 0, 0, 0}},
        {"_Cube", "Reflection", kParsedPropertyTexture, {0, 0, 0, 0}},
        {"_Plain", "Plain", kParsedPropertyTexture, {0, 0, 0, 0}},
        {"_After", "Float after a texture", kParsedPropertyFloat, {1, 0, 0, 0}},
    };
    for (size_t i = 0; i < properties.size(); ++i)
    {
        EXPECT_EQ(properties[i].name, cases[i].name);
        EXPECT_EQ(properties[i].description, cases[i].description);
        EXPECT_EQ(properties[i].kind, cases[i].kind) << cases[i].name;
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(properties[i].values[c], cases[i].values[c]) << cases[i].name << " component " << c;
    }
    const ParsedTextureProperty& main = properties[5].texture;
    EXPECT_EQ(main.defaultName, "white");
    EXPECT_EQ(main.dimension, kTexDimension2D);
    // Mode 1 is SphereMap in the scanner's numbers; the 0 of the plain texture below stands for no
    // generation mode.
    EXPECT_EQ(main.texGen, 1);
    EXPECT_EQ(main.matrixName, "_Proj");
    const ParsedTextureProperty& cube = properties[6].texture;
    EXPECT_EQ(cube.dimension, kTexDimensionCube) << "the kind's dimension holds whatever the options said";
    EXPECT_EQ(cube.defaultName, "");
    const ParsedTextureProperty& plain = properties[7].texture;
    EXPECT_EQ(plain.defaultName, "black");
    EXPECT_EQ(plain.dimension, kTexDimension2D) << "Rect is a 2D texture";
    EXPECT_EQ(plain.matrixName, "");
    EXPECT_EQ(plain.texGen, 0);
}

// The first sub-shader sits in a category and takes over its tags and cull state. The second
// stands outside it and has to show none of them, so a scope that is not closed properly fails in
// the last checks.
TEST_F(ShaderParserTest, TagsScopesPassKindsAndLevelOfDetail)
{
    std::unique_ptr<ParsedShader> shader = ParseFixture("tags.shader");
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->subShaders.size(), 2u);
    const ParsedSubShader& sub = *shader->subShaders[0];
    EXPECT_EQ(sub.tags.at(Tag("queue")), Tag("Transparent")) << "the category's QUEUE tag is kept";
    EXPECT_EQ(sub.tags.at(Tag("RenderType")), Tag("cutout")) << "within one list the later value wins";
    EXPECT_EQ(sub.lod, 200);
    ASSERT_EQ(sub.passes.size(), 4u);

    // The kind is asserted before each new pass type is cast, since static_cast itself does not
    // check it.
    ASSERT_EQ(sub.passes[0]->GetKind(), kParserPassNormal);
    const ParserPass& base = NormalPass(sub, 0);
    EXPECT_EQ(base.state.name, "BASE");
    EXPECT_EQ(base.state.cullMode, kParsedCullFront) << "the category's Cull reaches its passes";
    EXPECT_EQ(base.state.tags.at(Tag("LIGHTMODE")), Tag("vertex"));
    // The Queue tag set on the category is found on the pass as well as on the sub-shader.
    EXPECT_EQ(base.state.tags.at(Tag("Queue")), Tag("Transparent"));

    ASSERT_EQ(sub.passes[1]->GetKind(), kParserPassUse);
    EXPECT_EQ(static_cast<const ParserUsePass&>(*sub.passes[1]).text, "Other/Shader/PASS");

    ASSERT_EQ(sub.passes[2]->GetKind(), kParserPassGrab);
    const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*sub.passes[2]);
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.textureName, "_Grab");
    // Repeated tag names are settled differently here than in a sub-shader's list, where the later
    // value replaced the earlier one. The second value is dropped, so one entry remains.
    ASSERT_EQ(grab.tags.size(), 1u);
    EXPECT_EQ(grab.tags.at(Tag("a")), Tag("b")) << "a grab pass keeps the first value of a name";
    const ParserGrabPass& plainGrab = static_cast<const ParserGrabPass&>(*sub.passes[3]);
    EXPECT_EQ(plainGrab.name, "");
    EXPECT_EQ(plainGrab.textureName, "");

    const ParsedSubShader& outside = *shader->subShaders[1];
    EXPECT_TRUE(outside.tags.empty());
    EXPECT_EQ(outside.lod, 0);
    EXPECT_EQ(NormalPass(outside, 0).state.cullMode, kParsedCullBack) << "the category's states end with it";
}

TEST_F(ShaderParserTest, ProgramsChannelsAndParameters)
{
    std::unique_ptr<ParsedShader> shader = ParseFixture("programs.shader");
    ASSERT_TRUE(shader);
    EXPECT_TRUE(errors.IsEmpty()) << ::testing::PrintToString(DescribeErrors(errors));
    const ParserPass& pass = NormalPass(*shader->subShaders.at(0), 0);

    // The sources array is indexed by target and holds source numbers. The indices line up with
    // the scanner's bind targets: 1 Vertex, 2 Color, 5 TexCoord0, 7 TexCoord2 and 16 Attr3.
    const ParsedChannels& channels = pass.state.channels;
    EXPECT_EQ(channels.sources[1], 0);
    EXPECT_EQ(channels.sources[5], 3);
    EXPECT_EQ(channels.sources[2], 2);
    EXPECT_EQ(channels.sources[7], 5);
    EXPECT_EQ(channels.sources[16], -1) << "a source outside the table may feed a generic attribute";
    // One bit for each bound target, 0x100A6 in total. Target 16 is included although its source
    // is -1, so the mask and not the source tells whether a target is bound.
    EXPECT_EQ(channels.targetMask, (1u << 1) | (1u << 5) | (1u << 2) | (1u << 7) | (1u << 16));

    // A slot without a program is null, hence the ASSERT_TRUE before a slot is dereferenced below.
    EXPECT_FALSE(pass.programs[0]);
    ASSERT_TRUE(pass.programs[kProgramSlotVertex]);
    ASSERT_EQ(pass.programs[kProgramSlotVertex]->size(), 2u) << "a sub-program named for another renderer is parsed";
    const ParsedSubProgram& vertex = (*pass.programs[kProgramSlotVertex])[0];
    EXPECT_EQ(vertex.text, "vs_2_0 last");
    EXPECT_EQ(vertex.keywordMask,
              (1u << ShaderKeywordMap::GetOrCreate("SPOT")) | (1u << ShaderKeywordMap::GetOrCreate("LIGHTMAP_ON")));
    // Pins the bits themselves: the two keywords take 0 and 13, which makes 0x2001. The check
    // above would also pass if the keywords were numbered differently.
    EXPECT_EQ(vertex.keywordMask, (1u << 0) | (1u << 13));
    EXPECT_EQ(vertex.channels.sources[1], 0);
    ASSERT_EQ(vertex.vectorParams.size(), 1u);
    EXPECT_EQ(vertex.vectorParams[0].name, "_Color");
    EXPECT_EQ(vertex.vectorParams[0].index, 4);
    EXPECT_EQ(vertex.vectorParams[0].components, 4);
    ASSERT_EQ(vertex.matrixParams.size(), 2u);
    // The row count is kept per matrix, so a three-row matrix is not widened to the four rows of
    // the next one.
    EXPECT_EQ(vertex.matrixParams[0].rows, 3);
    EXPECT_EQ(vertex.matrixParams[1].rows, 4);
    EXPECT_EQ(vertex.matrixParams[1].index, 8);

    const ParsedSubProgram& textured = (*pass.programs[kProgramSlotVertex])[1];
    ASSERT_EQ(textured.textureParams.size(), 2u);
    // An explicit unit is kept as written. The texture after it gets 1 and not 4, so numbering
    // does not continue from the explicit 3 but matches the texture's position in the list.
    EXPECT_EQ(textured.textureParams[0].unit, 3);
    EXPECT_EQ(textured.textureParams[0].dimension, 2);
    EXPECT_EQ(textured.textureParams[1].name, "_Other");
    EXPECT_EQ(textured.textureParams[1].unit, 1) << "an unnumbered texture takes the next unit";
    EXPECT_EQ(textured.textureParams[1].dimension, 4);

    ASSERT_TRUE(pass.programs[kProgramSlotFragment]);
    ASSERT_EQ(pass.programs[kProgramSlotFragment]->size(), 1u);
    const ParsedSubProgram& fragment = (*pass.programs[kProgramSlotFragment])[0];
    ASSERT_EQ(fragment.vectorParams.size(), 1u) << "parameters before the buffer stay with the program";
    EXPECT_EQ(fragment.vectorParams[0].name, "_Before");
    EXPECT_EQ(fragment.vectorParams[0].components, 1);
    // Parameters that belong to a buffer are stored in the buffer, so the program's own list above
    // still has one entry. Which slot the buffer is bound to is recorded apart from its layout, in
    // constantBufferBindings.
    ASSERT_EQ(fragment.constantBuffers.size(), 1u);
    EXPECT_EQ(fragment.constantBuffers[0].name, "cb");
    EXPECT_EQ(fragment.constantBuffers[0].size, 64);
    ASSERT_EQ(fragment.constantBuffers[0].vectorParams.size(), 1u);
    EXPECT_EQ(fragment.constantBuffers[0].vectorParams[0].name, "_X");
    ASSERT_EQ(fragment.constantBuffers[0].matrixParams.size(), 1u);
    ASSERT_EQ(fragment.constantBufferBindings.size(), 1u);
    EXPECT_EQ(fragment.constantBufferBindings[0].index, 2);
}

TEST_F(ShaderParserTest, BuiltinDefaultShaderParses)
{
    // A change in the length of the built-in text fails here, even one that the parsed form would
    // not show.
    EXPECT_EQ(std::strlen(kDefaultShaderSource), 150u);
    std::unique_ptr<ParsedShader> shader = ParseText(kDefaultShaderSource, errors);
    ASSERT_TRUE(shader);
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_EQ(shader->name, "Default");
    ASSERT_EQ(shader->subShaders.size(), 1u);
    const ParsedSubShader& sub = *shader->subShaders[0];
    EXPECT_EQ(sub.tags.at(Tag("ForceSupported")), Tag("True"));
    const ParserPass& pass = NormalPass(sub, 0);
    EXPECT_EQ(pass.state.cullMode, kParsedCullOff);
    ASSERT_EQ(pass.textures.size(), 1u);
    EXPECT_EQ(pass.textures[0].texturePropertyID, ID("_Dummy"));
    EXPECT_EQ(pass.textures[0].constantColor, Color(1, 0, 1, 1));
    // Scale 1 with the constant, source 2, as the one operand. The alpha word is the same without
    // an alpha bit, as for the single-expression stages in the combiner test.
    EXPECT_EQ(pass.textures[0].colorCombiner, 0x01020000u);
    EXPECT_EQ(pass.textures[0].alphaCombiner, 0x01020000u);
}

TEST_F(ShaderParserTest, RecordedErrorsComeInOrderOnceEachAtTheirLines)
{
    std::unique_ptr<ParsedShader> shader = ParseFixture("errors.shader");
    ASSERT_TRUE(shader) << "these problems do not stop the parse";
    // The line break that ends a directive is not counted, so the lines after
    // the #warning read one less than in an editor.
    std::vector<std::string> expected = {
        "0: Invalid channel binding (2 to 3)",
        "2: warning: check this",
        "5: Shader program had errors",
        "7: Shader program of type 'fp' already exists",
    };
    EXPECT_EQ(DescribeErrors(errors), expected);
    EXPECT_TRUE(errors.HasErrors());
    const ParserPass& pass = NormalPass(*shader->subShaders.at(0), 0);
    EXPECT_EQ(pass.state.channels.targetMask, 0u) << "a rejected binding is not recorded";
    // Reporting the duplicate fp program does not empty the slot: a fragment program is still
    // there.
    EXPECT_TRUE(pass.programs[kProgramSlotFragment]);
    EXPECT_FALSE(pass.programs[kProgramSlotVertex]);
}

TEST_F(ShaderParserTest, SyntaxErrorsFailTheParseAtTheirLine)
{
    struct ErrorCase
    {
        const char* what;
        std::string text;
        std::vector<std::string> errors;
    };
    // Two cases follow from scanner modes. SetTexture without a block leaves the scanner in the
    // texture mode, where Cull is a plain identifier and is rejected. The 2D of a texture property
    // starts the same mode, and Range is no keyword there, though Float is. Unclosed comments and
    // unterminated directives give two entries: the scanner records its own message and ends the
    // input, then the parser finds the shader incomplete.
    const std::vector<ErrorCase> cases = {
        {"an unknown word",
         "Shader \"x\" {\n SubShader {\n  Pass {\n   Cull Sideways\n  }\n }\n}",
         {"4: Parse error: syntax error"}},
        {"a state statement after a texture stage",
         "Shader \"x\" { SubShader { Pass {\n SetTexture [_A]\n Cull Off } } }",
         {"3: Parse error: syntax error"}},
        {"a Range property right after a texture property",
         "Shader \"x\" { Properties {\n _T (\"t\", 2D) = \"white\"\n _R (\"r\", Range(0,1)) = 0.5\n } }",
         {"3: Parse error: syntax error"}},
        {"a sub-shader without passes", "Shader \"x\" { SubShader { } }", {"1: Parse error: syntax error"}},
        {"a missing closing brace", "Shader \"x\" {\n SubShader { Pass { } }\n", {"3: Parse error: syntax error"}},
        {"text after the shader", "Shader \"x\" { }\nPass", {"2: Parse error: syntax error"}},
        {"an empty text", "", {"1: Parse error: syntax error"}},
        {"a byte above 127 after a complete shader",
         "Shader \"x\" { SubShader { Pass { } } }\n\xFF",
         {"2: Parse error: syntax error"}},
        {"a byte above 127 inside",
         "Shader \"x\" { SubShader { Pass { Cull \xC3\xA9 } } }",
         {"1: Parse error: syntax error"}},
        // The line break right after the inner comment's end is dropped
        // unexamined, so it is not counted.
        {"an unclosed comment",
         "Shader \"x\" {\n/* /* */\n",
         {"2: Parse error: Block comment not closed (EOF in comment)", "2: Parse error: syntax error"}},
        {"an unclosed comment over lines",
         "Shader \"x\" {\n/*\n\n",
         {"4: Parse error: Block comment not closed (EOF in comment)", "4: Parse error: syntax error"}},
        {"an unterminated #error",
         "Shader \"x\" {\n#error",
         {"2: Parse error: #error not terminated", "2: Parse error: syntax error"}},
        {"an unterminated #warning",
         "Shader \"x\" {\n#warning\n}",
         {"2: Parse error: #warning not terminated", "2: Parse error: syntax error"}},
        {"a #warning with the text of the parser's error",
         "#warning Parse error: syntax error\n",
         {"1: Parse error: syntax error"}},
    };
    for (const ErrorCase& c : cases)
    {
        // A list for each case, so that the comparison sees the entries of that one text.
        ErrorList list;
        std::unique_ptr<ParsedShader> shader = ParseText(c.text, list);
        EXPECT_FALSE(shader) << c.what;
        // In the last case the warning and the parser's error have the same line and the same
        // message. The list then holds a single entry, and it counts as an error, not as a
        // warning.
        EXPECT_EQ(DescribeErrors(list), c.errors) << c.what;
    }
}

// Entries in the list do not imply a null shader. The #error text is recorded and the parse goes
// on to the end, so a caller that must refuse such a shader has to ask HasErrors as well.
TEST_F(ShaderParserTest, ErrorDirectiveInAValidShaderIsRecordedAsAnError)
{
    std::unique_ptr<ParsedShader> shader =
        ParseText("Shader \"x\" {\n#error do not ship\n SubShader { Pass { } } }", errors);
    EXPECT_TRUE(shader);
    EXPECT_EQ(DescribeErrors(errors), std::vector<std::string>{"2: do not ship"});
    EXPECT_TRUE(errors.HasErrors());
}

TEST_F(ShaderParserTest, DeepNestingFailsWithTheParsersError)
{
    // The braces stay open because the nesting limit is reached before the text ends. If the
    // parser read all of it, the missing braces would give a syntax error instead of this message.
    std::string text = "Shader \"x\" {";
    for (int i = 0; i < 5000; ++i)
        text += " Category {";
    std::unique_ptr<ParsedShader> shader = ParseText(text, errors);
    EXPECT_FALSE(shader);
    EXPECT_EQ(DescribeErrors(errors), std::vector<std::string>{"1: Parse error: memory exhausted"});

    // Moderate nesting parses, and the states of the outer categories reach
    // the innermost sub-shader.
    std::string nested = "Shader \"x\" { Category { Cull Front";
    for (int i = 0; i < 100; ++i)
        nested += " Category {";
    nested += " SubShader { Pass { } }";
    // The 101 braces close the outer category and the 100 inner ones; the one added after the loop
    // closes the shader.
    for (int i = 0; i < 101; ++i)
        nested += " }";
    nested += " }";
    ErrorList list;
    std::unique_ptr<ParsedShader> parsed = ParseText(nested, list);
    ASSERT_TRUE(parsed) << ::testing::PrintToString(DescribeErrors(list));
    EXPECT_EQ(NormalPass(*parsed->subShaders.at(0), 0).state.cullMode, kParsedCullFront);
}

// Guards against state that outlives a parse, such as scanner modes, which would make the result
// depend on what was parsed before.
TEST_F(ShaderParserTest, RepeatedParsesInOneProcessAgree)
{
    std::string text = ReadShaderFixture("combiners.shader");
    for (int i = 0; i < 3; ++i)
    {
        ErrorList list;
        std::unique_ptr<ParsedShader> shader = ParseText(text, list);
        ASSERT_TRUE(shader) << "parse " << i;
        EXPECT_EQ(NormalPass(*shader->subShaders.at(0), 0).textures.size(), 9u);
    }
    // A failed parse leaves nothing behind for the next one.
    ErrorList broken;
    // The text stops right after ZTest, which puts the scanner into the compare function mode. If
    // that mode survived, the word Shader of the next text would be scanned as an identifier and
    // the parse would fail.
    EXPECT_FALSE(ParseText("Shader \"x\" { ZTest", broken));
    ErrorList list;
    std::unique_ptr<ParsedShader> again = ParseText(kDefaultShaderSource, list);
    ASSERT_TRUE(again);
    EXPECT_TRUE(list.IsEmpty());
    // The current name is kept outside the parse result, so it has to follow the latest parse and
    // not stay with the failed one.
    EXPECT_EQ(GetCurrentShaderName(), "Default");
}

} // namespace
} // namespace Mirel

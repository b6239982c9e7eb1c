/*
 * Loads shaders from source text and checks the runtime objects that result: queue, tags, render
 * paths, default properties, vertex channels, borrowed sub-shaders and passes, and what is dropped
 * as unsupported. A test goes through Load, which parses the text, finishes the setup and leaves
 * the shader to the fixture to delete. Lookups of other shaders and questions about the device go
 * through global hooks, filled here with fakes. A fake has to know its shaders or unsupported
 * passes before the load that depends on them.
 */
#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/IntShader.h"
#include "External/shaderlab/Library/Pass.h"
#include "External/shaderlab/Library/PassLightMode.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/ShaderTags.h"
#include "External/shaderlab/Library/SubShader.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Shaders/DefaultShaderSource.h"
#include "Runtime/Utilities/LayerState.h"
#include "ShaderParserTestSupport.h"
#include "support/ConsoleCapture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Mirel
{
namespace
{

using ShaderLab::IntShader;
using ShaderLab::Pass;
using ShaderLab::SubShader;

// Shaders that a fallback, a dependency or a UsePass can name.
class FakeShaderFinder : public ShaderLab::ShaderFinder
{
public:
    // The outputs are written only when the name is found; a miss leaves them as the caller set
    // them.
    bool FindShader(const std::string& name, int* instanceID, IntShader** shader) override
    {
        std::map<std::string, std::pair<int, IntShader*>>::iterator found = shaders.find(name);
        if (found == shaders.end())
            return false;
        *instanceID = found->second.first;
        *shader = found->second.second;
        return true;
    }
    // Maps a shader's name to its instance ID and the shader. The pointers are borrowed: the
    // fixture's list owns the shaders.
    std::map<std::string, std::pair<int, IntShader*>> shaders;
};

// A device that cannot draw passes whose name is in the list.
class FakePassSupport : public ShaderLab::PassSupport
{
public:
    // The name is compared as the pass reports it, which is in upper case: a pass written as Name
    // "shadow" is matched by the key "SHADOW". A pass already marked unsupported is refused
    // whatever its name.
    bool IsPassSupported(Pass& pass, const ShaderLab::PropertySheet*) override
    {
        return unsupportedNames.count(pass.GetName()) == 0 && !pass.IsMarkedUnsupported();
    }
    bool HasFixedFunction() const override { return fixedFunction; }
    // Used as a set: only the presence of a key counts, not its number.
    std::map<std::string, int> unsupportedNames;
    bool fixedFunction = true;
};

class IntShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetLayerStateForTests("shader language");
        ShaderLab::SetShaderFinder(&finder);
    }
    // The hooks are global and point to objects that live no longer than one test, so both are
    // cleared here, also after tests that never set a pass support.
    void TearDown() override
    {
        ShaderLab::SetShaderFinder(nullptr);
        ShaderLab::SetPassSupport(nullptr);
        for (IntShader* shader : owned)
            delete shader;
    }

    // The runtime shader of text (owned by the fixture), or null.
    IntShader* Load(const std::string& text)
    {
        // The parsed form is only needed until the runtime shader exists, and is deleted whether
        // or not the parse gave one. The setup runs before a test sees the shader, since a test
        // may ask for its active sub-shaders at once.
        ParsedShader* parsed = nullptr;
        IntShader* shader = ParseShader(text.data(), static_cast<int>(text.size()), parsed, errors);
        delete parsed;
        if (shader)
        {
            shader->PostLoadSetup();
            owned.push_back(shader);
        }
        return shader;
    }
    // Has to come before the load of any shader that names this one, as references are resolved
    // during the load.
    void Register(const std::string& name, int instanceID, IntShader* shader)
    {
        finder.shaders[name] = std::make_pair(instanceID, shader);
    }

    // Holds the entries of the latest parse only; each parse starts it afresh.
    ErrorList errors;
    FakeShaderFinder finder;
    std::vector<IntShader*> owned;
};

TEST_F(IntShaderTest, QueueFromTheFirstSubShadersTag)
{
    struct QueueCase
    {
        const char* tag;
        int queue;
    };
    // A queue is a name, in any case, with an optional offset: "Transparent+1" is 3000 + 1 and
    // "geometry-10" is 2000 - 10. The empty tag stands for a sub-shader with no Tags block at all,
    // which gets 2000.
    const QueueCase cases[] = {{"Transparent+1", 3001}, {"geometry-10", 1990}, {"Overlay", 4000}, {"", 2000}};
    for (const QueueCase& c : cases)
    {
        std::string tags = *c.tag ? std::string("Tags { \"Queue\" = \"") + c.tag + "\" }" : "";
        IntShader* shader = Load("Shader \"q\" { SubShader { " + tags + " Pass { } } }");
        ASSERT_TRUE(shader) << c.tag;
        EXPECT_EQ(shader->GetQueue(), c.queue) << c.tag;
    }
    LogCapture log;
    // "Geometryx" is neither a queue name nor a name with an offset. The shader still loads, with
    // the default queue and one line in the log.
    IntShader* undefined = Load("Shader \"q\" { SubShader { Tags { \"Queue\" = \"Geometryx\" } Pass { } } }");
    ASSERT_TRUE(undefined);
    EXPECT_EQ(undefined->GetQueue(), 2000);
    EXPECT_EQ(log.All(), std::vector<std::string>{"Undefined Queue: 'Geometryx'"});
}

TEST_F(IntShaderTest, TagsProjectorFlagAndRenderPaths)
{
    IntShader* shader =
        Load("Shader \"t\" {"
             " SubShader { Tags { \"IgnoreProjector\" = \"TRUE\" } LOD 300 Pass { Tags { LightMode = ForwardBase } } }"
             " SubShader { Tags { RenderType = Opaque } Pass { } } }");
    ASSERT_TRUE(shader);
    EXPECT_TRUE(shader->GetIgnoreProjector());
    // Only the second sub-shader has RenderType. The strict lookup does not find it and gives -1,
    // while the other one does. Tag names and values both ignore case, hence the different
    // spellings.
    EXPECT_EQ(shader->GetTag(GetTagID("RenderType"), true), -1);
    EXPECT_EQ(shader->GetTag(GetTagID("RENDERTYPE"), false), GetTagID("opaque"));
    // Bit n of the mask stands for render path n: 4 is forward alone (bit 2), and 5 is vertex-lit
    // (bit 0) with forward. The active index of a path is the first sub-shader with its bit, or -1
    // where none has it, as for paths 1 and 3.
    EXPECT_EQ(shader->GetSubShader(0).GetRenderPathMask(), 4);
    EXPECT_EQ(shader->GetSubShader(1).GetRenderPathMask(), 5) << "only an Always pass: vertex-lit and forward";
    EXPECT_EQ(shader->GetActiveSubShaderIndex(0), 1);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(1), -1);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(2), 0) << "the forward sub-shader comes first";
    EXPECT_EQ(shader->GetActiveSubShaderIndex(3), -1);

    shader->SetMaximumLOD(200);
    // The setup is run again after the limit changes and before the active sub-shaders are read.
    // The first sub-shader's 300 is above 200, so forward moves on to the second, whose mask 5
    // also has bit 2.
    shader->PostLoadSetup();
    EXPECT_EQ(shader->GetActiveSubShaderIndex(0), 1);
    EXPECT_EQ(shader->GetActiveSubShaderIndex(2), 1) << "the forward sub-shader is above the level of detail";

    IntShader* lit = Load("Shader \"l\" { SubShader { Pass { Lighting On } } }");
    ASSERT_TRUE(lit);
    // The pass has no LightMode tag: turning lighting on makes it a vertex-lit pass, which leaves
    // bit 0 alone in the mask.
    EXPECT_EQ(lit->GetSubShader(0).GetPass(0)->GetLightMode(), kLightModeVertex);
    EXPECT_EQ(lit->GetSubShader(0).GetRenderPathMask(), 1);
}

TEST_F(IntShaderTest, DefaultPropertiesAndMaterialSheets)
{
    IntShader* shader = Load("Shader \"p\" { Properties {"
                             " _Color (\"c\", Color) = (1, 0.5, 0.25)"
                             " _Cut (\"r\", Range(0, 1)) = 0.5"
                             " _MainTex (\"t\", 2D) = \"white\" { TexGen SphereMap } }"
                             " SubShader { Pass { SetTexture [_MainTex] } } }");
    ASSERT_TRUE(shader);
    const ShaderLab::PropertySheet& defaults = shader->GetDefaultProperties();
    const Vector4f* color = defaults.FindVector(GetPropertyID("_Color"));
    ASSERT_TRUE(color);
    // The text gives three components; the fourth is filled in as 1.
    EXPECT_EQ(*color, Vector4f(1, 0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(*defaults.FindFloat(GetPropertyID("_Cut")), 0.5f);
    ShaderLab::TexEnv* texEnv = defaults.FindTexEnv(GetPropertyID("_MainTex"));
    ASSERT_TRUE(texEnv);
    EXPECT_EQ(texEnv->GetDefaultTextureName(), GetPropertyID("white"));
    // A texture property also brings a vector under its name with _ST added, though the text
    // declares none.
    EXPECT_TRUE(defaults.FindVector(GetPropertyID("_MainTex_ST")));

    std::unique_ptr<ShaderLab::PropertySheet> sheet(shader->MakePropertySheet());
    // The new sheet belongs to the caller and has a texture environment of its own, so changing a
    // material's texture does not touch the shader's defaults. The equal footprint shows that the
    // layout is the same.
    EXPECT_NE(sheet->FindTexEnv(GetPropertyID("_MainTex")), texEnv);
    EXPECT_EQ(sheet->GetMemoryFootprint(), defaults.GetMemoryFootprint());

    // The sphere-mapped texture needs normals even with lighting off.
    ChannelAssigns& channels = shader->GetSubShader(0).GetChannels();
    EXPECT_EQ(channels.GetSourceForTarget(3), 1);
    EXPECT_EQ(channels.GetSourceForTarget(5), -1);
    EXPECT_EQ(channels.GetSourceForTarget(1), 0);
}

TEST_F(IntShaderTest, ChannelsFromBindingsOrFromThePassesSettings)
{
    IntShader* shader = Load("Shader \"c\" { SubShader {"
                             " Pass { Lighting On ColorMaterial Emission SetTexture [_A] SetTexture [_B] }"
                             " Pass { BindChannels { Bind \"vertex\", vertex Bind \"texcoord1\", texcoord }"
                             "        SetTexture [_A] } } }");
    ASSERT_TRUE(shader);
    // The sub-shader's channels join the needs of both passes. Lighting in the first asks for
    // normals (source 1) and ColorMaterial for vertex colours (source 2); its second texture keeps
    // source 3 on target 6, while target 5 ends up with the second pass's source 4.
    ChannelAssigns& channels = shader->GetSubShader(0).GetChannels();
    EXPECT_EQ(channels.GetSourceForTarget(1), 0);
    EXPECT_EQ(channels.GetSourceForTarget(3), 1);
    EXPECT_EQ(channels.GetSourceForTarget(2), 2);
    EXPECT_EQ(channels.GetSourceForTarget(6), 3);
    EXPECT_EQ(channels.GetSourceForTarget(5), 4) << "the second pass binds the generic coordinate to unit 0";
    EXPECT_EQ(channels.GetSourceForTarget(4), -1) << "the generic target itself is unbound";
}

TEST_F(IntShaderTest, FallbacksCopyTheFoundShadersSubShaders)
{
    IntShader* base = Load("Shader \"Base\" { SubShader { Pass { Name \"one\" } } SubShader { Pass { } } }");
    ASSERT_TRUE(base);
    Register("Base", 77, base);
    ConsoleCapture console;
    IntShader* shader = Load("Shader \"Derived\" { SubShader { Pass { } } Fallback \"Base\" }");
    ASSERT_TRUE(shader);
    // One sub-shader of its own and two from Base, appended after it, so index 1 here is Base's
    // index 0.
    EXPECT_EQ(shader->GetSubShaderCount(), 3);
    EXPECT_EQ(shader->GetSubShader(1).GetPass(0), base->GetSubShader(0).GetPass(0)) << "copies share passes";
    // The two holders are Base and the copy; passes are counted because several shaders can hold
    // the same one.
    EXPECT_EQ(base->GetSubShader(0).GetPass(0)->GetRefCount(), 2);
    EXPECT_EQ(shader->GetReferencedShaders(), std::vector<int>{77});

    // Neither a missing fallback nor a missing dependency stops the load. Both are reported on the
    // console rather than in the error list.
    IntShader* missing =
        Load("Shader \"M\" { SubShader { Pass { } } Fallback \"Nowhere\" Dependency \"d\" = \"Gone\" }");
    ASSERT_TRUE(missing);
    EXPECT_NE(console.Text().find("Shader 'M': fallback shader 'Nowhere' not found\n"), std::string::npos);
    EXPECT_NE(console.Text().find("Shader 'M': dependency 'd' shader 'Gone' not found\n"), std::string::npos);

    errors.Clear();
    IntShader* self = Load("Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }");
    ASSERT_TRUE(self);
    // A fallback to itself is given up by emptying the name, with a warning in the error list.
    EXPECT_EQ(self->GetFallbackName(), "");
    EXPECT_EQ(DescribeErrors(errors),
              std::vector<std::string>{"0: warning: can't fallback to the same shader name 'Self'"});
}

TEST_F(IntShaderTest, UsePassBorrowsNamedPassesOfTheFirstSubShader)
{
    IntShader* other = Load("Shader \"Other\" { SubShader { Pass { Name \"bar\" } Pass { Name \"baz\" }"
                            " Pass { Name \"BAR\" Cull Off } } }");
    ASSERT_TRUE(other);
    Register("Other", 5, other);
    // Pass names compare in upper case, so "BAR" picks both the pass named "bar" and the one named
    // "BAR" and skips "baz". Those two and the pass written here make three.
    IntShader* shader = Load("Shader \"U\" { SubShader { UsePass \"Other/BAR\" Pass { } } }");
    ASSERT_TRUE(shader);
    SubShader& sub = shader->GetSubShader(0);
    ASSERT_EQ(sub.GetPassEntryCount(), 3);
    EXPECT_EQ(sub.GetPassCount(), 3);
    EXPECT_EQ(sub.GetPass(0), other->GetSubShader(0).GetPass(0));
    EXPECT_EQ(sub.GetPass(1), other->GetSubShader(0).GetPass(2));
    EXPECT_EQ(shader->GetReferencedShaders(), std::vector<int>{5});

    IntShader* none = Load("Shader \"N\" { SubShader { UsePass \"Other/NONE\" } SubShader { Pass { } } }");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetSubShaderCount(), 1) << "a UsePass that adds nothing drops its sub-shader";

    errors.Clear();
    // The malformed reference is reported but adds no pass, and the load still succeeds thanks to
    // the ordinary pass beside it.
    IntShader* broken = Load("Shader \"B\" { SubShader { UsePass \"NoSlash\" Pass { } } }");
    ASSERT_TRUE(broken);
    EXPECT_EQ(DescribeErrors(errors),
              std::vector<std::string>{"-1: UsePass: unable to separate shader/passname part in 'NoSlash'"});
}

TEST_F(IntShaderTest, UnsupportedSubShadersAreDropped)
{
    FakePassSupport support;
    ShaderLab::SetPassSupport(&support);
    support.unsupportedNames["SHADOW"] = 1;
    support.unsupportedNames["BAD"] = 1;

    IntShader* shadow = Load("Shader \"S\" { SubShader { Pass { } Pass { Name \"shadow\""
                             " Tags { LightMode = ShadowCaster } } } }");
    ASSERT_TRUE(shadow);
    // The entry list and the pass count part ways here: two entries, of which one is counted. Code
    // that walks the entries has to expect passes that cannot be drawn.
    EXPECT_EQ(shadow->GetSubShader(0).GetPassEntryCount(), 2) << "an unusable shadow pass stays in the list";
    EXPECT_EQ(shadow->GetSubShader(0).GetPassCount(), 1) << "and is no longer counted";

    // With fixed function, one ordinary pass that cannot be drawn drops its whole sub-shader. The
    // pass left at index 0 is the unnamed one of the second sub-shader.
    IntShader* second = Load("Shader \"D\" { SubShader { Pass { Name \"bad\" } } SubShader { Pass { } } }");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetSubShaderCount(), 1);
    EXPECT_EQ(second->GetSubShader(0).GetPass(0)->GetName(), "");

    // Without fixed function, unusable passes are removed; what is left of
    // shadow passes alone makes a shadow-only sub-shader.
    support.fixedFunction = false;
    // Here the unusable "bad" pass goes alone and its sub-shader stays, unlike in the shader
    // before.
    IntShader* shadowOnly = Load("Shader \"O\" { SubShader { Pass { Name \"bad\" } Pass { Name \"other\""
                                 " Tags { LightMode = ShadowCaster } } } }");
    ASSERT_TRUE(shadowOnly);
    EXPECT_TRUE(shadowOnly->GetSubShader(0).IsShadowOnly());
    EXPECT_EQ(shadowOnly->GetSubShader(0).GetPassEntryCount(), 1);
}

TEST_F(IntShaderTest, AShaderWithoutUsableSubShadersIsNone)
{
    // This device runs no programs: a pass with one cannot draw.
    const std::string programOnly =
        "Shader \"P\" { SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { \"x\" } } } } ";
    // The text leaves the Shader block open, so that each load can close it with or without a
    // fallback line.
    EXPECT_FALSE(Load(programOnly + "}"));
    EXPECT_EQ(DescribeErrors(errors),
              std::vector<std::string>{"-1: warning: No subshaders can run on this graphics card"});

    EXPECT_FALSE(Load(programOnly + "Fallback Off }"));
    EXPECT_TRUE(errors.IsEmpty()) << "Fallback Off: no warning";
}

TEST_F(IntShaderTest, WarningsDoNotStopALoadButErrorsDo)
{
    IntShader* warned = Load("Shader \"W\" {\n#warning mind this\n SubShader { Pass { } } }");
    ASSERT_TRUE(warned);
    EXPECT_EQ(DescribeErrors(errors), std::vector<std::string>{"2: warning: mind this"});

    // "xx" is no known program type. An error of this kind makes the parse give no shader, so Load
    // returns null and the fixture has nothing to own.
    EXPECT_FALSE(Load("Shader \"E\" { SubShader { Pass { Program \"xx\" { } } } }"));
    EXPECT_EQ(DescribeErrors(errors), std::vector<std::string>{"1: Shader program had errors"})
        << "the previous parse's entries are gone";

    // The built-in default shader has to load without a single entry, warnings included.
    IntShader* defaults = Load(kDefaultShaderSource);
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_EQ(defaults->GetSubShaderCount(), 1);
    EXPECT_EQ(defaults->GetQueue(), 2000);
}

} // namespace
} // namespace Mirel

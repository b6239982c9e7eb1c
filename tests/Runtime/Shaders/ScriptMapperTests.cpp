// The shader registry: names, hidden shaders as a last resort, former names,
// and the parser finding fallbacks through it.

#include "External/shaderlab/Library/IntShader.h"
#include "External/shaderlab/Library/ShaderParsing.h"
#include "External/shaderlab/Library/SubShader.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/ShaderDeviceTest.h"

using namespace Mirel;

namespace
{

// The name is pasted between quotes with no escaping, so it must not hold a quote itself. The one
// pass sets only a cull state, which keeps these tests about names and not about what a device can
// draw.
std::string NamedShaderText(const std::string& name)
{
    return "Shader \"" + name + "\" { SubShader { Pass { Cull Off } } }";
}

class ScriptMapperTest : public ShaderDeviceTest
{
protected:
    // Flags are set before AddShader, so a hidden shader is already hidden when the registry first
    // meets it.
    Shader* Registered(const std::string& name, int flags = 0)
    {
        Shader* shader = MakeShader(NamedShaderText(name).c_str());
        shader->SetObjectFlags(flags);
        Registry().AddShader(*shader);
        return shader;
    }
};

// Two shaders are registered, so each lookup can give only one of them or null. " Glossy" leads to
// "Specular", while "Diffuse Fast" finds the legacy shader without its "Legacy Shaders/" prefix. "
// Diffuse" gives null because nothing registered here answers to it.
TEST_F(ScriptMapperTest, FormerNamesFindTheCurrentShader)
{
    Shader* specular = Registered("Specular");
    Shader* legacy = Registered("Legacy Shaders/Diffuse Fast");
    const struct
    {
        const char* name;
        Shader* expected;
    } cases[] = {
        {" Glossy", specular},  {"Glossy", nullptr}, // without the leading space no row matches
        {"Specular", specular}, {" Diffuse (fast)", legacy}, {"Diffuse Fast", legacy}, {" Diffuse", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Registry().FindShader(c.name), c.expected) << "'" << c.name << "'";
}

TEST_F(ScriptMapperTest, AHiddenShaderIsOnlyALastResort)
{
    Shader* hidden = Registered("Diffuse", kHideAndDontSaveFlags);
    EXPECT_EQ(Registry().FindShader("Diffuse"), hidden);
    Shader* visible = Registered("Diffuse");
    // The second hidden shader is added after the visible one, the first before it. Neither "first
    // added wins" nor "last added wins" could pass this check.
    Registered("Diffuse", kHideAndDontSaveFlags);
    EXPECT_EQ(Registry().FindShader("Diffuse"), visible);
}

TEST_F(ScriptMapperTest, ADestroyedShaderLeavesTheRegistry)
{
    Shader* shader = Registered("Gone");
    EXPECT_EQ(Registry().GetShaderCount(), 1);
    // No RemoveShader call is made: destroying the object must itself take the entry out, or the
    // registry would keep a pointer to freed memory.
    DestroySingleObject(shader);
    EXPECT_EQ(Registry().GetShaderCount(), 0);
    EXPECT_EQ(Registry().FindShader("Gone"), nullptr);
    EXPECT_TRUE(Registry().RemoveShader(*Registered("Other")));
}

TEST_F(ScriptMapperTest, AFallbackLeftUnparsedIsParsedWhenNamed)
{
    // As the loading thread leaves a shader: text read, not parsed; the
    // registry knows it by the name it was stored under.
    Shader* pending =
        static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, nullptr, kCreateObjectFromLoadingThread));
    pending->AssignScriptText(NamedShaderText("Test/Pending"));
    pending->AwakeOnLoadingThread();
    ASSERT_TRUE(pending->NeedsParse());
    // The name is handed over by the caller, since the text that holds it has not been parsed yet.
    Registry().AddShader(*pending, "Test/Pending");

    // Its own pass cannot draw here, so only the fallback's sub-shader is left.
    Shader* outer = MakeShader("Shader \"Test/Outer\" { SubShader { Pass { SetTexture [_X] { combine texture * "
                               "primary + previous } } } Fallback \"Test/Pending\" }");
    EXPECT_FALSE(pending->NeedsParse()) << "parsed when the fallback named it";
    EXPECT_TRUE(pending->IsSupported());
    EXPECT_TRUE(outer->IsSupported()) << "the fallback's sub-shader";
    // The fallback is parsed in the middle of the outer parse. If the inner parse overwrote the
    // outer one's state, the name here would be "Test/Pending".
    EXPECT_STREQ(outer->GetName(), "Test/Outer") << "the outer parse kept its own name";
    EXPECT_EQ(outer->GetShaderLabShader()->GetReferencedShaders(), std::vector<int>{pending->GetInstanceID()});
}

// Collects the references a remap transfer walks.
class CollectIDs : public GenerateIDFunctor
{
public:
    // Returning the same ID makes the remap change nothing. Repeats are kept, in the order of the
    // walk, so a test can see how often a reference is reported.
    int GenerateInstanceID(int instanceID, int) override
    {
        ids.push_back(instanceID);
        return instanceID;
    }
    std::vector<int> ids;
};

TEST_F(ScriptMapperTest, AShaderReportsItsFallbackAsAReference)
{
    Shader* base = Registered("Test/Base");
    Shader* outer = MakeShader("Shader \"Test/Outer\" { SubShader { Pass { } } Fallback \"Test/Base\" }");
    CollectIDs collect;
    PPtrRemapTransfer transfer(collect, false);
    outer->VirtualTransferRemap(transfer);
    EXPECT_EQ(collect.ids, (std::vector<int>{base->GetInstanceID(), base->GetInstanceID()}))
        << "as a used shader and as the fallback";
}

TEST_F(ScriptMapperTest, AMissingFallbackIsPrinted)
{
    ConsoleCapture console(ConsoleCapture::kOpen);
    // The result is unused; the call is made so that the registry is there before the parse looks
    // for "Nowhere" in it.
    Registry();
    Shader* shader = MakeShader("Shader \"Test/Lonely\" { SubShader { Pass { } } Fallback \"Nowhere\" }");
    // A missing fallback is only reported. The shader's own sub-shader can draw, so it stays
    // supported.
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_NE(console.Text().find("Shader 'Test/Lonely': fallback shader 'Nowhere' not found\n"), std::string::npos)
        << console.Text();
}

// Checks the layout the registry describes: a root of type "ScriptMapper" whose last child is
// "m_Shaders". The lookup at the end shows that describing it left the entries in place.
TEST_F(ScriptMapperTest, TheRegistryRoundTripsItsShaders)
{
    Shader* shader = Registered("Stored");
    TypeTree tree;
    TypeTreeTransfer transfer(tree);
    Registry().VirtualTransferTypeTree(transfer);
    EXPECT_EQ(tree.m_Type, "ScriptMapper");
    ASSERT_FALSE(tree.m_Children.empty());
    EXPECT_EQ(tree.m_Children.back().m_Name, "m_Shaders");
    EXPECT_EQ(Registry().FindShader("Stored"), shader);
}

} // namespace

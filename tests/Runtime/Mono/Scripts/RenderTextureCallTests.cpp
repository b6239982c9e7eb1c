// Render textures as scripts reach them: the size getters of the texture
// base type reach the render texture's own internal calls, and a destroyed
// texture raises.

#include "ScriptTestSupport.h"

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/FixtureCall.h"

namespace MirelTest
{
namespace
{

class RenderTextureCallTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        RegisterClassesForTest<RenderTexture>();
        ScriptTest::SetUp();
    }

    // A static method of the fixture class TextureCalls returning an int;
    // a managed exception is kept as "Namespace.Class".
    int CallInt(const char* method, MonoObject* texture)
    {
        const FixtureOutcome outcome = InvokeFixture(ScriptMethod("Behaviours", "TextureCalls", method, 1),
                                                     std::string("TextureCalls.") + method, {texture});
        m_Thrown = outcome.ExceptionClass();
        return outcome.result ? UnboxedFixtureValue<int>(outcome.result) : -1;
    }

    std::string m_Thrown;
};

TEST_F(RenderTextureCallTest, SizesReadThroughTheTextureTypeReachTheRenderTexture)
{
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID));
    texture->SetWidth(48);
    texture->SetHeight(20);
    texture->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    MonoObject* wrapper = GetManagedWrapper(texture);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_STREQ("RenderTexture", mono_class_get_name(mono_object_get_class(wrapper)));
    EXPECT_EQ(48, CallInt("Width", wrapper)) << "virtual getter of the base type";
    EXPECT_EQ(20, CallInt("Height", wrapper));
    EXPECT_EQ(48, CallInt("RenderTextureWidth", wrapper));
    EXPECT_EQ("", m_Thrown);

    DestroySingleObject(texture);
    EXPECT_EQ(-1, CallInt("Width", wrapper));
    EXPECT_EQ("System.NullReferenceException", m_Thrown);
    EXPECT_EQ(-1, CallInt("RenderTextureWidth", wrapper));
    EXPECT_EQ("System.NullReferenceException", m_Thrown);
}

} // namespace
} // namespace MirelTest

// GUI elements as scripts reach them: hit tests and screen rectangles for a
// camera or the whole window, texts, anchors, insets, materials, and the
// typed component getters.

#include "RenderingScriptTest.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace MirelTest
{
namespace
{

// Object arguments go to the script as managed wrappers from W, values as addresses of locals, and
// nullptr as a null reference. Results come back either as the returned object or through native
// getters on the same component. Objects made with NewGameObject are destroyed by the base class's
// TearDown; whatever a test produces by hand it must destroy itself.
class GUIElementCallTest : public RenderingScriptTest
{
protected:
    MonoObject* GUI(const char* method, std::vector<void*> arguments)
    {
        return CallIn("GUIElementCalls", method, std::move(arguments));
    }
    template <typename T>
    T GUIValue(const char* method, std::vector<void*> arguments)
    {
        return UnboxedFixtureValue<T>(GUI(method, std::move(arguments)));
    }
    template <class T>
    T* Add(GameObject* gameObject)
    {
        // The cast holds because the class ID passed to AddComponent comes from the same T.
        return static_cast<T*>(AddComponent(*gameObject, T::kClassID, nullptr, nullptr));
    }
    // Position is the element's centre and scale its size, both as fractions of the area it is
    // measured against. Position 0.5 with scale 0.5 covers the middle half: in a width of 320 that
    // is 160 pixels starting at 80.
    GUITexture* NewTexture(const Vector3f& position, const Vector3f& scale)
    {
        GameObject* gameObject = NewGameObject("Panel", position);
        gameObject->QueryComponent<Transform>()->SetLocalScale(scale);
        return Add<GUITexture>(gameObject);
    }
};

TEST_F(GUIElementCallTest, WithoutACameraTheHitTestAndTheScreenRectangleUseTheWindow)
{
    // The window is 320 x 480; the camera covers its lower left quarter.
    Camera* camera = NewCamera("Eye", Vector3f(0, 0, -5));
    // Half of 320 x 480 each way gives the camera 160 x 240 pixels starting at (0, 0).
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.5f));
    GUITexture* element = NewTexture(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 1));
    // The first point tells the two areas apart: (50, 70) is inside x 40 to 120, y 60 to 180 for
    // the camera, but short of the window rectangle's corner at (80, 120). The second lies within
    // x 80 to 240, y 120 to 360. Its z of 9 shows that depth plays no part in the hit.
    Vector3f inCamera(50, 70, 0), inWindow(100, 130, 9);
    EXPECT_TRUE(GUIValue<bool>("HitTest", {W(element), &inCamera, W(camera)}))
        << "the camera's rectangle (40, 60, 80, 120)";
    EXPECT_FALSE(GUIValue<bool>("HitTest", {W(element), &inCamera, nullptr})) << "the window's (80, 120, 160, 240)";
    EXPECT_TRUE(GUIValue<bool>("HitTest", {W(element), &inWindow, nullptr}));
    const Rectf rect = GUIValue<Rectf>("ScreenRect", {W(element)});
    EXPECT_FLOAT_EQ(80.0f, rect.x) << "measured against the window whatever camera draws it";
    EXPECT_FLOAT_EQ(120.0f, rect.y);
    EXPECT_FLOAT_EQ(160.0f, rect.width);
    EXPECT_FLOAT_EQ(240.0f, rect.height);
}

TEST_F(GUIElementCallTest, TextsAnchorsAndInsetsAreStoredAsGiven)
{
    GUIText* text = Add<GUIText>(NewGameObject("Label", Vector3f(0, 0, 0)));
    EXPECT_EQ("Score 12", ConvertManagedString(reinterpret_cast<MonoString*>(
                              GUI("SetAndGetText", {W(text), CreateManagedString("Score 12")}))));
    EXPECT_EQ("", ConvertManagedString(reinterpret_cast<MonoString*>(GUI("SetAndGetText", {W(text), nullptr}))))
        << "a null text stores the empty text";
    // Read natively as well, so that the empty text is known to be stored and not just produced on
    // the way back to the script.
    EXPECT_EQ("", text->GetText());
    // A negative value also shows that the sign survives storage: read back as unsigned 16-bit, -2
    // would be 65534.
    int anchor = -2;
    EXPECT_EQ(-2, GUIValue<int>("SetAndGetAnchor", {W(text), &anchor})) << "any 16-bit value is stored unchecked";
    int alignment = 2;
    GUI("SetAlignment", {W(text), &alignment});
    EXPECT_EQ(2, text->GetAlignment());

    GUITexture* element = NewTexture(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Four different numbers, so swapped fields would show. The native getter verifies the store
    // and the returned rectangle verifies the script's getter.
    Rectf inset(-16, -8, 32, 24);
    const Rectf back = GUIValue<Rectf>("SetAndGetPixelInset", {W(element), &inset});
    EXPECT_FLOAT_EQ(-16.0f, element->GetPixelInset().x);
    EXPECT_FLOAT_EQ(24.0f, back.height);
}

// The script's getter makes the copy on first use and the text keeps it; setting null drops it,
// and the text falls back to its font's material. The native GetMaterial at the end returns that
// fallback without making another copy.
TEST_F(GUIElementCallTest, TheMaterialOfATextIsItsOwnCopyOfItsFontsMaterial)
{
    GUIText* text = Add<GUIText>(NewGameObject("Label", Vector3f(0, 0, 0)));
    // The font, shader and materials belong to no game object in m_GameObjects, so TearDown does
    // not reach them and the test destroys them at its end.
    Font* font = static_cast<Font*>(Object::Produce(Font::kClassID));
    font->Reset();
    Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID));
    shader->Reset();
    Material* fontMaterial = Material::CreateMaterial(*shader, 0);
    font->SetDefaultMaterial(PPtr<Material>(fontMaterial));
    GUI("SetFont", {W(text), W(font)});
    Material* own = ScriptingObjectToObject<Material>(GUI("GetMaterial", {W(text)}));
    // Stops here on null, because a null pointer would also pass the next comparison with the
    // font's material.
    ASSERT_NE(nullptr, own);
    EXPECT_NE(fontMaterial, own) << "a copy, not the font's own material";
    EXPECT_EQ(own, ScriptingObjectToObject<Material>(GUI("GetMaterial", {W(text)}))) << "made once";
    GUI("SetMaterial", {W(text), nullptr});
    EXPECT_EQ(fontMaterial, text->GetMaterial()) << "no material of its own: the font's";
    // Setting the material to null only detached the copy, so it still has to be destroyed here.
    DestroySingleObject(own);
    DestroySingleObject(fontMaterial);
    DestroySingleObject(shader);
    DestroySingleObject(font);
}

TEST_F(GUIElementCallTest, TypedGettersGiveTheComponentOrNull)
{
    GameObject* label = NewGameObject("Label", Vector3f(0, 0, 0));
    GUIText* text = Add<GUIText>(label);
    GameObject* lamp = NewGameObject("Lamp", Vector3f(0, 0, 0));
    Light* light = Add<Light>(lamp);
    GameObject* box = NewGameObject("Box", Vector3f(0, 0, 0));
    MeshRenderer* renderer = Add<MeshRenderer>(box);
    GUITexture* panel = NewTexture(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

    // The number picks the getter in the fixture: 0 light, 1 renderer, 2 guiText, 3 guiElement, 4
    // guiTexture. Getter 3 is tried on both a text and a texture, since it finds either kind of
    // element.
    struct Case
    {
        GameObject* gameObject;
        int which;
        Object* expected;
        const char* what;
    } cases[] = {
        {label, 0, nullptr, "light of a label"},
        {lamp, 0, light, "light"},
        {box, 1, renderer, "renderer"},
        {label, 1, nullptr, "renderer of a label"},
        {label, 2, text, "guiText"},
        {label, 3, text, "guiElement of a text"},
        {&panel->GetGameObject(), 3, panel, "guiElement of a texture"},
        {label, 4, nullptr, "guiTexture of a label"},
        {&panel->GetGameObject(), 4, panel, "guiTexture"},
    };
    for (const Case& c : cases)
    {
        MonoObject* result = GUI("Getter", {W(c.gameObject), const_cast<int*>(&c.which)});
        // Wrappers are compared by identity, so the getter has to hand out the very managed object
        // that W gives for the component. An expected null is compared directly and never passed
        // to W.
        EXPECT_EQ(c.expected ? W(c.expected) : nullptr, result) << c.what;
    }
    // The same lookup starting from a component instead of a game object: the transform's object
    // has a renderer, the text's has none.
    EXPECT_EQ(W(renderer), GUI("ComponentRenderer", {W(box->QueryComponent<Transform>())}));
    EXPECT_EQ(nullptr, GUI("ComponentRenderer", {W(text)}));
}

TEST_F(GUIElementCallTest, AGoneElementRaisesNullReference)
{
    GameObject* label = NewGameObject("Label", Vector3f(0, 0, 0));
    // The wrapper is taken while the component is alive; the managed object remains usable as an
    // argument after its native side is gone.
    MonoObject* text = W(Add<GUIText>(label));
    Destroy(label);
    GUI("SetAndGetText", {text, CreateManagedString("x")});
    // Nothing follows the bar because the exception carries an empty message. m_Thrown is replaced
    // by each call, so the second expectation speaks for HitTest alone.
    EXPECT_EQ("System.NullReferenceException|", m_Thrown);
    Vector3f point(0, 0, 0);
    GUI("HitTest", {text, &point, nullptr});
    EXPECT_EQ("System.NullReferenceException|", m_Thrown);
}

} // namespace
} // namespace MirelTest

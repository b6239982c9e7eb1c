/*
 * Checks which lights reach an object and what the device is told about them. Most selection tests
 * place a box and some lights, then call Choose, which culls the box and unpacks the light list
 * the light manager writes for it. The others ask the manager for its main light, look at the
 * records it keeps for its lights, or send lights to a recording device and read back position,
 * colour and attenuation. The manager belongs to the render settings in the current context, so a
 * test that swaps the settings has to put the old ones back.
 */
#include "Runtime/Filters/VisibleNode.h"
#include "support/RenderSceneFixture.h"

#include <cstring>

namespace MirelTest
{
namespace
{

class LightTest : public RenderSceneTest
{
protected:
    // The lights chosen for the box, in order, by the device light list.
    std::vector<Light*> Choose(GameObject* box, bool lightmapped = false)
    {
        VisibleNodes visible;
        Culler culler;
        // Looks from the origin down -z with every layer allowed. This gives the box's scene node
        // the visible node that the selection below needs, so a box has to stand at negative z to
        // be usable here.
        culler.Cull(Vector3f(0, 0, 0), LookDownNegativeZ(), ~0u, nullptr, visible, false, 1);
        SceneNode& node = RendererOf(box)->GetSceneNode();
        EXPECT_NE(nullptr, node.visibleNode);
        std::vector<uint8_t> buffer;
        std::vector<LightManager::ScoredLight> scratch;
        // The buffer receives a 32-bit count followed by that many light pointers, with no
        // padding. With 8-byte pointers, eight lights take 4 + 64 = 68 bytes.
        m_Settings->GetLightManager().SelectVertexLights(node, *node.visibleNode, lightmapped, buffer, scratch);
        EXPECT_TRUE(scratch.empty()) << "the candidates leave the scratch buffer";
        uint32_t count = 0;
        std::memcpy(&count, buffer.data(), sizeof(count));
        EXPECT_EQ(sizeof(uint32_t) + count * sizeof(Light*), buffer.size());
        std::vector<Light*> lights(count);
        // Copied with memcpy because the pointers start 4 bytes in and may not be aligned for
        // direct reading. An empty list is skipped, since an empty vector's data may be null.
        if (count)
            std::memcpy(lights.data(), buffer.data() + sizeof(uint32_t), count * sizeof(Light*));
        return lights;
    }
};

// Ten candidates are cut to eight, best first, and then to the device's own limit when that is
// lower.
TEST_F(LightTest, TenPointLightsGiveTheEightBestToTheDevice)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    std::vector<Light*> lights;
    for (int i = 0; i < 10; ++i)
    {
        // Light i stands i + 1 units from the box: nearer is brighter.
        lights.push_back(NewLight("Point", kLightPoint, Vector3f(0, float(i + 1), -5)));
        // The farthest light is 10 units away, so a range of 20 keeps all ten in reach and leaves
        // the choice to brightness.
        lights.back()->SetRange(20.0f);
    }
    const std::vector<Light*> chosen = Choose(box);
    ASSERT_EQ(8u, chosen.size());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(lights[i], chosen[i]) << "the " << i << "th nearest";

    GetGraphicsCaps().maxLights = 3;
    EXPECT_EQ(3u, Choose(box).size()) << "fewer when the device has fewer";
}

// The render mode outranks brightness: the important light of intensity 0.1 comes first and the
// not important one of 2.0 comes last. All three fit, so this is a test of order and not of who is
// dropped.
TEST_F(LightTest, ImportantLightsComeFirstAndNotImportantOnesFillWhatIsLeft)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    Light* dim = NewLight("Dim", kLightDirectional, Vector3f(0, 0, 0));
    dim->SetIntensity(0.1f);
    dim->SetRenderMode(kLightRenderModeImportant);
    Light* bright = NewLight("Bright", kLightDirectional, Vector3f(0, 0, 0));
    bright->SetIntensity(2.0f);
    bright->SetRenderMode(kLightRenderModeNotImportant);
    Light* normal = NewLight("Normal", kLightDirectional, Vector3f(0, 0, 0));
    EXPECT_EQ((std::vector<Light*>{dim, normal, bright}), Choose(box));
}

// Each rule is tried by changing one thing and choosing again, so the steps build on the lights
// left by the ones before.
TEST_F(LightTest, LightmappingCullingMaskAndSpotConeDecideWhoLights)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    Light* bakedForLightmapped = NewLight("Baked1", kLightDirectional, Vector3f(0, 0, 0));
    bakedForLightmapped->SetActuallyLightmapped(true);
    // Mode 1 lights a box that is not lightmapped and skips a lightmapped one; mode 2, below,
    // skips both.
    bakedForLightmapped->SetLightmapping(1);
    Light* bakedAlways = NewLight("Baked2", kLightDirectional, Vector3f(0, 0, 0));
    bakedAlways->SetActuallyLightmapped(true);
    bakedAlways->SetLightmapping(2);
    Light* notBaked = NewLight("NotBaked", kLightDirectional, Vector3f(0, 0, 0));
    // The mode is set to 2 without the lightmapped flag, so it has no effect and the light reaches
    // the box either way.
    notBaked->SetLightmapping(2);
    EXPECT_EQ(0, notBaked->GetEffectiveLightmapping()) << "not actually lightmapped reads as 0";

    std::vector<Light*> chosen = Choose(box, false);
    EXPECT_EQ(2u, chosen.size());
    EXPECT_NE(chosen.end(), std::find(chosen.begin(), chosen.end(), bakedForLightmapped));
    EXPECT_EQ(chosen.end(), std::find(chosen.begin(), chosen.end(), bakedAlways));
    EXPECT_EQ((std::vector<Light*>{notBaked}), Choose(box, true));

    // Clears bit 0, the box's layer, and leaves the other layers in the mask.
    notBaked->SetCullingMask(~1u);
    EXPECT_TRUE(Choose(box, true).empty()) << "the box's layer 0 is not in the light's mask";
    notBaked->SetCullingMask(~0u);

    // A spot at (0, 0, -2) pointing along +z (away from the box at z = -5):
    // their bounds overlap but the box is behind the cone.
    notBaked->GetGameObject().Deactivate(kNormalDeactivate);
    Light* spot = NewLight("Spot", kLightSpot, Vector3f(0, 0, -2));
    spot->SetRange(10.0f);
    EXPECT_TRUE(Choose(box, true).empty()) << "behind the spot";
    // Half a turn about y points the cone along -z. The box is 3 units away, well within the range
    // of 10.
    TransformOf(&spot->GetGameObject())->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI));
    EXPECT_EQ((std::vector<Light*>{spot}), Choose(box, true)) << "turned towards the box";
}

// The box reaches half a unit from its centre, so its face is at x = 0.5 and the light at x = 4 is
// 3.5 away: a range of 3.4 misses and 3.6 hits. At twice the scale the face is at x = 1, 3 units
// away, and a range of 3.1 is enough.
TEST_F(LightTest, ThePointLightsReachIsItsRange)
{
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    Light* point = NewLight("Point", kLightPoint, Vector3f(4, 0, -5));
    point->SetRange(3.4f);
    EXPECT_TRUE(Choose(box).empty()) << "3.5 units to the box's face";
    point->SetRange(3.6f);
    EXPECT_EQ(1u, Choose(box).size());
    point->SetRange(3.1f);
    EXPECT_TRUE(Choose(box).empty());
    TransformOf(box)->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(1u, Choose(box).size()) << "the box scaled twice reaches half a unit further";
}

// The point light of intensity 8 and the not important directional light of 4 are both brighter
// than the expected one, so passing them over shows that type and mode are looked at before
// intensity.
TEST_F(LightTest, TheMainLightIsTheBrightestDirectionalLight)
{
    LightManager& manager = m_Settings->GetLightManager();
    Light* weak = NewLight("Weak", kLightDirectional, Vector3f(0, 0, 0));
    weak->SetIntensity(0.5f);
    Light* strong = NewLight("Strong", kLightDirectional, Vector3f(0, 0, 0));
    NewLight("Point", kLightPoint, Vector3f(0, 0, 0))->SetIntensity(8.0f);
    Light* ignored = NewLight("Ignored", kLightDirectional, Vector3f(0, 0, 0));
    ignored->SetIntensity(4.0f);
    ignored->SetRenderMode(kLightRenderModeNotImportant);
    EXPECT_EQ(strong, manager.GetMainLight());
    strong->SetEnabled(false);
    EXPECT_EQ(weak, manager.GetMainLight()) << "removing the main light chooses again";
    weak->SetShadowType(1);
    strong->SetEnabled(true);
    // The weak light now counts as 0.5 * 16 = 8, ahead of the strong one at its default intensity.
    EXPECT_EQ(weak, manager.GetMainLight()) << "shadows weigh 16 times";
}

// A light remembers its index in the list it joined. After the settings are swapped, index 0
// exists in both lists, and moving the old light must not touch the new list's record 0.
TEST_F(LightTest, ALightFromAnotherLevelsListLeavesTheNewListsRecordsAlone)
{
    Light* old = NewLight("Old", kLightPoint, Vector3f(0, 0, 0));
    ASSERT_EQ(0, old->GetLightRecordIndex());
    RenderSettings* next = Produce<RenderSettings>();
    // Lights created from here on join the new settings' list.
    SetManagerPtrInContext(kRenderSettingsSlot, next);
    Light* fresh = NewLight("Fresh", kLightPoint, Vector3f(5, 0, 0));
    ASSERT_EQ(0, fresh->GetLightRecordIndex()) << "the same index in the new list";
    TransformOf(&old->GetGameObject())->SetPosition(Vector3f(-7, 0, 0));
    EXPECT_EQ(fresh, next->GetLightManager().GetRecords()[0].light);
    EXPECT_TRUE(Near(Vector3f(5, 0, 0), next->GetLightManager().GetRecords()[0].bounds.GetCenter()))
        << "the moved light of the old list does not write over it";
    SetManagerPtrInContext(kRenderSettingsSlot, m_Settings);
    // The light leaves the new list before the settings that own the list are destroyed.
    fresh->GetGameObject().Deactivate(kNormalDeactivate);
    DestroySingleObject(next);
}

TEST_F(LightTest, TheDeviceRecordFollowsTheLightType)
{
    Light* sun = NewLight("Sun", kLightDirectional, Vector3f(1, 2, 3));
    // A quarter turn about x takes the forward axis (0, 0, 1) to (0, -1, 0).
    TransformOf(&sun->GetGameObject())->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), kPI / 2));
    sun->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    sun->SetIntensity(2.0f);
    Light* point = NewLight("Point", kLightPoint, Vector3f(1, 2, 3));
    Light* spot = NewLight("Spot", kLightSpot, Vector3f(4, 5, 6));
    spot->SetSpotAngle(40.0f);
    // The temporary vector lives until the end of this statement, long enough for the call to read
    // its data.
    SetupVertexLights(3, std::vector<Light*>{sun, point, spot}.data());

    ASSERT_EQ(3u, m_Device.lights.size());
    EXPECT_EQ(3, m_Device.disabledFrom) << "the lights after the chosen ones are off";
    const GfxLight& s = m_Device.lights[0].second;
    EXPECT_TRUE(Near(Vector3f(0, -1, 0), Vector3f(s.position.x, s.position.y, s.position.z)))
        << "the forward axis, rotated about x by 90 degrees";
    // A w of 0 marks a direction and a w of 1 a place. The light's own position (1, 2, 3) does not
    // appear in a directional record.
    EXPECT_EQ(0.0f, s.position.w);
    EXPECT_EQ(0.0f, s.attenuationQuad);
    EXPECT_EQ(-1.0f, s.spotAngle);
    // Colour is multiplied by intensity and not clamped: 1.0 * 2 = 2 for red, 0.25 * 2 = 0.5 for
    // blue.
    EXPECT_FLOAT_EQ(2.0f, s.color.r);
    EXPECT_FLOAT_EQ(0.5f, s.color.b);
    const GfxLight& p = m_Device.lights[1].second;
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), Vector3f(p.position.x, p.position.y, p.position.z)));
    EXPECT_EQ(1.0f, p.position.w);
    EXPECT_FLOAT_EQ(0.25f, p.attenuationQuad) << "25 / range² with range 10";
    // The same falloff at distance 10, given as its square: 1 / (1 + 0.25 * 100) = 1 / 26.
    EXPECT_FLOAT_EQ(1.0f / 26.0f, point->AttenuateSqrDistance(100.0f));
    const GfxLight& c = m_Device.lights[2].second;
    EXPECT_EQ(40.0f, c.spotAngle);
    EXPECT_TRUE(Near(Vector3f(0, 0, 1), Vector3f(c.spotDirection.x, c.spotDirection.y, c.spotDirection.z)));

    m_Log.Clear();
    // 5 is not a type the light can set up. The call must log that and still send a record, with
    // the position computed for the point light before.
    point->SetType(5);
    m_Device.lights.clear();
    point->SetupVertexLight(0);
    EXPECT_EQ(1, m_Log.Count("Unsupported light type"));
    EXPECT_TRUE(
        Near(Vector3f(1, 2, 3), Vector3f(m_Device.lights[0].second.position.x, m_Device.lights[0].second.position.y,
                                         m_Device.lights[0].second.position.z)))
        << "the earlier position stays";
}

// Setters take values as they are; CheckConsistency brings them into range afterwards, the spot
// angle to 1 to 179 degrees and a negative range to 0.
TEST_F(LightTest, ConsistencyClampsTheLoadedValues)
{
    Light* light = NewLight("Spot", kLightSpot, Vector3f(0, 0, 0));
    struct Case
    {
        float angle, expected;
    } cases[] = {{200.0f, 179.0f}, {0.5f, 1.0f}, {45.0f, 45.0f}};
    for (const Case& c : cases)
    {
        light->SetSpotAngle(c.angle);
        light->CheckConsistency();
        EXPECT_EQ(c.expected, light->GetSpotAngle()) << c.angle;
    }
    light->SetRange(-3.0f);
    light->CheckConsistency();
    EXPECT_EQ(0.0f, light->GetRange());
    EXPECT_FALSE(light->HasVisibleEffect()) << "a spot without range shows nothing";
}

} // namespace
} // namespace MirelTest

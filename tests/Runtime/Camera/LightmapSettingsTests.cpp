/*
 * Checks how lightmap settings are stored, extended, merged from an additively loaded level and
 * bound for drawing. The list given to SetLightmaps or AppendLightmaps is turned into a table of
 * texture ID pairs, and the later steps read that table: the usability check, and SetupLightmaps,
 * which writes texture IDs and the tiling into the built-in shader values and switches two global
 * keywords. The fixture installs its own value block and its own settings object as the current
 * one, so each test starts from an empty list and can read back what was written. Merging works on
 * instance IDs and moves the renderers' indices by the number of lightmaps already present.
 */
#include "External/shaderlab/Library/ShaderKeywordMap.h"
#include "External/shaderlab/Library/ShaderKeywordSet.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "support/RenderSceneFixture.h"
#include "support/TransferRoundTrip.h"

namespace MirelTest
{
namespace
{

// Keeps one settings object in the manager slot, where GetLightmapSettingsPtr and
// MergeAdditiveLevelLightmaps find it as the current one.
class LightmapSettingsTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        // The classes are registered before the first Produce call below creates an object of one
        // of them.
        RegisterClassesForTest<Texture2D, LightmapSettings>(200);
        SetBuiltinShaderParamValues(&m_Values);
        m_Lightmaps = Produce<LightmapSettings>();
        SetManagerPtrInContext(kLightmapSettingsSlot, m_Lightmaps);
    }
    void TearDown() override
    {
        // Both globals point at things that belong to this fixture, m_Values being a plain member.
        // They are cleared before the base tears down, so nothing reaches a dead object through
        // them.
        SetBuiltinShaderParamValues(nullptr);
        SetManagerPtrInContext(kLightmapSettingsSlot, nullptr);
        RenderSceneTest::TearDown();
    }

    Texture2D* NewTexture() { return Produce<Texture2D>(); }

    // count lightmaps, each with a lightmap and an indirect texture.
    std::vector<LightmapData> NewLightmaps(int count)
    {
        std::vector<LightmapData> lightmaps(static_cast<size_t>(count));
        for (LightmapData& data : lightmaps)
        {
            data.m_Lightmap = NewTexture();
            data.m_IndirectLightmap = NewTexture();
        }
        return lightmaps;
    }

    // A settings object as an additively loaded level brings it.
    LightmapSettings* NewLoadedSettings(const std::vector<LightmapData>& lightmaps)
    {
        // This object is not put in the manager slot, so m_Lightmaps stays the current one and the
        // merge has a separate source.
        LightmapSettings* settings = Produce<LightmapSettings>();
        settings->SetLightmaps(lightmaps);
        return settings;
    }

    // Returns the texture ID last written to the named built-in slot, read straight from m_Values.
    // An unknown name fails the expectation and gives -1 instead of indexing the array with it.
    int BuiltinTexture(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(GetBuiltinTexParamIndex(name, &index)) << name;
        return index < 0 ? -1 : m_Values.texEnvs[index].GetAssignedTextureID();
    }

    BuiltinShaderParamValues m_Values;
    LightmapSettings* m_Lightmaps = nullptr;
};

TEST_F(LightmapSettingsTest, SerializedFieldsAndConstructionValues)
{
    // 16384 marks the byte-sized field that the transfer aligns after.
    TypeTree tree;
    BuildTypeTree(*m_Lightmaps, tree);
    // Each string is name, type and flags of one node. The root comes first, so a renamed,
    // reordered or retyped field changes the list.
    EXPECT_EQ((std::vector<std::string>{"Base:GameManager:0", "m_Lightmaps:vector:0", "m_LightmapsMode:int:0",
                                        "m_UseDualLightmapsInForward:bool:16384"}),
              TypeTreeFields(tree));
    // The first child is the Base node, hence the step to the second one, the vector. Its only
    // child is the Array node, whose last child describes one element.
    const TypeTree& vectorNode = *std::next(tree.m_Children.begin());
    ASSERT_EQ(1u, vectorNode.m_Children.size()) << "the Array node";
    const TypeTree& element = vectorNode.m_Children.front().m_Children.back();
    EXPECT_EQ("LightmapData", element.m_Type);
    EXPECT_EQ((std::vector<std::string>{"m_Lightmap:PPtr<Texture2D>:0", "m_IndirectLightmap:PPtr<Texture2D>:0"}),
              TypeTreeFields(element));
    EXPECT_EQ(1, m_Lightmaps->GetLightmapsMode());
    EXPECT_FALSE(m_Lightmaps->GetUseDualLightmapsInForward());
    EXPECT_EQ(0, m_Lightmaps->GetLightmapCount());

    // The list, the mode and the flag come back from the binary form, and
    // the pair table is built at awake.
    m_Lightmaps->SetLightmaps(NewLightmaps(2));
    const std::vector<unsigned char> bytes = WriteObjectBytes(*m_Lightmaps);
    EXPECT_EQ(0u, bytes.size() % 4) << "the flag is followed by alignment";
    LightmapSettings* copy = Produce<LightmapSettings>();
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    // The table is read only after awake, since reading the bytes alone does not build it.
    copy->AwakeObject(0);
    ASSERT_EQ(2, copy->GetLightmapCount());
    // The second field of the last entry is compared: it matches only if the order of the list and
    // both references of an entry survive the trip.
    EXPECT_EQ(m_Lightmaps->GetTextureIDs()[1].indirect, copy->GetTextureIDs()[1].indirect);
}

// Covers three kinds of gap: a null indirect reference, a reference to a destroyed texture and an
// entry that has only the indirect one.
TEST_F(LightmapSettingsTest, ThePairTableHoldsTheTextureIDsAndZeroForMissingTextures)
{
    Texture2D* lightmap = NewTexture();
    Texture2D* destroyed = NewTexture();
    std::vector<LightmapData> lightmaps(3);
    lightmaps[0].m_Lightmap = lightmap; // indirect null
    lightmaps[1].m_Lightmap = destroyed;
    lightmaps[2].m_IndirectLightmap = lightmap; // no first texture
    // Destroyed before SetLightmaps builds the table, so the reference in entry 1 is set but no
    // longer resolves at that moment.
    DestroySingleObject(destroyed);
    m_Lightmaps->SetLightmaps(lightmaps);

    const std::vector<LightmapSettings::TextureIDPair>& pairs = m_Lightmaps->GetTextureIDs();
    ASSERT_EQ(3u, pairs.size());
    EXPECT_EQ(lightmap->GetTextureID(), pairs[0].lightmap);
    EXPECT_EQ(0, pairs[0].indirect) << "a null indirect lightmap";
    EXPECT_EQ(0, pairs[1].lightmap) << "a reference to a texture that no longer exists";
    EXPECT_TRUE(m_Log.Empty()) << "missing textures are not reported";

    // An index is usable when its pair has a first texture. Entry 0 qualifies without an indirect
    // one, entry 2 does not although its indirect texture exists, and 3 is one past the list.
    EXPECT_TRUE(IsLightmapIndexUsable(m_Lightmaps, 0));
    for (int index : {1, 2, 3, 254, 255, -1})
        EXPECT_FALSE(IsLightmapIndexUsable(m_Lightmaps, index)) << index;
    EXPECT_FALSE(IsLightmapIndexUsable(nullptr, 0)) << "a level without lightmap settings";
    EXPECT_EQ(m_Lightmaps, GetLightmapSettingsPtr());
}

// The limit applies to the sum: 250 + 10 keeps the first four added entries and reports the
// requested and the accepted count, while 250 + 4 fits exactly and stays silent.
TEST_F(LightmapSettingsTest, AppendingStopsAtTheLimitWithAReport)
{
    struct Case
    {
        int current;
        int added;
        int expectedCount;
        // Null means that the case must log nothing.
        const char* report;
    } cases[] = {
        {3, 2, 5, nullptr},
        {250, 4, 254, nullptr},
        {250, 10, 254,
         "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 lightmaps. "
         "Objects that use lightmaps past that limit won't get proper lightmaps."},
        {254, 1, 254,
         "Can't append 1 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 lightmaps. "
         "Objects that use lightmaps past that limit won't get proper lightmaps."},
    };
    for (const Case& c : cases)
    {
        m_Log.Clear();
        // The current entries have no textures, so a nonzero ID at the join can only come from the
        // appended ones.
        std::vector<LightmapData> current(static_cast<size_t>(c.current));
        m_Lightmaps->SetLightmaps(current);
        const std::vector<LightmapData> added = NewLightmaps(c.added);
        m_Lightmaps->AppendLightmaps(added);
        EXPECT_EQ(c.expectedCount, m_Lightmaps->GetLightmapCount()) << c.current << " + " << c.added;
        EXPECT_EQ(size_t(c.expectedCount), m_Lightmaps->GetTextureIDs().size()) << "the pair table is rebuilt";
        // Skipped for 254 + 1, where nothing is appended and index 254 would lie past the end of
        // the table.
        if (c.expectedCount > c.current)
        {
            EXPECT_EQ(added[0].m_Lightmap->GetTextureID(), m_Lightmaps->GetTextureIDs()[size_t(c.current)].lightmap)
                << "the first appended entry follows the current ones";
        }
        if (c.report)
        {
            EXPECT_EQ(1, m_Log.Count(c.report)) << c.current << " + " << c.added;
            EXPECT_EQ(88, m_Log.Messages().back().line);
            // Masked, as the mode may carry further bits beside the error bit.
            EXPECT_EQ(kLogModeError, m_Log.Messages().back().mode & kLogModeError);
        }
        else
        {
            EXPECT_TRUE(m_Log.Empty()) << c.current << " + " << c.added;
        }
    }
}

// Three lightmaps are present, so the loaded level's indices 0 and 1 become 3 and 4, which is
// where its two lightmaps land in the joined list.
TEST_F(LightmapSettingsTest, AnAdditiveLevelsRenderersMovePastTheCurrentLightmaps)
{
    m_Lightmaps->SetLightmaps(NewLightmaps(3));
    const std::vector<LightmapData> addedLightmaps = NewLightmaps(2);
    LightmapSettings* loaded = NewLoadedSettings(addedLightmaps);
    GameObject* first = NewBox("First", Vector3f(0, 0, -5));
    GameObject* second = NewBox("Second", Vector3f(0, 0, -5));
    GameObject* unlit = NewBox("Unlit", Vector3f(0, 0, -5));
    RendererOf(first)->SetLightmapIndexInt(0);
    RendererOf(second)->SetLightmapIndexInt(1);
    // Taken before the merge, which destroys the loaded object; its pointer must not be used
    // afterwards.
    const int loadedID = loaded->GetInstanceID();
    // The settings object stands between the renderers on purpose: those listed before it and
    // after it must both be shifted.
    MergeAdditiveLevelLightmaps({RendererOf(first)->GetInstanceID(), loadedID, RendererOf(second)->GetInstanceID(),
                                 RendererOf(unlit)->GetInstanceID()});

    ASSERT_EQ(5, m_Lightmaps->GetLightmapCount());
    EXPECT_EQ(3, RendererOf(first)->GetLightmapIndex());
    EXPECT_EQ(4, RendererOf(second)->GetLightmapIndex());
    EXPECT_EQ(-1, RendererOf(unlit)->GetLightmapIndex()) << "a renderer without a lightmap keeps none";
    EXPECT_EQ(addedLightmaps[1].m_Lightmap->GetTextureID(), m_Lightmaps->GetTextureIDs()[4].lightmap);
    EXPECT_EQ(nullptr, Object::LookupInstanceID(loadedID)) << "the loaded settings object is destroyed";
    EXPECT_EQ(m_Lightmaps, GetLightmapSettingsPtr());
}

// Two limits act separately here. The list takes 4 of the 11 lightmaps and ends at 254, while the
// renderer's index is refused on its own because 250 + 10 = 260 does not fit.
TEST_F(LightmapSettingsTest, AShiftedIndexPastTheByteFallsBackToNoLightmap)
{
    // 250 current lightmaps; the added level's renderer of index 10 would
    // need index 260.
    m_Lightmaps->SetLightmaps(std::vector<LightmapData>(static_cast<size_t>(250)));
    LightmapSettings* loaded = NewLoadedSettings(NewLightmaps(11));
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    RendererOf(box)->SetLightmapIndexInt(10);
    MergeAdditiveLevelLightmaps({loaded->GetInstanceID(), RendererOf(box)->GetInstanceID()});
    EXPECT_EQ(-1, RendererOf(box)->GetLightmapIndex());
    EXPECT_EQ(1, m_Log.Count("Lightmap index must be less than 256"));
    EXPECT_EQ(1, m_Log.Count("Can't append 11 lightmaps, since that would exceed the 254 lightmaps limit. Appending "
                             "only 4 lightmaps. Objects that use lightmaps past that limit won't get proper "
                             "lightmaps."));
    EXPECT_EQ(254, m_Lightmaps->GetLightmapCount());
}

// With three current lightmaps a shift would turn index 1 into 4. An empty loaded list must cause
// no shift, yet its settings object still goes away.
TEST_F(LightmapSettingsTest, ALevelWithoutLightmapsLeavesIndicesAlone)
{
    m_Lightmaps->SetLightmaps(NewLightmaps(3));
    LightmapSettings* loaded = NewLoadedSettings(std::vector<LightmapData>());
    GameObject* box = NewBox("Box", Vector3f(0, 0, -5));
    RendererOf(box)->SetLightmapIndexInt(1);
    const int loadedID = loaded->GetInstanceID();
    MergeAdditiveLevelLightmaps({loadedID, RendererOf(box)->GetInstanceID()});
    EXPECT_EQ(1, RendererOf(box)->GetLightmapIndex());
    EXPECT_EQ(3, m_Lightmaps->GetLightmapCount());
    EXPECT_EQ(nullptr, Object::LookupInstanceID(loadedID)) << "destroyed in any case";
}

TEST_F(LightmapSettingsTest, SetupBindsThePairAndSwitchesTheKeywords)
{
    const int off = ShaderKeywordMap::GetOrCreate("LIGHTMAP_OFF");
    const int on = ShaderKeywordMap::GetOrCreate("LIGHTMAP_ON");
    std::vector<LightmapData> lightmaps = NewLightmaps(2);
    lightmaps[1].m_IndirectLightmap = PPtr<Texture2D>();
    m_Lightmaps->SetLightmaps(lightmaps);
    ShaderKeywordSet& keywords = GetGlobalShaderKeywords();
    // The keyword set is global, so it is emptied first and the checks below see only what
    // SetupLightmaps enables.
    keywords.Reset();

    // Four different values, so a swapped component shows up. The first two are the scale and land
    // on the matrix diagonal; the last two are the offset and land in its fourth column.
    const Vector4f tilingOffset = {0.5f, 0.25f, 0.125f, 0.75f};
    EXPECT_TRUE(SetupLightmaps(m_Lightmaps, 0, tilingOffset, true));
    EXPECT_TRUE(keywords.IsEnabled(on));
    EXPECT_FALSE(keywords.IsEnabled(off));
    EXPECT_EQ(lightmaps[0].m_Lightmap->GetTextureID(), BuiltinTexture("mirel_Lightmap"));
    EXPECT_EQ(lightmaps[0].m_IndirectLightmap->GetTextureID(), BuiltinTexture("mirel_LightmapInd"));
    int index = -1;
    ASSERT_TRUE(GetBuiltinVectorParamIndex("mirel_LightmapST", &index));
    EXPECT_EQ(0.125f, m_Values.vectors[index].z);
    // From here on index holds the matrix slot, and the checks after the second call rely on that.
    ASSERT_TRUE(GetBuiltinMatrixParamIndex("mirel_LightmapMatrix", &index));
    const Matrix4x4f& matrix = m_Values.matrices[index];
    EXPECT_EQ(0.5f, matrix.Get(0, 0));
    EXPECT_EQ(0.25f, matrix.Get(1, 1));
    EXPECT_EQ(1.0f, matrix.Get(2, 2));
    EXPECT_EQ(0.125f, matrix.Get(0, 3));
    EXPECT_EQ(0.75f, matrix.Get(1, 3));

    // Without the matrix flag the matrix stays; without an indirect
    // lightmap the built-in black texture stands in.
    m_Values.matrices[index].SetIdentity();
    EXPECT_TRUE(SetupLightmaps(m_Lightmaps, 1, tilingOffset, false));
    EXPECT_EQ(1.0f, m_Values.matrices[index].Get(0, 0));
    EXPECT_EQ(GetBlackTextureID(), BuiltinTexture("mirel_LightmapInd"));

    // Index 255 (none), one past the list, and a level without settings.
    for (int noLightmap : {255, 2, -1})
    {
        keywords.Reset();
        // The opposite keyword is switched on first, so the test shows that a failed set-up turns
        // it off and does not merely leave it unset.
        keywords.Enable(on);
        EXPECT_FALSE(SetupLightmaps(m_Lightmaps, noLightmap, tilingOffset, true)) << noLightmap;
        EXPECT_TRUE(keywords.IsEnabled(off)) << noLightmap;
        EXPECT_FALSE(keywords.IsEnabled(on)) << noLightmap;
    }
    EXPECT_FALSE(SetupLightmaps(nullptr, 0, tilingOffset, true));
    EXPECT_TRUE(keywords.IsEnabled(off));
    // Leaves no keyword enabled for tests that run later in the same process.
    keywords.Reset();
}

} // namespace
} // namespace MirelTest

#include "Runtime/Camera/PotentiallyVisibleSet.h"
#include "Runtime/Filters/VisibleNode.h"
#include "support/RenderSceneFixture.h"

#include <cstring>
#include <random>

namespace MirelTest
{
namespace
{

// Writes values lowest bit first, as the set's stream holds them.
class BitWriter
{
public:
    void Write(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i, ++m_Bit)
        {
            if ((m_Bit & 7) == 0)
                bytes.push_back(0);
            if ((value >> i) & 1u)
                bytes.back() |= uint8_t(1u << (m_Bit & 7));
        }
    }
    void WriteFloat(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        Write(bits, 32);
    }
    void Leaf(uint32_t value)
    {
        Write(1, 1);
        Write(value, 32);
    }
    void Inner(uint32_t first, uint32_t second, int axis, float split)
    {
        Write(0, 1);
        Write(first, 32);
        Write(second, 32);
        Write(uint32_t(axis), 2);
        WriteFloat(split);
    }
    std::vector<uint8_t> bytes;

private:
    size_t m_Bit = 0;
};

void WriteMap(BitWriter& w, const std::vector<int>& map)
{
    w.Write(2, 5);
    for (int entry : map)
    {
        w.Write(entry == -1 ? 0 : 1, 1);
        if (entry != -1)
            w.Write(uint32_t(entry), 2);
    }
}

// Three view cells and three objects over a 3 x 3 matrix, in a set bounded
// by [-10, 10]³. Cells: x <= 0 is cell 0, x > 0 cell 1 (cell 2 has row
// map entry -1). Objects: 1 has column map entry -1; the object tree puts
// object 0 at x < 0 and object 2 at x > 0.
std::vector<uint8_t> SampleSet(uint16_t version = 5)
{
    BitWriter w;
    w.Write(0xDEADBEEF, 32);
    w.Write(version, 16);
    w.Write(2, 5);
    for (int i = 0; i < 4; ++i)
        w.Write(3, 2); // W, H, objects, cells
    w.Write(3, 32);    // visible-object slots
    w.Write(3, 32);    // view-cell tree nodes
    w.Write(0, 32);
    w.Write(3, 32); // object tree nodes
    WriteMap(w, {0, 1, -1});
    WriteMap(w, {0, -1, 2});
    w.Write(2, 6);
    for (int slot = 0; slot < 3; ++slot)
        w.Write(uint32_t(slot), 2);
    // Size-2 tree: one leaf, all four bits; size-4 tree: one leaf whose
    // digits (low first) for quadrants (2,2), (0,2), (2,0), (0,0) are
    // 2 (a 2x2 block), 0, 1 (filled), 2; the larger-size tree is absent.
    w.Write(1, 1);
    w.Write(0, 1);
    w.Write(0xF, 8);
    w.Write(1, 1);
    w.Write(0, 1);
    w.Write(2 + 0 * 3 + 1 * 9 + 2 * 27, 8);
    w.Write(0, 1);
    for (float bound : {-10.0f, -10.0f, -10.0f, 10.0f, 10.0f, 10.0f})
        w.WriteFloat(bound);
    w.Inner(1, 2, 0, 0.0f);
    w.Leaf(0);
    w.Leaf(1);
    w.Inner(1, 2, 0, 0.0f);
    w.Leaf(0);
    w.Leaf(2);
    return w.bytes;
}

TEST(PotentiallyVisibleSetTest, AThreeByThreeMatrixIsDecodedWithAFourByFourQuadtree)
{
    PotentiallyVisibleSet set;
    const std::vector<uint8_t> bytes = SampleSet();
    ASSERT_TRUE(set.Decode(bytes.data(), bytes.size()));
    const char* expected[3] = {"111", "111", "001"};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(expected[row][column] == '1', set.GetMatrixBit(row, column)) << row << ", " << column;
}

TEST(PotentiallyVisibleSetTest, CellsObjectsAndBoxesAnswerThroughTheMaps)
{
    PotentiallyVisibleSet set;
    const std::vector<uint8_t> bytes = SampleSet();
    ASSERT_TRUE(set.Decode(bytes.data(), bytes.size()));
    EXPECT_EQ(0, set.FindViewCell(Vector3f(-1, 0, 0)));
    EXPECT_EQ(1, set.FindViewCell(Vector3f(1, 0, 0)));
    EXPECT_EQ(-1, set.FindViewCell(Vector3f(20, 0, 0))) << "outside the bounds";

    EXPECT_TRUE(set.IsObjectVisible(0, 0));
    EXPECT_FALSE(set.IsObjectVisible(1, 0)) << "column map -1: never visible";
    EXPECT_FALSE(set.IsObjectVisible(2, 2)) << "row map -1: the cell sees nothing";
    EXPECT_EQ(2, set.CountVisible(0));
    std::vector<int> visible;
    set.GetVisible(0, visible);
    EXPECT_EQ((std::vector<int>{0, 2}), visible);
    EXPECT_EQ(3, set.CountVisible(7)) << "a cell outside the set sees everything";
    set.GetVisible(-1, visible);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), visible);

    EXPECT_TRUE(set.IsBoxVisible(0, Vector3f(-3, -1, -1), Vector3f(-2, 1, 1)));
    EXPECT_FALSE(set.IsBoxVisible(2, Vector3f(-3, -1, -1), Vector3f(-2, 1, 1)));
    EXPECT_TRUE(set.IsBoxVisible(2, Vector3f(-30, -1, -1), Vector3f(-2, 1, 1))) << "sticks out of the bounds";
}

TEST(PotentiallyVisibleSetTest, DataThatHoldsNoSetDecodesAsNone)
{
    PotentiallyVisibleSet set;
    const std::vector<uint8_t> other = SampleSet(4);
    EXPECT_FALSE(set.Decode(other.data(), other.size())) << "version 4";
    EXPECT_EQ(-1, set.FindViewCell(Vector3f(-1, 0, 0)));
    EXPECT_TRUE(set.IsBoxVisible(0, Vector3f(-3, -1, -1), Vector3f(-2, 1, 1)));

    // Every truncation of a good stream is refused, never read past its end.
    const std::vector<uint8_t> bytes = SampleSet();
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
        EXPECT_FALSE(set.Decode(cut.data(), cut.size())) << size << " bytes";
    }
    // Damaged bytes after a good header decode or are refused, safely.
    std::mt19937 random(7);
    for (int run = 0; run < 500; ++run)
    {
        std::vector<uint8_t> damaged = bytes;
        for (int flips = 0; flips < 4; ++flips)
            damaged[6 + random() % (damaged.size() - 6)] ^= uint8_t(1u << (random() % 8));
        if (set.Decode(damaged.data(), damaged.size()))
        {
            set.FindViewCell(Vector3f(-1, 0, 0));
            set.IsBoxVisible(0, Vector3f(-3, -1, -1), Vector3f(-2, 1, 1));
            set.CountVisible(0);
        }
    }
}

typedef RenderSceneTest ScenePVSTest;

TEST_F(ScenePVSTest, StaticRenderersAreCulledThroughTheCellOfTheCamera)
{
    // Objects 0 and 2 of the set are boxes at x = -3 and x = 3 (object 1 is
    // never visible); all lie ahead of a camera looking down -z from z = 5.
    GameObject* left = NewBox("Left", Vector3f(-3, 0, -2));
    GameObject* hidden = NewBox("Hidden", Vector3f(0, 0, -2));
    GameObject* right = NewBox("Right", Vector3f(3, 0, -2));
    m_Scene->GetPVSObjects() = {RendererOf(left), RendererOf(hidden), RendererOf(right)};
    m_Scene->GetPVSData() = SampleSet();
    m_Scene->LoadPVS();

    Matrix4x4f view;
    view.SetTranslate(Vector3f(-1, 0, -5));
    const Matrix4x4f worldToClip = LookDownNegativeZ() * view;
    VisibleNodes visible;
    Culler culler;
    culler.Cull(Vector3f(1, 0, 5), worldToClip, ~0u, nullptr, visible, true, 1);
    EXPECT_EQ(3u, m_Scene->GetStaticRendererCount()) << "the first cull makes the set's renderers static";
    ASSERT_EQ(2u, visible.size()) << "cell 1 sees objects 0 and 2";
    EXPECT_EQ(&RendererOf(left)->GetSceneNode(), visible[0]->node);
    EXPECT_EQ(&RendererOf(right)->GetSceneNode(), visible[1]->node);

    visible.clear();
    culler.Cull(Vector3f(1, 0, 5), worldToClip, ~0u, nullptr, visible, false, 1);
    EXPECT_EQ(3u, visible.size()) << "without the set every box ahead is seen";

    RendererOf(right)->SetEnabled(false);
    visible.clear();
    culler.Cull(Vector3f(1, 0, 5), worldToClip, ~0u, nullptr, visible, true, 1);
    EXPECT_EQ(1u, visible.size()) << "a removed renderer leaves a hole that the cell walk skips";

    m_Scene->GetPVSData().clear();
    m_Scene->LoadPVS();
    EXPECT_EQ(0u, m_Scene->GetStaticRendererCount()) << "releasing the set makes them dynamic again";
    EXPECT_EQ(-1, RendererOf(left)->GetSceneNode().pvsIndex);
}

} // namespace
} // namespace MirelTest

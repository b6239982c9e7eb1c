// The serialized form of the value types that the animation classes and many
// other engine classes transfer: golden bytes of the binary write, the read
// back, and the type-tree node of each.

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/Animation/QuaternionCurve.h"
#include "Runtime/Animation/Vector3Curve.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/ResourceImage.h"

#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/TransferRoundTrip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Mirel
{
namespace
{

// Elements are unsigned so that goldens such as Bytes{0xAB, 1, 'x'} can be brace-initialized
// without a narrowing error.
typedef std::vector<unsigned char> Bytes;

// "type name size flags [vN]" of the node and, indented, of its children.
void Describe(const TypeTree& node, int depth, std::string& out)
{
    // Two spaces of indent per level make the nesting visible in the golden text. A size of -1 is
    // what nodes of variable length show, such as strings, vectors and anything that contains one.
    out +=
        std::string(size_t(depth) * 2, ' ') + node.m_Type + " " + node.m_Name + " " + std::to_string(node.m_ByteSize);
    // The longest text for a 32-bit flag word is a space, "0x", eight hex digits and the
    // terminator, 12 bytes in all, so 16 is enough.
    char flags[16];
    std::snprintf(flags, sizeof(flags), " 0x%x", node.m_MetaFlag);
    out += flags;
    // The version is printed only when it differs from 1, which keeps the goldens short: among
    // these tests only AnimationCurve ends its line with "v2".
    if (node.m_Version != 1)
        out += " v" + std::to_string(node.m_Version);
    if (node.m_IsArray)
        out += " array";
    out += "\n";
    for (const TypeTree& child : node.m_Children)
        Describe(child, depth + 1, out);
}
// Gives the whole type tree of one field as text, so that a test can compare names, sizes, flags
// and nesting in one string. The root starts at depth 0 and goes by the name "field" in the
// goldens.
template <class T>
std::string DescribeField(T& field)
{
    std::string out;
    Describe(FieldTypeTree(field), 0, out);
    return out;
}

// Little-endian bytes of 32-bit words and floats, for readable goldens.
Bytes Le(std::initializer_list<uint32_t> words)
{
    // The bytes are taken out by shifting, lowest first, so the result doesn't depend on the byte
    // order of the machine: 0x01020304 becomes 04 03 02 01.
    Bytes bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(w >> (8 * i)));
    return bytes;
}
// Gives the bit pattern of the float, not its value converted to an integer: F(1.5f) is
// 0x3FC00000, where a cast would give 1. The copy through memcpy avoids reading a float through a
// pointer of another type.
uint32_t F(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}
// Joins the parts exactly as given and adds no padding, so a golden has to spell out the zero
// bytes of every alignment itself.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One field for each basic type, transferred in the order of declaration. Five 4-byte values and
// three 1-byte values make the 23 bytes that the type tree reports.
struct BasicFields
{
    float f = 1.5f;
    int i = -2;
    int s = 7;
    unsigned int u = 0x01020304u;
    unsigned int ui = 9;
    unsigned char b = 0xAB;
    bool flag = true;
    char c = 'x';

    static const char* GetTypeString() { return "BasicFields"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(f, "f");
        transfer.Transfer(i, "i");
        // The explicit type string changes only the node's type name. An int transferred plainly
        // is named "int" and this one "SInt32", while both write the same four bytes.
        transfer.TransferWithTypeString(s, "s", "SInt32");
        transfer.Transfer(u, "u");
        // Likewise a plain unsigned int is named "UInt32" in the tree, and this field keeps the
        // name passed here.
        transfer.TransferWithTypeString(ui, "ui", "unsigned int");
        transfer.Transfer(b, "b");
        transfer.Transfer(flag, "flag");
        transfer.Transfer(c, "c");
    }
};

TEST(SerializedValueTypeTest, BasicValues)
{
    BasicFields fields;
    // The conversion of -2 to uint32_t wraps to 0xFFFFFFFE, the same four bytes that the signed
    // field writes.
    EXPECT_EQ(WriteFieldBytes(fields), Cat({Le({F(1.5f), uint32_t(-2), 7, 0x01020304u, 9}), Bytes{0xAB, 1, 'x'}}))
        << "no gaps and no alignment after 1-byte values by themselves";
    EXPECT_EQ(DescribeField(fields), "BasicFields field 23 0x0\n"
                                     "  float f 4 0x0\n"
                                     "  int i 4 0x0\n"
                                     "  SInt32 s 4 0x0\n"
                                     "  UInt32 u 4 0x0\n"
                                     "  unsigned int ui 4 0x0\n"
                                     "  UInt8 b 1 0x0\n"
                                     "  bool flag 1 0x0\n"
                                     "  char c 1 0x0\n");
    BasicFields back;
    // A new record already holds the expected values, so f and flag are changed first. Their
    // checks below can then pass only if the read has stored them.
    back.f = 0;
    back.flag = false;
    ASSERT_TRUE(ReadFieldBytes(back, WriteFieldBytes(fields)));
    EXPECT_EQ(back.f, 1.5f);
    EXPECT_EQ(back.u, 0x01020304u);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.c, 'x');
}

TEST(SerializedValueTypeTest, MathValues)
{
    Vector3f v(1, 2, 3);
    EXPECT_EQ(WriteFieldBytes(v), Le({F(1), F(2), F(3)}));
    // 0x2000 is on the vector's own node and not on its floats. TypeTreeFields prints the same
    // flag in decimal, as 8192, in the goldens further down.
    EXPECT_EQ(DescribeField(v), "Vector3f field 12 0x2000\n"
                                "  float x 4 0x0\n"
                                "  float y 4 0x0\n"
                                "  float z 4 0x0\n")
        << "the flag is set on the node once its children are transferred";
    Quaternionf q(0.5f, -0.5f, 0.25f, 1);
    EXPECT_EQ(WriteFieldBytes(q), Le({F(0.5f), F(-0.5f), F(0.25f), F(1)}));
    EXPECT_EQ(DescribeField(q), "Quaternionf field 16 0x2000\n"
                                "  float x 4 0x0\n"
                                "  float y 4 0x0\n"
                                "  float z 4 0x0\n"
                                "  float w 4 0x0\n");
    // The box is written as its center followed by its extent, each a complete Vector3f: 2 * 12 =
    // 24 bytes.
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    EXPECT_EQ(WriteFieldBytes(box), Le({F(1), F(2), F(3), F(4), F(5), F(6)}));
    const TypeTree boxTree = FieldTypeTree(box);
    EXPECT_EQ(boxTree.m_Type, "AABB");
    EXPECT_EQ(boxTree.m_ByteSize, 24);
    EXPECT_EQ(TypeTreeFields(boxTree), (std::vector<std::string>{"m_Center:Vector3f:8192", "m_Extent:Vector3f:8192"}));

    Vector3f vBack;
    Quaternionf qBack;
    AABB boxBack;
    ASSERT_TRUE(ReadFieldBytes(vBack, WriteFieldBytes(v)));
    ASSERT_TRUE(ReadFieldBytes(qBack, WriteFieldBytes(q)));
    ASSERT_TRUE(ReadFieldBytes(boxBack, WriteFieldBytes(box)));
    EXPECT_EQ(vBack, v);
    EXPECT_EQ(qBack, q);
    EXPECT_EQ(boxBack.GetExtent(), box.GetExtent());
}

TEST(SerializedValueTypeTest, StringsAndByteVectors)
{
    std::string text = "hello";
    // A 4-byte length, five characters and three zeros bring the total to 12, a multiple of four.
    // The length counts the characters only, not the padding.
    EXPECT_EQ(WriteFieldBytes(text), Cat({Le({5}), Bytes{'h', 'e', 'l', 'l', 'o', 0, 0, 0}}))
        << "length, characters, alignment";
    // The flags 0x8000 on the outer node and 0x4000 on the array appear for strings and byte
    // vectors alike, whose data is padded after the last element. The vector of pointers in the
    // next test has 0x0 in both places.
    EXPECT_EQ(DescribeField(text), "string field -1 0x8000\n"
                                   "  Array Array -1 0x4000 array\n"
                                   "    SInt32 size 4 0x0\n"
                                   "    char data 1 0x0\n");
    std::vector<unsigned char> bytes = {1, 2, 3};
    // Three bytes need one zero to reach a multiple of four, so the whole field takes 8 bytes.
    EXPECT_EQ(WriteFieldBytes(bytes), Cat({Le({3}), Bytes{1, 2, 3, 0}})) << "count, bytes, alignment";
    EXPECT_EQ(DescribeField(bytes), "vector field -1 0x8000\n"
                                    "  Array Array -1 0x4000 array\n"
                                    "    SInt32 size 4 0x0\n"
                                    "    UInt8 data 1 0x0\n");
    std::string textBack;
    std::vector<unsigned char> bytesBack;
    ASSERT_TRUE(ReadFieldBytes(textBack, WriteFieldBytes(text)));
    ASSERT_TRUE(ReadFieldBytes(bytesBack, WriteFieldBytes(bytes))) << "the read aligns as the write did";
    EXPECT_EQ(textBack, text);
    EXPECT_EQ(bytesBack, bytes);
}

TEST(SerializedValueTypeTest, PersistentPointers)
{
    PPtr<Object> object(1234);
    // A pointer takes two words even though only the instance ID carries information here; the
    // second word fills the m_PathID slot of the tree.
    EXPECT_EQ(WriteFieldBytes(object), Le({1234, 0})) << "without conversion: the instance ID and 0";
    EXPECT_EQ(DescribeField(object), "PPtr<Object> field 8 0x0\n"
                                     "  SInt32 m_FileID 4 0x1\n"
                                     "  SInt32 m_PathID 4 0x1\n");
    PPtr<Object> back;
    ASSERT_TRUE(ReadFieldBytes(back, WriteFieldBytes(object)));
    EXPECT_EQ(back.GetInstanceID(), 1234);

    // The node's type name is built from the pointer's template argument, so two pointers with the
    // same layout can still be told apart in the tree.
    PPtr<GameObject> typed(-6);
    EXPECT_EQ(FieldTypeTree(typed).m_Type, "PPtr<GameObject>");
    std::vector<PPtr<GameObject>> list = {PPtr<GameObject>(2), PPtr<GameObject>(4)};
    // The count 2 comes first, then a pair of words for each pointer: (2, 0) and (4, 0). Each
    // element is already 8 bytes long, so no padding follows.
    EXPECT_EQ(WriteFieldBytes(list), Le({2, 2, 0, 4, 0}));
    EXPECT_EQ(DescribeField(list), "vector field -1 0x0\n"
                                   "  Array Array -1 0x0 array\n"
                                   "    SInt32 size 4 0x0\n"
                                   "    PPtr<GameObject> data 8 0x0\n"
                                   "      SInt32 m_FileID 4 0x1\n"
                                   "      SInt32 m_PathID 4 0x1\n");
}

TEST(SerializedValueTypeTest, Keyframes)
{
    Keyframe key(1, 2, 3, 4);
    EXPECT_EQ(WriteFieldBytes(key), Le({F(1), F(2), F(3), F(4)}));
    EXPECT_EQ(DescribeField(key), "Keyframe field 16 0x0\n"
                                  "  float time 4 0x0\n"
                                  "  float value 4 0x0\n"
                                  "  float inSlope 4 0x0\n"
                                  "  float outSlope 4 0x0\n");
    // For a vector key the time stays a single float while value and both slopes are vectors: 1 +
    // 3 * 3 = 10 floats, or 40 bytes.
    KeyframeTpl<Vector3f> vectorKey(1, Vector3f(2, 3, 4), Vector3f(5, 6, 7), Vector3f(8, 9, 10));
    EXPECT_EQ(WriteFieldBytes(vectorKey), Le({F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10)}));
    EXPECT_EQ(FieldTypeTree(vectorKey).m_ByteSize, 40);
    EXPECT_EQ(TypeTreeFields(FieldTypeTree(vectorKey)),
              (std::vector<std::string>{"time:float:0", "value:Vector3f:8192", "inSlope:Vector3f:8192",
                                        "outSlope:Vector3f:8192"}));
    // With quaternions the sum is 1 + 3 * 4 = 13 floats, or 52 bytes. The numbers run from 1 to 13
    // so that a swapped or missing component would show in the bytes.
    KeyframeTpl<Quaternionf> rotationKey(1, Quaternionf(2, 3, 4, 5), Quaternionf(6, 7, 8, 9),
                                         Quaternionf(10, 11, 12, 13));
    EXPECT_EQ(WriteFieldBytes(rotationKey),
              Le({F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), F(11), F(12), F(13)}));
    EXPECT_EQ(FieldTypeTree(rotationKey).m_ByteSize, 52);
}

AnimationCurve TwoKeys()
{
    AnimationCurve curve;
    const Keyframe keys[] = {Keyframe(0, 1, 2, 3), Keyframe(1, 4, 5, 6)};
    curve.Assign(keys, keys + 2);
    // Only the mode after the last key is changed. The golden shows it stored as 1, while the mode
    // before the first key keeps the 2 that a new curve has.
    curve.SetPostInfinity(kScriptWrapLoop);
    return curve;
}

TEST(SerializedValueTypeTest, AnimationCurve)
{
    AnimationCurve curve = TwoKeys();
    // The words are the key count, four floats for each of the two keys (time, value, inSlope,
    // outSlope), and then the modes before and after the keys.
    const Bytes golden = Le({2, F(0), F(1), F(2), F(3), F(1), F(4), F(5), F(6), 2, 1});
    EXPECT_EQ(golden.size(), 44u) << "4 + 32 + 4 + 4";
    EXPECT_EQ(WriteFieldBytes(curve), golden);
    // The root alone carries the version. Everything below it has the flag 0x1, down to the floats
    // of a key, although a Keyframe transferred by itself has 0x0 in all its nodes.
    EXPECT_EQ(DescribeField(curve), "AnimationCurve field -1 0x0 v2\n"
                                    "  vector m_Curve -1 0x1\n"
                                    "    Array Array -1 0x1 array\n"
                                    "      SInt32 size 4 0x1\n"
                                    "      Keyframe data 16 0x1\n"
                                    "        float time 4 0x1\n"
                                    "        float value 4 0x1\n"
                                    "        float inSlope 4 0x1\n"
                                    "        float outSlope 4 0x1\n"
                                    "  int m_PreInfinity 4 0x1\n"
                                    "  int m_PostInfinity 4 0x1\n");

    AnimationCurve back;
    // The curve is given a key and evaluated before the read, so that it has old keys and a filled
    // cache. The read must replace the key instead of adding to it, and must not leave a cached
    // result of the old curve behind.
    back.AddKey(Keyframe(9, 9));
    back.Evaluate(9.5f);
    ASSERT_TRUE(ReadFieldBytes(back, golden));
    ASSERT_EQ(back.GetKeyCount(), 2);
    EXPECT_EQ(back.GetKey(1).outSlope, 6.0f);
    EXPECT_EQ(back.GetPostInfinityMode(), kInfinityLoop);
    // An infinite time marks the cache as empty. If the old cache survived, a later Evaluate could
    // answer from keys that the curve no longer has.
    EXPECT_EQ(back.GetEvaluationCache().time, std::numeric_limits<float>::infinity())
        << "a read invalidates both caches";

    AnimationCurveQuat rotations;
    rotations.AddKey(KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0, 0, 0, 1)));
    // The count takes 4 bytes, the one quaternion key 52 and the two infinity modes 8, which makes
    // 64.
    EXPECT_EQ(WriteFieldBytes(rotations).size(), 4u + 52 + 8);
    const TypeTree rotationTree = FieldTypeTree(rotations);
    EXPECT_EQ(rotationTree.FindByPath("m_Curve.Array.data")->m_ByteSize, 52);
    AnimationCurveQuat rotationsBack;
    ASSERT_TRUE(ReadFieldBytes(rotationsBack, WriteFieldBytes(rotations)));
    EXPECT_EQ(rotationsBack.GetKey(0).value.w, 1.0f);
}

TEST(SerializedValueTypeTest, AnimationCurveWithDamagedKeyCount)
{
    LogCapture log;
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"negative key count", Le({0xFFFFFFFFu, 2, 2})},
        {"more keys than bytes", Le({1000, F(0), F(1), F(2), F(3), 2, 2})},
        {"cut inside the keys", Cat({Le({2, F(0), F(1)})})},
    };
    for (const auto& c : cases)
    {
        AnimationCurve curve;
        // A failed read must report the failure and also leave the curve without keys, so that no
        // half-read key can be used.
        EXPECT_FALSE(ReadFieldBytes(curve, c.bytes)) << c.what;
        EXPECT_EQ(curve.GetKeyCount(), 0) << c.what;
        // No result is expected here; the call checks that a curve left by a failed read can still
        // be evaluated without a crash.
        curve.Evaluate(1.0f);
    }
}

TEST(SerializedValueTypeTest, KeysInAResourceImage)
{
    // The image holds two keys at offset 4; the field gives their count and
    // offset in place of the keys.
    ScratchFolder folder;
    // The leading word takes bytes 0 to 3 and moves the keys to bytes 4 to 35, so a reader that
    // ignored the offset would take the marker for the first key's time.
    const Bytes image = Cat({Le({0xDEADBEEFu}), Le({F(0), F(1), F(0), F(0), F(1), F(3), F(0), F(0)})});
    const std::string path = folder.Path() + "/curve.resource";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
    ResourceImage resource;
    ASSERT_TRUE(resource.Load(path, false));

    AnimationCurve curve;
    bool attached = false;
    // The words are the key count 2, the byte offset 4 into the image, and the two infinity modes.
    // The callback attaches the image to the transfer, which has to happen before the curve is
    // read.
    ASSERT_TRUE(ReadFieldBytes(curve, Le({2, 4, 2, 2}),
                               [&](BinaryReadTransfer& transfer)
                               {
                                   transfer.SetResourceImages(nullptr, &resource, nullptr);
                                   transfer.SelectResourceImage(kResourceImage);
                                   // The state is copied out and asserted after the read, because
                                   // a fatal assertion inside the lambda would leave only the
                                   // lambda and not the test.
                                   attached = transfer.HasResourceImageAttached();
                               }));
    ASSERT_TRUE(attached);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_FALSE(curve.GetKeys().owns_data()) << "the keys stay in the image";
    // The second key lies at time 1 with value 3, so the exact result shows that the keys were
    // taken from the right place in the image.
    EXPECT_EQ(curve.Evaluate(1.0f), 3.0f);

    // The new key at time 2 goes behind the keys at 0 and 1, hence the returned index 2.
    EXPECT_EQ(curve.AddKey(Keyframe(2, 5)), 2);
    EXPECT_TRUE(curve.GetKeys().owns_data()) << "adding a key copies the keys into owned memory first";
    EXPECT_EQ(curve.GetKey(1).value, 3.0f);
    // The range starts at byte 4 of the image, so its byte 20 is byte 24 of the image: the first
    // byte of the second key's value.
    EXPECT_EQ(resource.GetRange(4, 32)[20], image[24]) << "the image is untouched";

    LogCapture log;
    AnimationCurve outside;
    // 1000 keys of 16 bytes from offset 4 would reach far past the end of the 36-byte image. The
    // curve must stay empty, and the failure is expected in the log exactly once.
    ReadFieldBytes(outside, Le({1000, 4, 2, 2}),
                   [&](BinaryReadTransfer& transfer)
                   {
                       transfer.SetResourceImages(nullptr, &resource, nullptr);
                       transfer.SelectResourceImage(kResourceImage);
                   });
    EXPECT_EQ(outside.GetKeyCount(), 0) << "a stretch outside the image gives no keys";
    EXPECT_EQ(log.CountContaining("couldn't be loaded"), 1);
}

TEST(SerializedValueTypeTest, ClipCurveRecords)
{
    QuaternionCurve rotation;
    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
    rotation.path = "a/b";
    // The curve comes first with its count, the 13 floats of the key (the fifth of them after the
    // time's zero is w = 1 of the value) and two modes. The path follows as its length, three
    // characters and one zero.
    EXPECT_EQ(WriteFieldBytes(rotation),
              Cat({Le({1, F(0), F(0), F(0), F(0), F(1), F(0), F(0), F(0), F(0), F(0), F(0), F(0), F(0), 2, 2}), Le({3}),
                   Bytes{'a', '/', 'b', 0}}));
    // The curve's node is named AnimationCurve whatever its key type; here the keys are
    // quaternions.
    EXPECT_EQ(TypeTreeFields(FieldTypeTree(rotation)),
              (std::vector<std::string>{"curve:AnimationCurve:0", "path:string:0"}));
    EXPECT_EQ(FieldTypeTree(rotation).m_Type, "QuaternionCurve");

    Vector3Curve position;
    position.path = "p";
    // A curve without keys still writes its zero count and both infinity modes, so the path starts
    // at byte 12.
    EXPECT_EQ(WriteFieldBytes(position), Cat({Le({0, 2, 2}), Le({1}), Bytes{'p', 0, 0, 0}}));
    EXPECT_EQ(FieldTypeTree(position).m_Type, "Vector3Curve");
    Vector3Curve positionBack;
    ASSERT_TRUE(ReadFieldBytes(positionBack, WriteFieldBytes(position)));
    EXPECT_EQ(positionBack.path, "p");
}

// Records every reference it is shown and moves each by 100.
class ShiftingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        // The reference is noted as it was before the shift. The returned ID is what the remap
        // stores in the pointer, as the FloatCurve test shows when 42 becomes 142.
        seen.push_back(instanceID);
        return instanceID + 100;
    }
    std::vector<int> seen;
};

TEST(SerializedValueTypeTest, FloatCurve)
{
    FloatCurve curve;
    curve.curve.AddKey(Keyframe(0, 1));
    curve.attribute = "m_Intensity";
    curve.path = "Lamp";
    curve.classID = 108;
    curve.script = PPtr<MonoScript>(42);
    // "m_Intensity" has 11 characters and gets one zero. "Lamp" has four and gets none, so classID
    // follows it directly.
    EXPECT_EQ(WriteFieldBytes(curve), Cat({Le({1, F(0), F(1), F(0), F(0), 2, 2}), Le({11}),
                                           Bytes{'m', '_', 'I', 'n', 't', 'e', 'n', 's', 'i', 't', 'y', 0}, Le({4}),
                                           Bytes{'L', 'a', 'm', 'p'}, Le({108, 42, 0})}))
        << "curve, attribute, align, path, align, classID, script";
    const TypeTree tree = FieldTypeTree(curve);
    EXPECT_EQ(tree.m_Type, "FloatCurve");
    EXPECT_EQ(TypeTreeFields(tree),
              (std::vector<std::string>{"curve:AnimationCurve:0", "attribute:string:0", "path:string:0",
                                        "classID:int:0", "script:PPtr<MonoScript>:0"}));
    FloatCurve back;
    ASSERT_TRUE(ReadFieldBytes(back, WriteFieldBytes(curve)));
    EXPECT_EQ(back.attribute, "m_Intensity");
    EXPECT_EQ(back.script.GetInstanceID(), 42);

    ShiftingFunctor functor;
    // The remap walks the same Transfer method as the reads and writes, but hands only object
    // pointers to the functor. The class ID 108 is a plain int and must not be taken for a
    // reference.
    PPtrRemapTransfer remap(functor, true);
    remap.Transfer(curve, "curve");
    EXPECT_EQ(functor.seen, std::vector<int>{42}) << "the script only";
    EXPECT_EQ(curve.script.GetInstanceID(), 142);
}

TEST(SerializedValueTypeTest, AnimationEvent)
{
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Hit";
    event.data = "abcd";
    event.objectReferenceParameter = PPtr<Object>(8);
    event.floatParameter = 2;
    event.intParameter = -1;
    event.messageOptions = 1;
    // The name "Hit" is padded by one zero and the data "abcd" needs none. The object reference
    // then takes two words, 8 and 0, ahead of the float and the two ints.
    EXPECT_EQ(WriteFieldBytes(event), Cat({Le({F(0.5f), 3}), Bytes{'H', 'i', 't', 0}, Le({4}),
                                           Bytes{'a', 'b', 'c', 'd'}, Le({8, 0, F(2), uint32_t(-1), 1})}));
    const TypeTree tree = FieldTypeTree(event);
    EXPECT_EQ(tree.m_Type, "AnimationEvent");
    EXPECT_EQ(TypeTreeFields(tree),
              (std::vector<std::string>{"time:float:0", "functionName:string:0", "data:string:0",
                                        "objectReferenceParameter:PPtr<Object>:0", "floatParameter:float:0",
                                        "intParameter:int:0", "messageOptions:int:0"}));
    AnimationEvent back;
    ASSERT_TRUE(ReadFieldBytes(back, WriteFieldBytes(event)));
    EXPECT_EQ(back.functionName, "Hit");
    EXPECT_EQ(back.objectReferenceParameter.GetInstanceID(), 8);
    EXPECT_EQ(back.intParameter, -1);

    // The event also holds plain integers, -1 and 1. Neither may reach the functor, so the list of
    // seen IDs has the single entry 8.
    ShiftingFunctor functor;
    PPtrRemapTransfer remap(functor, true);
    remap.Transfer(event, "event");
    EXPECT_EQ(functor.seen, std::vector<int>{8}) << "the object reference only";
}

TEST(SerializedValueTypeTest, CompressedAnimationCurve)
{
    CompressedAnimationCurve compressed;
    compressed.m_Path = "ab";
    compressed.m_PreInfinity = 2;
    compressed.m_PostInfinity = 1;
    // The three packed vectors differ in layout though all are empty: times take 12 bytes, values
    // 8 and slopes 20. With 8 bytes each for the path and the two modes, the record has 56 bytes.
    const Bytes golden = Cat({Le({2}), Bytes{'a', 'b', 0, 0},      // path, align
                              Le({0, 0}), Bytes{0, 0, 0, 0},       // times: count, data, bit size, align
                              Le({0, 0}),                          // values: count, data
                              Le({0, 0, 0, 0}), Bytes{0, 0, 0, 0}, // slopes: count, range, start, data, bits
                              Le({2, 1})});
    EXPECT_EQ(WriteFieldBytes(compressed), golden);
    // All three packed members share the node type name PackedBitVector, so this list can't show
    // their different layouts; the golden bytes above do.
    EXPECT_EQ(TypeTreeFields(FieldTypeTree(compressed)),
              (std::vector<std::string>{"m_Path:string:0", "m_Times:PackedBitVector:0", "m_Values:PackedBitVector:0",
                                        "m_Slopes:PackedBitVector:0", "m_PreInfinity:int:0", "m_PostInfinity:int:0"}));
    CompressedAnimationCurve back;
    ASSERT_TRUE(ReadFieldBytes(back, golden));
    EXPECT_EQ(back.m_Path, "ab");
    EXPECT_EQ(back.m_PostInfinity, 1);
}

} // namespace
} // namespace Mirel

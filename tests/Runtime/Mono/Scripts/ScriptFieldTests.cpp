// The stored form of script fields: the walk over a script instance's fields
// under the four transfer kinds, arrays and lists, and reads of damaged or
// outdated data.

#include "ScriptTestSupport.h"

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/ExportGenerated/MirelEngineAnimationCurve.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "support/LogCapture.h"
#include "support/TransferRoundTrip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace MirelTest
{
namespace
{

using namespace Mirel;

// The native part of a script component with an unnamed component: game
// object and script references, the enabled byte and the empty name.
constexpr size_t kNativePartSize = 24;

// Every node below the root as "path type flags", depth first; the flags
// without the derived "a descendant aligns" bit.
void Flatten(const TypeTree& node, const std::string& path, std::vector<std::string>& out)
{
    // The walk starts with the children, so the root gets no line. A node is added before its own
    // children, which gives the order "text", "text.Array", "text.Array.size".
    for (const TypeTree& child : node.m_Children)
    {
        // A child of the root is named without a leading dot; deeper nodes add their name to the
        // parent's path.
        const std::string childPath = path.empty() ? child.m_Name : path + "." + child.m_Name;
        char flags[16];
        // The masked bit depends on the descendants, so leaving it in would make a parent's line
        // change whenever something below it does. The longest text, "0x" with eight digits and
        // the terminator, takes 11 of the 16 characters.
        std::snprintf(flags, sizeof(flags), "0x%x", unsigned(child.m_MetaFlag & ~uint32_t(kAnyChildAlignsFlag)));
        out.push_back(childPath + " " + child.m_Type + " " + flags);
        Flatten(child, childPath, out);
    }
}

// Returns the lines of the script's own fields only. The tree must have at least eleven nodes
// below the root, since that many are cut off the front without a check; a change to the native
// part's nodes has to change that number too.
std::vector<std::string> ScriptFieldNodes(Object& object)
{
    TypeTree tree;
    BuildTypeTree(object, tree);
    std::vector<std::string> lines;
    Flatten(tree, "", lines);
    // The native part's eleven nodes come first.
    lines.erase(lines.begin(), lines.begin() + 11);
    return lines;
}

// Writes two lower-case digits for each byte from the given offset on, so 42 becomes "2a". An
// offset at or past the end gives an empty string. Callers pass kNativePartSize to leave out the
// references to the game object and script.
std::string Hex(const std::vector<unsigned char>& bytes, size_t from)
{
    std::string text;
    // Room for two digits and the terminator.
    char digits[3];
    for (size_t i = from; i < bytes.size(); ++i)
    {
        std::snprintf(digits, sizeof(digits), "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// Looks the field up by name on the object's own class. A wrong name fails the test but does not
// stop it: the callers below check for null, so Get gives a zero value and the setters do nothing.
// The object itself must not be null.
MonoClassField* Field(MonoObject* object, const char* name)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
    EXPECT_NE(field, nullptr) << name;
    return field;
}

// Mono copies the raw field into the local variable, so T must have the field's exact size:
// int32_t for a C# int, a pointer type for a reference field. Too small a type would let the copy
// run past the variable.
template <class T>
T Get(MonoObject* object, const char* name)
{
    T value{};
    if (MonoClassField* field = Field(object, name))
        mono_field_get_value(object, field, &value);
    return value;
}

// For value fields: Mono is given the address of the value and copies from there. References go
// through SetObject instead, because Mono expects the object pointer itself for them.
template <class T>
void Set(MonoObject* object, const char* name, T value)
{
    if (MonoClassField* field = Field(object, name))
        mono_field_set_value(object, field, &value);
}

// For reference fields, strings included. The pointer is handed over as it is; passing its
// address, as Set does, would store a stack address as if it were an object.
void SetObject(MonoObject* object, const char* name, void* value)
{
    if (MonoClassField* field = Field(object, name))
        mono_field_set_value(object, field, value);
}

// Tells a null string from an empty one: null gives "<null>" and empty gives "". The tests need
// the difference because a null string is stored as an empty one.
std::string GetText(MonoObject* object, const char* name)
{
    MonoString* text = Get<MonoString*>(object, name);
    return text ? ConvertManagedString(text) : std::string("<null>");
}

// A list's count and the length of its item array.
std::pair<int, int> ListShape(MonoObject* list)
{
    // Both are private fields of the core library's list class. The pair shows spare capacity: a
    // list with 3 elements in an array of 8 gives {3, 8}, and {3, 3} once it has been read back.
    return {Get<int32_t>(list, "_size"), GetManagedArrayLength(Get<MonoArray*>(list, "_items"))};
}

// Records every reference it is shown; with a mapping, answers the mapped ID.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    // An ID without a mapping is returned unchanged, so a remap with write-back leaves that
    // reference as it was. The visit is recorded before the lookup, so the list holds the old ID
    // and never the replacement.
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        seen.emplace_back(instanceID, metaFlags);
        auto found = mapping.find(instanceID);
        return found == mapping.end() ? instanceID : found->second;
    }
    // One entry for each visit, in walk order and with repeats kept. The remap test counts these
    // repeats to see whether each place that holds the same reference was reached.
    std::vector<std::pair<int, int>> seen;
    // Old instance ID to new one. Left empty, the functor only observes.
    std::map<int, int> mapping;
};

// Tests in this suite mostly compare stored bytes or type tree nodes of small fixture scripts, and
// most of them use FieldKinds through the helper below.
class ScriptFieldTest : public ScriptTest
{
protected:
    // Makes a new game object with a FieldKinds component on each call. The script is looked up on
    // the first call and shared afterwards, so all such components of a test refer to the same
    // MonoScript and their data can be read into one another.
    MonoBehaviour* NewFieldKinds(const char* name = "Owner")
    {
        if (!m_FieldKinds)
            m_FieldKinds = Script("FieldKinds");
        return LoadScript(*NewGameObject(name), m_FieldKinds);
    }
    // Null until the first NewFieldKinds call. The remap test also compares against it to see that
    // the component kept its script.
    MonoScript* m_FieldKinds = nullptr;
};

TEST_F(ScriptFieldTest, FixtureTypeTreeIsGolden)
{
    // Capturing starts before the component is made, so enum reports raised while loading count as
    // well as those raised while the tree is built.
    LogCapture log;
    MonoBehaviour* behaviour = NewFieldKinds();
    // Private fields without the attribute, protected, readonly, static and
    // not-serialized fields, short, double arrays, jagged arrays, lists of
    // lists, dictionaries, classes that are not serializable or come from the
    // core library and a nested field of its own class are absent; enums of
    // a long underlying type are reported.
    const std::vector<std::string> expected = {"flag UInt8 0x4900",
                                               "number int 0x800",
                                               "small UInt8 0x4900",
                                               "ratio float 0x800",
                                               "precise double 0x800",
                                               "text string 0x4800",
                                               "text.Array Array 0x4800",
                                               "text.Array.size SInt32 0x800",
                                               "text.Array.data char 0x800",
                                               "nothing string 0x4800",
                                               "nothing.Array Array 0x4800",
                                               "nothing.Array.size SInt32 0x800",
                                               "nothing.Array.data char 0x800",
                                               "byteKind UInt8 0x4800",
                                               "intKind int 0x800",
                                               "v2 Vector2f 0x800",
                                               "v2.x float 0x800",
                                               "v2.y float 0x800",
                                               "v3 Vector3f 0x2800",
                                               "v3.x float 0x800",
                                               "v3.y float 0x800",
                                               "v3.z float 0x800",
                                               "v4 Vector4f 0x800",
                                               "v4.x float 0x800",
                                               "v4.y float 0x800",
                                               "v4.z float 0x800",
                                               "v4.w float 0x800",
                                               "rect Rectf 0x800",
                                               "rect.x float 0x800",
                                               "rect.y float 0x800",
                                               "rect.width float 0x800",
                                               "rect.height float 0x800",
                                               "rotation Quaternionf 0x2800",
                                               "rotation.x float 0x800",
                                               "rotation.y float 0x800",
                                               "rotation.z float 0x800",
                                               "rotation.w float 0x800",
                                               "matrix Matrix4x4f 0x800",
                                               "matrix.e00 float 0x800",
                                               "matrix.e01 float 0x800",
                                               "matrix.e02 float 0x800",
                                               "matrix.e03 float 0x800",
                                               "matrix.e10 float 0x800",
                                               "matrix.e11 float 0x800",
                                               "matrix.e12 float 0x800",
                                               "matrix.e13 float 0x800",
                                               "matrix.e20 float 0x800",
                                               "matrix.e21 float 0x800",
                                               "matrix.e22 float 0x800",
                                               "matrix.e23 float 0x800",
                                               "matrix.e30 float 0x800",
                                               "matrix.e31 float 0x800",
                                               "matrix.e32 float 0x800",
                                               "matrix.e33 float 0x800",
                                               "color ColorRGBA 0x800",
                                               "color.r float 0x800",
                                               "color.g float 0x800",
                                               "color.b float 0x800",
                                               "color.a float 0x800",
                                               "color32 ColorRGBA 0x2800",
                                               "color32.rgba UInt32 0x800",
                                               "mask BitField 0x800",
                                               "mask.m_Bits UInt32 0x800",
                                               "target PPtr<$Transform> 0x800",
                                               "target.m_FileID SInt32 0x801",
                                               "target.m_PathID SInt32 0x801",
                                               "other PPtr<$FieldKinds> 0x800",
                                               "other.m_FileID SInt32 0x801",
                                               "other.m_PathID SInt32 0x801",
                                               "view PPtr<$Camera> 0x800",
                                               "view.m_FileID SInt32 0x801",
                                               "view.m_PathID SInt32 0x801",
                                               "outer Outer 0x800",
                                               "outer.inner Inner 0x800",
                                               "outer.inner.count int 0x800",
                                               "outer.inner.label string 0x4800",
                                               "outer.inner.label.Array Array 0x4800",
                                               "outer.inner.label.Array.size SInt32 0x800",
                                               "outer.inner.label.Array.data char 0x800",
                                               "outer.inner.target PPtr<$Transform> 0x800",
                                               "outer.inner.target.m_FileID SInt32 0x801",
                                               "outer.inner.target.m_PathID SInt32 0x801",
                                               "outer.weight float 0x800",
                                               "marked int 0x800",
                                               "ints vector 0x800",
                                               "ints.Array Array 0x800",
                                               "ints.Array.size SInt32 0x800",
                                               "ints.Array.data int 0x800",
                                               "floats vector 0x800",
                                               "floats.Array Array 0x800",
                                               "floats.Array.size SInt32 0x800",
                                               "floats.Array.data float 0x800",
                                               "bytes vector 0x800",
                                               "bytes.Array Array 0x4800",
                                               "bytes.Array.size SInt32 0x800",
                                               "bytes.Array.data UInt8 0x800",
                                               "bools vector 0x900",
                                               "bools.Array Array 0x4900",
                                               "bools.Array.size SInt32 0x900",
                                               "bools.Array.data UInt8 0x900",
                                               "strings vector 0x800",
                                               "strings.Array Array 0x800",
                                               "strings.Array.size SInt32 0x800",
                                               "strings.Array.data string 0x800",
                                               "strings.Array.data.Array Array 0x4800",
                                               "strings.Array.data.Array.size SInt32 0x800",
                                               "strings.Array.data.Array.data char 0x800",
                                               "points vector 0x800",
                                               "points.Array Array 0x800",
                                               "points.Array.size SInt32 0x800",
                                               "points.Array.data Vector3f 0x2800",
                                               "points.Array.data.x float 0x800",
                                               "points.Array.data.y float 0x800",
                                               "points.Array.data.z float 0x800",
                                               "byteKinds vector 0x800",
                                               "byteKinds.Array Array 0x4800",
                                               "byteKinds.Array.size SInt32 0x800",
                                               "byteKinds.Array.data UInt8 0x800",
                                               "intKinds vector 0x800",
                                               "intKinds.Array Array 0x800",
                                               "intKinds.Array.size SInt32 0x800",
                                               "intKinds.Array.data int 0x800",
                                               "targets vector 0x800",
                                               "targets.Array Array 0x800",
                                               "targets.Array.size SInt32 0x800",
                                               "targets.Array.data PPtr<$Transform> 0x800",
                                               "targets.Array.data.m_FileID SInt32 0x801",
                                               "targets.Array.data.m_PathID SInt32 0x801",
                                               "inners Inner 0x800",
                                               "inners.Array Array 0x800",
                                               "inners.Array.size SInt32 0x800",
                                               "inners.Array.data Generic Mono 0x800",
                                               "inners.Array.data.count int 0x800",
                                               "inners.Array.data.label string 0x4800",
                                               "inners.Array.data.label.Array Array 0x4800",
                                               "inners.Array.data.label.Array.size SInt32 0x800",
                                               "inners.Array.data.label.Array.data char 0x800",
                                               "inners.Array.data.target PPtr<$Transform> 0x800",
                                               "inners.Array.data.target.m_FileID SInt32 0x801",
                                               "inners.Array.data.target.m_PathID SInt32 0x801",
                                               "intList vector 0x800",
                                               "intList.Array Array 0x800",
                                               "intList.Array.size SInt32 0x800",
                                               "intList.Array.data int 0x800",
                                               "stringList vector 0x800",
                                               "stringList.Array Array 0x800",
                                               "stringList.Array.size SInt32 0x800",
                                               "stringList.Array.data string 0x800",
                                               "stringList.Array.data.Array Array 0x4800",
                                               "stringList.Array.data.Array.size SInt32 0x800",
                                               "stringList.Array.data.Array.data char 0x800",
                                               "targetList vector 0x800",
                                               "targetList.Array Array 0x800",
                                               "targetList.Array.size SInt32 0x800",
                                               "targetList.Array.data PPtr<$Transform> 0x800",
                                               "targetList.Array.data.m_FileID SInt32 0x801",
                                               "targetList.Array.data.m_PathID SInt32 0x801",
                                               "innerList Inner 0x800",
                                               "innerList.Array Array 0x800",
                                               "innerList.Array.size SInt32 0x800",
                                               "innerList.Array.data Generic Mono 0x800",
                                               "innerList.Array.data.count int 0x800",
                                               "innerList.Array.data.label string 0x4800",
                                               "innerList.Array.data.label.Array Array 0x4800",
                                               "innerList.Array.data.label.Array.size SInt32 0x800",
                                               "innerList.Array.data.label.Array.data char 0x800",
                                               "innerList.Array.data.target PPtr<$Transform> 0x800",
                                               "innerList.Array.data.target.m_FileID SInt32 0x801",
                                               "innerList.Array.data.target.m_PathID SInt32 0x801"};
    // Compares the whole list in order, so a field that is added, dropped, moved or given another
    // type or flag fails the test. Such a change also means that data already stored no longer
    // matches the class.
    EXPECT_EQ(ScriptFieldNodes(*behaviour), expected);
    // The check asks for at least one report, since each walk over the fields may raise it again.
    // The single enum and the array of enums are expected under their own field names.
    EXPECT_GE(log.Count("Unsupported enum type: longKind"), 1);
    EXPECT_GE(log.Count("Unsupported enum type: longKinds"), 1);
}

TEST_F(ScriptFieldTest, FixtureBinaryFormIsGolden)
{
    MonoBehaviour* behaviour = NewFieldKinds();
    // The write does more than produce bytes: the walk also creates objects for null lists and
    // null nested elements in the live instance. The checks at the end of the test look at those
    // changes.
    const std::vector<unsigned char> bytes = WriteObjectBytes(*behaviour);
    // flag (1 byte + 3 padding) then number: a bool before an int takes 8
    // bytes; "nothing" (null) is an empty string; the null list field is
    // written with count 0; the null elements of the Inner array get new
    // objects (count 7, label "inner").
    const std::string expected = "010000002a000000c80000000000803e555555555555d53f0600000068c3a96c"
                                 "6c6f000000000000c8000000a08601000000803f000000400000404000008040"
                                 "0000a0400000c0400000e04000000041000010410000803f000000400000f041"
                                 "000020420000000000000000000000000000803f000000000000000000000000"
                                 "0000000000000000000000000000000000000000000000000000000000000000"
                                 "00000000000000000000000000000000000000000000003f0000803e0000803f"
                                 "0000803f01020304300000000000000000000000000000000000000000000000"
                                 "000000000700000005000000696e6e657200000000000000000000000000003f"
                                 "0300000003000000010000000200000003000000010000000000003f02000000"
                                 "0908000005000000010001010000000003000000010000006100000000000000"
                                 "0300000063636300010000000000803f0000803f0000803f0100000001000000"
                                 "02000000fbffffffa08601000200000000000000000000000000000000000000"
                                 "020000000700000005000000696e6e6572000000000000000000000007000000"
                                 "05000000696e6e65720000000000000000000000030000000400000005000000"
                                 "060000000000000000000000010000000700000005000000696e6e6572000000"
                                 "0000000000000000";
    // Skips the native part, so the golden text covers script fields alone. It fixes order,
    // padding and default values together; changing a default in the fixture script changes it as
    // well.
    EXPECT_EQ(Hex(bytes, kNativePartSize), expected);
    MonoObject* instance = behaviour->GetInstance();
    MonoObject* stringList = Get<MonoObject*>(instance, "stringList");
    // Guards the ListShape call below, which reads fields of this object.
    ASSERT_NE(stringList, nullptr) << "a null list holds a new empty list after a write";
    EXPECT_EQ(ListShape(stringList), std::make_pair(0, 0));
    MonoArray* inners = Get<MonoArray*>(instance, "inners");
    // The length is checked first because the next line reads element 1.
    ASSERT_EQ(GetManagedArrayLength(inners), 2);
    EXPECT_NE(mono_array_get(inners, MonoObject*, 1), nullptr) << "null elements are filled by any walk";
}

// The source gets values that differ from its defaults, so a read that did nothing could not pass.
// The references cover another object's Transform, the component itself and one element of an
// array.
TEST_F(ScriptFieldTest, WriteThenReadGivesTheSameValues)
{
    MonoBehaviour* source = NewFieldKinds("Source");
    MonoObject* instance = source->GetInstance();
    GameObject* other = NewGameObject("Other");
    MonoObject* transform = GetManagedWrapper(other->QueryComponent<Transform>());
    // SetObject would accept a null wrapper, and the later comparisons could then pass with null
    // on both sides.
    ASSERT_NE(transform, nullptr);
    Set<int32_t>(instance, "number", -17);
    Set<int32_t>(instance, "marked", 33);
    SetObject(instance, "text", CreateManagedString("changed"));
    SetObject(instance, "target", transform);
    // The field points back at its own component. The stored ID names the source, so the copy's
    // field later leads to the source's instance and not to the copy's.
    SetObject(instance, "other", instance);
    // Only element 1 is set; element 0 stays null so that a null between real references is
    // covered too. Storing through mono_array_setref tells the garbage collector of the new
    // reference.
    mono_array_setref(Get<MonoArray*>(instance, "targets"), 1, transform);
    const std::vector<unsigned char> bytes = WriteObjectBytes(*source);

    // Made without a game object and without a script. The native part of the data names the
    // script, and reading it is what gives the copy its class and instance before the script
    // fields arrive.
    MonoBehaviour* copy = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    MonoObject* read = copy->GetInstance();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Get<int32_t>(read, "number"), -17);
    EXPECT_EQ(Get<int32_t>(read, "marked"), 33) << "a private field with SerializeField is stored";
    EXPECT_EQ(GetText(read, "text"), "changed");
    EXPECT_EQ(GetText(read, "nothing"), "") << "a null string reads back empty, not null";
    EXPECT_EQ(Get<MonoObject*>(read, "target"), transform);
    EXPECT_EQ(Get<MonoObject*>(read, "other"), instance) << "a reference to a script reads back its instance";
    MonoArray* targets = Get<MonoArray*>(read, "targets");
    ASSERT_EQ(GetManagedArrayLength(targets), 2);
    EXPECT_EQ(mono_array_get(targets, MonoObject*, 0), nullptr) << "a null element reads back null";
    EXPECT_EQ(mono_array_get(targets, MonoObject*, 1), transform);
    EXPECT_EQ(ListShape(Get<MonoObject*>(read, "intList")), std::make_pair(3, 3))
        << "a list of capacity 8 with 3 elements reads back with an item array of exactly 3";
    // Comparing all bytes covers the fields not checked one by one above, and the native part as
    // well.
    EXPECT_EQ(WriteObjectBytes(*copy), bytes) << "the copy writes what it read";
    // The copy was produced here and not by the fixture's component helpers, so the test destroys
    // it.
    DestroySingleObject(copy);
}

// A curve keeps its keys in a native object behind the managed one, so this test looks at both.
// The int field after the curves shows whether reading stops exactly where the curve data ends.
TEST_F(ScriptFieldTest, CurveFieldsKeepTheirKeys)
{
    MonoScript* script = Script("CurveField");
    MonoBehaviour* source = LoadScript(*NewGameObject("Source"), script);
    const std::vector<std::string> nodes = ScriptFieldNodes(*source);
    // front() and back() below need at least one node.
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes.front(), "falloff AnimationCurve 0x800");
    EXPECT_EQ(nodes.back(), "after int 0x800");
    MonoObject* instance = source->GetInstance();
    // A value other than the default, placed after the curves in the data: if a curve were read
    // too short or too long, this number would come out wrong.
    Set<int32_t>(instance, "after", 9);
    const std::vector<unsigned char> bytes = WriteObjectBytes(*source);

    // This copy goes through LoadScript, so its instance already has a curve made by the script
    // before the read starts.
    MonoBehaviour* copy = LoadScript(*NewGameObject("Copy"), script);
    MonoObject* falloff = Get<MonoObject*>(copy->GetInstance(), "falloff");
    ASSERT_NE(falloff, nullptr);
    // Takes two keys out of the copy's own curve first. The two keys found after the read must
    // then come from the data and cannot be left over from the script's defaults.
    GetNativeAnimationCurve(falloff)->RemoveKeys(0, 2);
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    MonoObject* read = copy->GetInstance();
    // The field is fetched again after the read instead of reusing falloff, so the test holds
    // whether the read fills the old curve object or puts a new one in its place.
    AnimationCurve* curve = GetNativeAnimationCurve(Get<MonoObject*>(read, "falloff"));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetKeyCount(), 2);
    // Compares shape as well as key count: two keys with wrong times or values could still give
    // the right count.
    EXPECT_FLOAT_EQ(curve->Evaluate(1.0f),
                    GetNativeAnimationCurve(Get<MonoObject*>(instance, "falloff"))->Evaluate(1.0f));
    EXPECT_NE(Get<MonoObject*>(read, "missing"), nullptr) << "a null curve field reads back as a curve";
    EXPECT_EQ(Get<int32_t>(read, "after"), 9);
    EXPECT_EQ(WriteObjectBytes(*copy), bytes);
}

// Whether a read keeps or replaces an array matters to scripts that hold on to one. A reference to
// a plain array taken before the read goes on showing the old values, while one to a nested array
// of the stored length sees the new ones.
TEST_F(ScriptFieldTest, ReadingReplacesPlainArraysAndKeepsNestedArraysOfTheStoredLength)
{
    MonoBehaviour* source = NewFieldKinds("Source");
    const std::vector<unsigned char> bytes = WriteObjectBytes(*source);
    MonoBehaviour* target = NewFieldKinds("Target");
    MonoObject* instance = target->GetInstance();
    WriteObjectBytes(*target); // fills the null Inner elements
    // These pointers are taken before the read and compared by identity afterwards. Source and
    // target have the same defaults, so the stored length of "inners" equals the target's and the
    // array can be reused.
    MonoArray* inners = Get<MonoArray*>(instance, "inners");
    MonoObject* firstInner = mono_array_get(inners, MonoObject*, 0);
    MonoArray* ints = Get<MonoArray*>(instance, "ints");
    MonoObject* intList = Get<MonoObject*>(instance, "intList");
    ASSERT_TRUE(ReadObjectBytes(*target, bytes));
    EXPECT_EQ(Get<MonoArray*>(instance, "inners"), inners) << "an array of the stored length is read into";
    EXPECT_EQ(mono_array_get(inners, MonoObject*, 0), firstInner) << "and its element objects stay";
    EXPECT_NE(Get<MonoArray*>(instance, "ints"), ints) << "plain arrays are replaced on every read";
    EXPECT_EQ(Get<MonoObject*>(instance, "intList"), intList) << "a list keeps its list object";
}

// Runs the walk twice over the same object graph: first to look, then to write back. One Transform
// is placed in five spots that each need another route: a plain field, an array, an array of
// nested objects, a nested object within another, and a list.
TEST_F(ScriptFieldTest, RemapVisitsEveryReference)
{
    MonoBehaviour* behaviour = NewFieldKinds();
    MonoObject* instance = behaviour->GetInstance();
    GameObject* a = NewGameObject("A");
    GameObject* b = NewGameObject("B");
    Transform* aTransform = a->QueryComponent<Transform>();
    Transform* bTransform = b->QueryComponent<Transform>();
    MonoObject* aWrapper = GetManagedWrapper(aTransform);
    SetObject(instance, "target", aWrapper);
    mono_array_setref(Get<MonoArray*>(instance, "targets"), 0, aWrapper);
    // Has to come before the next stores. They reach into inners[1], outer.inner and the first
    // element of innerList, and a null there would leave SetObject without an object to work on.
    WriteObjectBytes(*behaviour); // fills the nested objects
    SetObject(mono_array_get(Get<MonoArray*>(instance, "inners"), MonoObject*, 1), "target", aWrapper);
    SetObject(Get<MonoObject*>(Get<MonoObject*>(instance, "outer"), "inner"), "target", aWrapper);
    // Reads the list's item array directly, as the list itself has no native accessor here. Index
    // 0 is valid because the list holds one element.
    MonoObject* innerOfList =
        mono_array_get(Get<MonoArray*>(Get<MonoObject*>(instance, "innerList"), "_items"), MonoObject*, 0);
    SetObject(innerOfList, "target", aWrapper);

    RecordingFunctor look;
    // The second argument is the write-back switch: false here, true for the swap further down.
    PPtrRemapTransfer visit(look, false);
    behaviour->VirtualTransferRemap(visit);
    int seenA = 0;
    for (const std::pair<int, int>& entry : look.seen)
    {
        // The walk shows other references too, so entries are filtered by the Transform's ID. That
        // keeps the count exact however many other references the component has.
        if (entry.first == aTransform->GetInstanceID())
        {
            ++seenA;
            EXPECT_TRUE(entry.second & kScriptFieldFlags) << "script references carry the script field flags";
        }
    }
    EXPECT_EQ(seenA, 5) << "target, targets[0], inners[1].target, outer.inner.target, innerList[0].target";
    EXPECT_EQ(Get<MonoObject*>(instance, "target"), aWrapper) << "a remap without write-back changes nothing";

    RecordingFunctor swap;
    // The only mapping, so each other reference gets its own ID back.
    swap.mapping[aTransform->GetInstanceID()] = bTransform->GetInstanceID();
    PPtrRemapTransfer writeBack(swap, true);
    behaviour->VirtualTransferRemap(writeBack);
    // Fetched after the remap; the checks compare wrappers, since that is what a managed field
    // holds.
    MonoObject* bWrapper = GetManagedWrapper(bTransform);
    EXPECT_EQ(Get<MonoObject*>(instance, "target"), bWrapper);
    EXPECT_EQ(mono_array_get(Get<MonoArray*>(instance, "targets"), MonoObject*, 0), bWrapper);
    // innerOfList was taken before the remap and still shows the new value, so the nested object
    // was changed in place and not replaced.
    EXPECT_EQ(Get<MonoObject*>(innerOfList, "target"), bWrapper);
    // The script reference belongs to the component's native part. Its ID has no mapping, so
    // writing back must leave it alone.
    EXPECT_EQ(behaviour->GetScript(), PPtr<MonoScript>(m_FieldKinds)) << "the script is kept";
}

// The same bytes are read once on the main thread and once on another. Both targets are produced
// on the main thread; only the read itself moves to the loader.
TEST_F(ScriptFieldTest, ReadOnTheLoadingThreadMatchesTheMainThread)
{
    MonoBehaviour* source = NewFieldKinds("Source");
    GameObject* other = NewGameObject("Other");
    MonoObject* transform = GetManagedWrapper(other->QueryComponent<Transform>());
    SetObject(source->GetInstance(), "target", transform);
    // Differs from the default of 42, so the loader's copy must have taken its value from the
    // data.
    Set<int32_t>(source->GetInstance(), "number", 99);
    const std::vector<unsigned char> bytes = WriteObjectBytes(*source);

    MonoBehaviour* onMain = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*onMain, bytes));
    MonoBehaviour* onLoader = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    bool read = false;
    // Captures by reference, which holds only because the thread is joined before any of these
    // locals goes out of scope.
    std::thread loader(
        [&]
        {
            // The loading thread is attached to the runtime, as the preload
            // thread is.
            MonoThread* thread = mono_thread_attach(mono_get_root_domain());
            // The read creates and fills managed objects, so it must run between attaching to the
            // runtime and detaching. The flag tells the read which thread it is on.
            read = ReadObjectBytes(*onLoader, bytes, kReadOnLoadingThread);
            mono_thread_detach(thread);
        });
    // The join makes the plain bool and the component's contents visible to the main thread;
    // nothing the loader touches may be used before it.
    loader.join();
    ASSERT_TRUE(read);
    // Writing both objects on the main thread compares them field by field, without having to list
    // the fields.
    EXPECT_EQ(WriteObjectBytes(*onLoader), WriteObjectBytes(*onMain));
    EXPECT_EQ(Get<MonoObject*>(onLoader->GetInstance(), "target"), transform);
    EXPECT_EQ(Get<int32_t>(onLoader->GetInstance(), "number"), 99);
    DestroySingleObject(onMain);
    DestroySingleObject(onLoader);
}

TEST_F(ScriptFieldTest, PrivateFieldsFollowTheirOwnClassLevel)
{
    MonoBehaviour* behaviour = LoadScript(*NewGameObject("Private"), Script("PrivateDerived"));
    // Fields of the base class come before those of the derived one. Only the private field of the
    // derived class is let in by its attribute; the base class's private field does not appear.
    const std::vector<std::string> expected = {"basePublic int 0x800", "derivedPrivate int 0x800"};
    EXPECT_EQ(ScriptFieldNodes(*behaviour), expected)
        << "the attribute on the derived class does not admit its base class's private fields";
}

TEST_F(ScriptFieldTest, OnlyPublicAndPrivateProtectedFieldsAreStoredWithoutTheAttribute)
{
    // Private (1), internal (3), protected (4) and protected internal (5)
    // need the attribute; private protected (2) and public (6) do not.
    MonoBehaviour* behaviour = LoadScript(*NewGameObject("Access"), Script("FieldAccess"));
    // The order is that of the fields in the class, with the fields of the other four access kinds
    // left out.
    const std::vector<std::string> expected = {"privateProtectedField int 0x800", "publicField int 0x800"};
    EXPECT_EQ(ScriptFieldNodes(*behaviour), expected);
    // Two four-byte ints, low byte first: 2, then 6. Each field holds the number of its own access
    // kind, so the bytes also show which fields were stored, and a stray field would add four
    // more.
    EXPECT_EQ(Hex(WriteObjectBytes(*behaviour), kNativePartSize), "0200000006000000");
}

// A class chain that contains itself would never end, so the walk stops at a fixed depth. The
// limit cuts off the rest of that one level: fields ahead of the first nested field stay, that
// field and those behind it go.
TEST_F(ScriptFieldTest, NestingEndsBelowDepthEight)
{
    MonoBehaviour* behaviour = LoadScript(*NewGameObject("Deep"), Script("DeepChain"));
    TypeTree tree;
    BuildTypeTree(*behaviour, tree);
    // root is depth 1: Link (odd depths) and Link2 (even depths) alternate.
    std::string path = "root";
    // Runs seven times, for depths 1 to 7, and adds one ".next" each time. The path ends as "root"
    // with seven of them, which is depth 8. At each step the field behind the nested one must be
    // there, so no level was cut early.
    for (int depth = 1; depth < 8; ++depth)
    {
        // An ASSERT, since a break in the chain would make all deeper lookups fail as well. The
        // message prints the path reached and the whole tree.
        ASSERT_NE(tree.FindByPath(path + ".after"), nullptr) << path << "\n" << tree.DebugString();
        path += ".next";
    }
    ASSERT_NE(tree.FindByPath(path), nullptr) << "the depth-8 object is walked";
    // This field is not a nested object, so it survives at the last depth.
    EXPECT_NE(tree.FindByPath(path + ".level"), nullptr);
    EXPECT_EQ(tree.FindByPath(path + ".next"), nullptr) << "its first nested field ends its level";
    EXPECT_EQ(tree.FindByPath(path + ".after"), nullptr) << "and the fields after it";
    // Arrays of nested objects take part in the chain too, and at depth 2 the limit is still far
    // off.
    EXPECT_NE(tree.FindByPath("root.next.nextArray"), nullptr) << "an array of nested objects at depth 2";
    // The cut is local to the deepest object; the walk goes on with the component's next field.
    EXPECT_NE(tree.FindByPath("tail"), nullptr) << "the component's later fields are walked";
}

// Damaged data: each case fails the read, allocates no managed array for
// the bad count and never crashes.
TEST_F(ScriptFieldTest, DamagedDataFailsTheReadWithoutAllocating)
{
    // The search patterns below rely on the fixture's default values, so the source is written
    // without changing anything.
    MonoBehaviour* source = NewFieldKinds("Source");
    const std::vector<unsigned char> good = WriteObjectBytes(*source);
    // The "ints" count sits right after the marked field: find it by its
    // golden neighbourhood (count 3, then 1, 2, 3).
    const unsigned char intsPattern[] = {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    // Takes the first match in the data. If the fixture's defaults changed so that the same
    // sixteen bytes came earlier, the test would damage another field.
    auto at = std::search(good.begin(), good.end(), std::begin(intsPattern), std::end(intsPattern));
    // The offset is worked out from this iterator, and the end iterator would give a place outside
    // the buffer.
    ASSERT_NE(at, good.end());
    const size_t countOffset = size_t(at - good.begin());
    // The Inner array's count: 2 followed by an Inner (count 7).
    const unsigned char innersPattern[] = {2, 0, 0, 0, 7, 0, 0, 0, 5, 0, 0, 0, 'i', 'n', 'n', 'e', 'r'};
    auto innersAt = std::search(good.begin(), good.end(), std::begin(innersPattern), std::end(innersPattern));
    ASSERT_NE(innersAt, good.end());
    const size_t innersOffset = size_t(innersAt - good.begin());

    // Describes one way to damage the data: either the four bytes at an offset are overwritten, or
    // the data is cut short.
    struct Case
    {
        // Shown in the failure message to tell the cases apart.
        const char* what;
        // Where the count is overwritten; not used by the truncating cases.
        size_t offset;
        // The bad count written there, negative or far larger than the data could hold.
        int32_t count;
        // Also chooses the kind of damage: zero means overwrite the count, anything else means cut
        // the data to this many bytes. Cutting to zero bytes can therefore not be expressed.
        size_t truncateTo;
    };
    // The cuts fall at different points. For example, countOffset + 6 keeps the whole four-byte
    // count of 3 but only two bytes of the first element, so the count reads well and the data
    // then runs out.
    const Case cases[] = {
        {"negative int-array count", countOffset, -1, 0},
        {"int-array count beyond the data", countOffset, 0x7fffffff, 0},
        {"negative nested-array count", innersOffset, -3, 0},
        {"nested-array count beyond the data", innersOffset, 1 << 30, 0},
        {"truncated inside the strings", 0, 0, kNativePartSize + 30},
        {"truncated inside the arrays", 0, 0, countOffset + 6},
        {"truncated by one byte", 0, 0, good.size() - 1},
    };
    for (const Case& c : cases)
    {
        // Each case starts from an undamaged copy, so the damage does not add up.
        std::vector<unsigned char> bytes = good;
        if (c.truncateTo)
            bytes.resize(c.truncateTo);
        else
            std::memcpy(&bytes[c.offset], &c.count, 4);
        // A new component for each case, because a failed read may leave fields before the damage
        // already changed.
        MonoBehaviour* target = NewFieldKinds("Target");
        MonoObject* instance = target->GetInstance();
        // Taken before the read, so the check below can tell whether the field still holds the
        // very same array.
        MonoArray* intsBefore = Get<MonoArray*>(instance, "ints");
        MonoArray* innersBefore = Get<MonoArray*>(instance, "inners");
        // The read has to report failure through its result, not only leave the field alone.
        EXPECT_FALSE(ReadObjectBytes(*target, bytes)) << c.what;
        // Only for the overwritten counts. A shortened read may rightly have replaced arrays that
        // came before the cut.
        if (!c.truncateTo)
        {
            // Looks at the field whose count was damaged: "ints" for countOffset, otherwise
            // "inners".
            EXPECT_EQ(Get<MonoArray*>(instance, c.offset == countOffset ? "ints" : "inners"),
                      c.offset == countOffset ? intsBefore : innersBefore)
                << c.what << ": the field keeps its array";
        }
    }
}

TEST_F(ScriptFieldTest, ReferenceOfTheWrongClassIsLeftNull)
{
    // Installed before the read so that the warning about the class is caught.
    LogCapture log;
    MonoBehaviour* source = NewFieldKinds("Source");
    GameObject* other = NewGameObject("Other");
    // "target" is a Transform field; point its stored reference at a game
    // object.
    SetObject(source->GetInstance(), "target", GetManagedWrapper(other->QueryComponent<Transform>()));
    std::vector<unsigned char> bytes = WriteObjectBytes(*source);
    // A reference is stored here by instance ID, which is what lets the test find it by searching
    // the bytes.
    const int32_t transformID = other->QueryComponent<Transform>()->GetInstanceID();
    const int32_t gameObjectID = other->GetInstanceID();
    // The search starts behind the native part, so an ID in the game object or script reference
    // cannot match by chance.
    auto at =
        std::search(bytes.begin() + kNativePartSize, bytes.end(), reinterpret_cast<const unsigned char*>(&transformID),
                    reinterpret_cast<const unsigned char*>(&transformID) + 4);
    ASSERT_NE(at, bytes.end());
    // Overwrites exactly the four bytes of the ID, so the length and the position of all later
    // fields stay the same.
    std::memcpy(&*at, &gameObjectID, 4);

    MonoBehaviour* copy = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    // A reference of the wrong class does not count as damaged data: the read succeeds, and the
    // field is left null with one message logged.
    EXPECT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_EQ(Get<MonoObject*>(copy->GetInstance(), "target"), nullptr);
    EXPECT_EQ(1, log.CountContaining("The field 'target' refers to an object of class GameObject where a Transform "
                                     "is expected"));
    EXPECT_EQ(Get<int32_t>(copy->GetInstance(), "number"), 42) << "the fields after it still load";
    DestroySingleObject(copy);
}

// Data written for one class is read by another with a partly different set of fields, as happens
// when a script is edited after its components were saved. Both directions are tried.
TEST_F(ScriptFieldTest, ChangedScriptClassLoadsWhatMatches)
{
    MonoScript* before = Script("ChangedFieldsBefore");
    MonoScript* after = Script("ChangedFieldsAfter");
    MonoBehaviour* source = LoadScript(*NewGameObject("Before"), before);
    // Not the default, so the value seen after loading must come from the stored data.
    Set<int32_t>(source->GetInstance(), "kept", 5);
    std::vector<unsigned char> bytes = WriteObjectBytes(*source);
    // The same component data, now naming the changed class's script.
    const int32_t beforeID = before->GetInstanceID();
    const int32_t afterID = after->GetInstanceID();
    // Searches from the very start, as the script reference lies in the native part. Replacing its
    // ID makes the data load into the other class.
    auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const unsigned char*>(&beforeID),
                          reinterpret_cast<const unsigned char*>(&beforeID) + 4);
    ASSERT_NE(at, bytes.end());
    std::memcpy(&*at, &afterID, 4);

    MonoBehaviour* copy = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    // The result is not checked, since the data does not fit the class exactly; the checks that
    // follow are about what ended up in the instance.
    ReadObjectBytes(*copy, bytes);
    MonoObject* instance = copy->GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(Get<int32_t>(instance, "kept"), 5);
    EXPECT_EQ(GetText(instance, "keptText"), "kept");
    // The instance was constructed before its fields were read, so a field without data still
    // holds the 20 from its initializer.
    EXPECT_EQ(Get<int32_t>(instance, "added"), 20) << "a field the data does not reach keeps its default";
    // Asks only that the string is not null. What text comes out of data meant for another type is
    // left open.
    EXPECT_NE(GetText(instance, "retyped"), "<null>") << "a retyped field holds a valid string";

    // And the other way: data of the changed class read by the old one.
    std::memcpy(&*at, &beforeID, 4);
    MonoBehaviour* back = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    // Written by the copy, so the bytes follow the changed class's fields and name its script.
    const std::vector<unsigned char> changed = WriteObjectBytes(*copy);
    std::vector<unsigned char> swapped = changed;
    // Looks for the changed class's ID this time, because that is the script the copy refers to.
    auto scriptAt = std::search(swapped.begin(), swapped.end(), reinterpret_cast<const unsigned char*>(&afterID),
                                reinterpret_cast<const unsigned char*>(&afterID) + 4);
    ASSERT_NE(scriptAt, swapped.end());
    std::memcpy(&*scriptAt, &beforeID, 4);
    ReadObjectBytes(*back, swapped);
    // The instance exists only if the swapped ID led to the old class; the next line reads from
    // it.
    ASSERT_NE(back->GetInstance(), nullptr);
    // The value has now gone from the old class to the changed one and back again.
    EXPECT_EQ(Get<int32_t>(back->GetInstance(), "kept"), 5);
    DestroySingleObject(copy);
    DestroySingleObject(back);
}

} // namespace
} // namespace MirelTest

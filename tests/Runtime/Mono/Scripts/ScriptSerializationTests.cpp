// The stored form of scripts, script components and the script manager.

#include "ScriptTestSupport.h"

#include "Runtime/Mono/MonoManager.h"
#include "support/TransferRoundTrip.h"

#include <cstring>

namespace MirelTest
{
namespace
{

using namespace Mirel;

class ScriptSerializationTest : public ScriptTest
{
};

// Copies the word in the machine's byte order; on a little-endian machine -7 becomes F9 FF FF FF.
void AppendWord(std::vector<unsigned char>& bytes, int32_t word)
{
    unsigned char raw[4];
    std::memcpy(raw, &word, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// A reference as the writer stores it outside a file: the instance ID in
// the file ID's place, then a zero path ID.
void AppendReference(std::vector<unsigned char>& bytes, int32_t instanceID)
{
    AppendWord(bytes, instanceID);
    AppendWord(bytes, 0);
}

// A length-prefixed string padded to 4 bytes.
void AppendString(std::vector<unsigned char>& bytes, const std::string& text)
{
    // The length counts the characters without the padding. "LifeCycle" takes 4 + 9 + 3 = 16
    // bytes, and an empty string is just a zero word.
    AppendWord(bytes, int32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    // Padding is measured from the start of the buffer, so the buffer must be at a multiple of 4
    // when a string is appended for the string itself to be padded correctly.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

// Checks a script's type tree, then its bytes, then reads those same bytes into a fresh object.
TEST_F(ScriptSerializationTest, ScriptTypeTreeAndBinaryForm)
{
    MonoScript* script = Script("LifeCycle", -7);
    TypeTree tree;
    BuildTypeTree(*script, tree);
    EXPECT_EQ(tree.m_Type, "MonoScript");
    EXPECT_EQ(tree.m_Version, 4);
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(MonoScript::kClassID, TextAsset::kClassID))
        << "a script is a text asset whose text is not stored";
    // Entries are name, type and flags, in stored order. A field added, moved or flagged
    // differently changes this list.
    const std::vector<std::string> expected = {
        "m_Name:string:1",       "m_ExecutionOrder:SInt32:16", "m_PropertiesHash:UInt32:16", "m_ClassName:string:16",
        "m_Namespace:string:16", "m_AssemblyName:string:16",   "m_IsEditorScript:bool:1",
    };
    EXPECT_EQ(TypeTreeFields(tree), expected) << tree.DebugString();

    // The parts take 16 + 4 + 4 + 16 + 16 + 28 bytes, and the editor flag adds a single unpadded
    // byte, 85 in all.
    std::vector<unsigned char> bytes;
    AppendString(bytes, "LifeCycle");
    AppendWord(bytes, -7);
    AppendWord(bytes, 0);
    AppendString(bytes, "LifeCycle");
    AppendString(bytes, "Behaviours");
    AppendString(bytes, "MirelTestBehaviours.dll");
    bytes.push_back(0);
    EXPECT_EQ(WriteObjectBytes(*script), bytes)
        << "name, order, hash, class name, namespace, assembly (each string padded to 4), editor flag byte";

    // Reading fills in just the stored names and numbers; the managed class is resolved by
    // AwakeObject, so that call has to come before GetClass is checked.
    MonoScript* copy = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    copy->AwakeObject(kDidLoadFromDisk);
    EXPECT_EQ(copy->GetExecutionOrder(), -7);
    EXPECT_EQ(copy->GetScriptClassName(), "LifeCycle");
    EXPECT_EQ(copy->GetNameSpace(), "Behaviours");
    EXPECT_EQ(copy->GetAssemblyName(), "MirelTestBehaviours.dll");
    EXPECT_NE(copy->GetClass(), nullptr) << "a read script resolves its class when it awakes";
    EXPECT_EQ(copy->GetScriptType(), 0) << "a usable component script";
    DestroySingleObject(copy);
}

// Covers the native fields of a component: their tree, their bytes while disabled, and a second
// component read from those bytes after the enabled byte is switched on.
TEST_F(ScriptSerializationTest, ScriptComponentNativePartAndReading)
{
    MonoScript* script = Script("LifeCycle");
    GameObject* source = NewGameObject("Source");
    MonoBehaviour* behaviour = LoadScript(*source, script);
    Drain();

    TypeTree tree;
    BuildTypeTree(*behaviour, tree);
    EXPECT_EQ(tree.m_Type, "MonoBehaviour");
    // Flags appear in decimal in the listing, so the hexadecimal values go through to_string;
    // 0x22, for example, is listed as 34.
    const std::vector<std::string> expected = {
        "m_GameObject:PPtr<GameObject>:" + std::to_string(0x10061),
        "m_Enabled:UInt8:" + std::to_string(0x101 | kAlignBytesFlag),
        "m_Script:PPtr<MonoScript>:" + std::to_string(0x22),
        "m_Name:string:" + std::to_string(0x1 | kAlignBytesFlag),
    };
    EXPECT_EQ(TypeTreeFields(tree), expected) << "the enabled byte and the name are padded to 4\n"
                                              << tree.DebugString();

    // Disabling makes the stored enabled byte 0, so it differs from the value set for the reading
    // part. The drain drops whatever the change logs.
    behaviour->SetEnabled(false);
    Drain();
    std::vector<unsigned char> bytes;
    // The layout is the game object reference in bytes 0 to 7, the enabled byte at 8 with padding
    // up to 11, the script reference in 12 to 19, and the empty name's length in 20 to 23. The
    // reading part relies on the enabled byte being at offset 8.
    AppendReference(bytes, source->GetInstanceID());
    AppendWord(bytes, 0); // the enabled byte and its padding
    AppendReference(bytes, script->GetInstanceID());
    AppendString(bytes, "");
    EXPECT_EQ(WriteObjectBytes(*behaviour), bytes) << "game object, enabled byte padded to 4, script, name";

    // Reading sets the script, which binds a managed instance of its class.
    bytes[8] = 1;
    GameObject* target = NewGameObject("Target");
    MonoBehaviour* copy = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_TRUE(copy->GetEnabled());
    EXPECT_EQ(copy->GetScript(), PPtr<MonoScript>(script));
    EXPECT_NE(copy->GetInstance(), nullptr) << "reading the script reference creates the instance";
    EXPECT_EQ(copy->GetClass(), script->GetClass());
    // The bytes still refer to Source, so the copy is attached to Target explicitly. This must
    // precede AwakeObject, because the messages sent there carry the name of the owning game
    // object.
    target->AddComponentInternal(copy);
    copy->AwakeObject(kDidLoadFromDisk);
    EXPECT_EQ(Events({"Target.Awake", "Target.OnEnable"}), Drain());
}

// A component with no script still has a complete native form: two null references, the enabled
// byte and an empty name.
TEST_F(ScriptSerializationTest, ScriptComponentWithoutScriptStoresItsNativePartOnly)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID));
    std::vector<unsigned char> bytes;
    AppendReference(bytes, 0);
    // A newly produced component is enabled, so on a little-endian machine this word gives the
    // byte 1 followed by three bytes of padding.
    AppendWord(bytes, 1);
    AppendReference(bytes, 0);
    AppendString(bytes, "");
    EXPECT_EQ(WriteObjectBytes(*behaviour), bytes);
    ASSERT_TRUE(ReadObjectBytes(*behaviour, bytes));
    EXPECT_EQ(behaviour->GetInstance(), nullptr) << "no script, no instance";
    DestroySingleObject(behaviour);
}

// Compares the manager's bytes with its own current state, then reads back a smaller set.
TEST_F(ScriptSerializationTest, ScriptManagerStoresItsScriptSetAndAssemblies)
{
    MonoScript* first = Script("LifeCycle");
    MonoScript* second = Script("NoOnEnable");
    TypeTree tree;
    BuildTypeTree(*m_Manager, tree);
    EXPECT_EQ(tree.m_Type, "MonoManager");
    EXPECT_EQ(tree.m_Version, 2);
    // FindByPath gives null for a path that is not in the tree, so each path is asserted before it
    // is dereferenced, with the whole tree printed on failure.
    ASSERT_NE(tree.FindByPath("m_Scripts"), nullptr) << tree.DebugString();
    EXPECT_EQ(tree.FindByPath("m_Scripts")->m_Type, "set");
    ASSERT_NE(tree.FindByPath("m_Scripts.Array.data"), nullptr) << tree.DebugString();
    EXPECT_EQ(tree.FindByPath("m_Scripts.Array.data")->m_Type, "PPtr<MonoScript>");
    ASSERT_NE(tree.FindByPath("m_AssemblyNames.Array.data"), nullptr) << tree.DebugString();
    EXPECT_EQ(tree.FindByPath("m_AssemblyNames")->m_Type, "vector");
    EXPECT_EQ(tree.FindByPath("m_AssemblyNames.Array.data")->m_Type, "string");

    // The set's order depends on its references, so the expected bytes are built by walking the
    // same set instead of assuming that the first script precedes the second.
    const std::set<PPtr<MonoScript>> scripts = m_Manager->GetScripts();
    std::vector<unsigned char> bytes;
    AppendWord(bytes, int32_t(scripts.size()));
    for (const PPtr<MonoScript>& script : scripts)
        AppendReference(bytes, script.GetInstanceID());
    AppendWord(bytes, int32_t(m_Manager->GetAssemblyNames().size()));
    for (const std::string& name : m_Manager->GetAssemblyNames())
        AppendString(bytes, name);
    EXPECT_EQ(WriteObjectBytes(*m_Manager), bytes) << "the script set in set order, then the assembly names";
    // The expected bytes come from the manager itself and would match even if a script were
    // missing, so both scripts are looked for separately.
    EXPECT_TRUE(scripts.count(PPtr<MonoScript>(first)) && scripts.count(PPtr<MonoScript>(second)));

    // Reading replaces the set rather than adding to it.
    std::vector<unsigned char> stored;
    // The stored set holds just the second script. Had reading merged it into the old set, the
    // first would still be there and the final comparison would fail. The assembly names are
    // written back unchanged.
    AppendWord(stored, 1);
    AppendReference(stored, second->GetInstanceID());
    AppendWord(stored, int32_t(m_Manager->GetAssemblyNames().size()));
    for (const std::string& name : m_Manager->GetAssemblyNames())
        AppendString(stored, name);
    ASSERT_TRUE(ReadObjectBytes(*m_Manager, stored));
    EXPECT_EQ(m_Manager->GetScripts(), std::set<PPtr<MonoScript>>({PPtr<MonoScript>(second)}));
}

} // namespace
} // namespace MirelTest

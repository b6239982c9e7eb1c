// The script manager: which assemblies load, the class-ID tables, the engine
// managed class table and the calls by name.

#include "TestSupport.h"

#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include "support/ScratchFolder.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>

namespace MirelTest
{

namespace
{

// Drives the script manager against real assembly files and a live managed runtime. A test either
// uses the manager the fixture has already loaded, or builds a base folder with MakeDataFolder,
// points the player at it and creates a manager from a list of names. Such a test then usually
// passes the availability mask to ReloadAssemblies. A name's position in that list is its index in
// the mask and the image table, and position 0 is the engine assembly. Outcomes are read from the
// reload result, the class and image tables and the captured script log and console, so a capture
// must be open before the call it observes. The last two tests do without the fixture and expect a
// runtime already running in the process.
class MonoManagerTest : public ScriptingTest
{
protected:
    // A base folder of the test's own with a "Managed" folder holding the
    // named files; "MirelEngine.dll" is the real engine assembly. It is
    // removed when the test ends, and two runs never share it.
    std::string MakeDataFolder(const std::vector<std::pair<std::string, std::string>>& files)
    {
        // A second call within one test replaces the folder of the first, so paths from the
        // earlier call must no longer be used.
        m_DataFolder = std::make_unique<ScratchFolder>();
        const std::string folder = m_DataFolder->Path();
        // "Managed" is made even for an empty file list, because some tests put their own
        // directory, pipe or link there afterwards.
        std::filesystem::create_directories(folder + "/Managed");
        for (const auto& [name, bytes] : files)
            WriteFile(folder + "/Managed/" + name, bytes);
        return folder;
    }

    // Owned by the fixture rather than by MakeDataFolder, which returns only the path: the files
    // must still be there when the manager reads them later in the test.
    std::unique_ptr<ScratchFolder> m_DataFolder;
};

TEST_F(MonoManagerTest, LoadsOnlyTheSelectedAssembliesAndReportsTheFailedOnes)
{
    const std::string engine = ReadFile(ManagedFolder() + "/MirelEngine.dll");
    // The same bytes serve as Editor.dll and Scripts.dll, so when one is left out and the other
    // loads, the name alone makes the difference.
    const std::string scripts = ReadFile(ManagedFolder() + "/MirelTestScripts.dll");
    SetPlayerBaseFolder(MakeDataFolder({{"MirelEngine.dll", engine},
                                        {"Editor.dll", scripts},
                                        {"Corrupt.dll", "this is not an assembly"},
                                        {"Scripts.dll", scripts}}));
    // The positions matter below: 0 engine, 1 editor, 2 no file, 3 a file that is no assembly, 4 a
    // good script assembly placed after the bad one.
    CreateManager({"MirelEngine.dll", "Editor.dll", "Missing.dll", "Corrupt.dll", "Scripts.dll"});

    // The mask says only which files are to be tried. Corrupt.dll gets its bit because it exists;
    // its content is not judged until the load.
    const DynamicBitset mask = m_Manager->GetAvailableAssemblyMask();
    ASSERT_EQ(5u, mask.size()) << "one bit per assembly name";
    EXPECT_TRUE(mask.test(0)) << "the engine assembly is always selected";
    EXPECT_FALSE(mask.test(1)) << "the editor assembly is never loaded by the player, even when its file exists";
    EXPECT_FALSE(mask.test(2)) << "a missing file is not selected";
    EXPECT_TRUE(mask.test(3)) << "an existing file is selected";
    EXPECT_TRUE(mask.test(4));

    // Opened only now, so that the count of entries below covers the reload and nothing logged
    // while the manager was created.
    ScriptLogCapture log;
    ConsoleCapture console;
    EXPECT_EQ(MonoManager::kReloadAssemblyFailed, m_Manager->ReloadAssemblies(mask))
        << "a selected assembly that fails to load makes the result 1";
    EXPECT_NE(std::string::npos, console.Text().find("Failed loading assembly Managed/Corrupt.dll\n"))
        << "the runtime refused the image: " << console.Text();
    EXPECT_EQ(1, log.Count("Loading script assembly \"Managed/Corrupt.dll\" failed!"))
        << "each selected assembly without an image is reported once";
    EXPECT_EQ(1u, log.Entries().size()) << "the missing assembly is skipped silently";
    // The failure at index 3 does not stop the load: the images before and after it are both
    // present, and a failed or skipped name leaves a null entry in its place.
    EXPECT_NE(nullptr, m_Manager->GetAssemblyImage(0));
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(1));
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(2));
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(3));
    EXPECT_NE(nullptr, m_Manager->GetAssemblyImage(4));
    // The index is the position in the name list, not a count of loaded images: Scripts.dll is
    // only the second image loaded, yet its index is 4.
    EXPECT_EQ(4, m_Manager->GetAssemblyIndex(m_Manager->GetAssemblyImage(4)));
    // Lookup by name goes through the list, so an assembly that failed to load still has its
    // index; -1 means that the name is not listed.
    EXPECT_EQ(3, m_Manager->GetAssemblyIndexByName("Corrupt.dll"));
    EXPECT_EQ(-1, m_Manager->GetAssemblyIndexByName("Nothing.dll"));
    EXPECT_EQ("Managed/Scripts.dll", m_Manager->GetAssemblyPath(4));
}

TEST_F(MonoManagerTest, AssemblyNamesThatLeaveTheManagedFolderAreRefused)
{
    const std::string engine = ReadFile(ManagedFolder() + "/MirelEngine.dll");
    const std::string folder = MakeDataFolder({{"MirelEngine.dll", engine}});
    // Files outside "Managed" that a name with a path could reach.
    WriteFile(folder + "/Outside.dll", ReadFile(ManagedFolder() + "/MirelTestScripts.dll"));
    // The files outside "Managed" and in its subfolder really exist and hold a valid assembly, so
    // a clear bit for them cannot be put down to a missing file.
    std::filesystem::create_directories(folder + "/Managed/sub");
    WriteFile(folder + "/Managed/sub/Inner.dll", ReadFile(ManagedFolder() + "/MirelTestScripts.dll"));
    SetPlayerBaseFolder(folder);

    // Covers a parent step, both kinds of separator, the bare parent folder, the empty name and an
    // absolute path. The last entry points into the string "folder", which must stay unchanged
    // while the array is in use.
    const char* const unsafe[] = {"../Outside.dll", "sub/Inner.dll", "sub\\Inner.dll", "..", "", folder.c_str()};
    for (const char* name : unsafe)
        EXPECT_FALSE(MonoManager::IsSafeAssemblyName(name)) << "'" << name << "' is refused";
    EXPECT_TRUE(MonoManager::IsSafeAssemblyName("Assembly-CSharp.dll"));

    // The empty name takes up index 1, which puts the two names with paths at 2 and 3.
    CreateManager({"MirelEngine.dll", "", "../Outside.dll", "sub/Inner.dll"});
    const DynamicBitset mask = m_Manager->GetAvailableAssemblyMask();
    EXPECT_FALSE(mask.test(2)) << "a name with '..' is never looked up";
    EXPECT_FALSE(mask.test(3)) << "a name with a path separator is never looked up";

    // Even when selected, such a name is not read: it fails like a missing file.
    DynamicBitset forced = mask;
    // Sets the bit by hand to go past the selection step and show that the load makes its own
    // check of the name.
    forced.set(2);
    ScriptLogCapture log;
    EXPECT_EQ(MonoManager::kReloadAssemblyFailed, m_Manager->ReloadAssemblies(forced));
    EXPECT_EQ(nullptr, m_Manager->GetAssemblyImage(2));
    EXPECT_EQ(1, log.Count("Loading script assembly \"Managed/../Outside.dll\" failed!"));
}

// Left out of the load, a script assembly would leave its scripts unbound
// with a misleading line each: the awake names the assembly and why, and
// the load fails.
TEST_F(MonoManagerTest, TheAwakeReportsScriptAssembliesThatAreUnsafeMissingOrNotFiles)
{
    const std::string engine = ReadFile(ManagedFolder() + "/MirelEngine.dll");
    const std::string scripts = ReadFile(ManagedFolder() + "/MirelTestScripts.dll");
    const std::string folder = MakeDataFolder({{"MirelEngine.dll", engine}, {"Scripts.dll", scripts}});
    // A folder with an assembly's name exists on disk but is no file, which sets it apart from the
    // missing case.
    std::filesystem::create_directories(folder + "/Managed/Folder.dll");
    SetPlayerBaseFolder(folder);

    // The line break in the third name tests the report: it comes out as '?', so a name from the
    // list cannot split a log line in two.
    CreateManager({"MirelEngine.dll", "Editor.dll", "../Outside\n.dll", "Missing.dll", "Folder.dll", "Scripts.dll"});
    ScriptLogCapture log;
    // Here the awake does the loading instead of a direct ReloadAssemblies call, so the result has
    // to be read back with GetLastReloadResult.
    m_Manager->AwakeObject(0);
    EXPECT_EQ(MonoManager::kReloadAssemblyFailed, m_Manager->GetLastReloadResult());
    // In the order of the name list, indices 2, 3 and 4. The order counts, because the first line
    // is also compared with the stored failure text below.
    const char* const expected[] = {
        ("The script assembly name \"../Outside?.dll\" is refused: an assembly is read only from a file directly "
         "inside \"Managed\""),
        "The script assembly \"Managed/Missing.dll\" is missing",
        "The script assembly \"Managed/Folder.dll\" cannot be read: not a regular file",
    };
    for (const char* line : expected)
        EXPECT_EQ(1, log.Count(line)) << line;
    EXPECT_EQ(3u, log.Entries().size()) << "the editor assembly is never loaded and not reported";
    // Only the first failure is kept as the text; the later two appear in the log alone.
    EXPECT_EQ(expected[0], m_Manager->GetAssemblyFailure());
    EXPECT_NE(nullptr, m_Manager->GetAssemblyImage(5)) << "the sound assembly still loads";

    // With the bad names gone, a new manager starts with no failure text. The editor assembly
    // stays in the list, although this folder has no such file, and still does not spoil the
    // result.
    CreateManager({"MirelEngine.dll", "Editor.dll", "Scripts.dll"});
    m_Manager->AwakeObject(0);
    EXPECT_EQ(MonoManager::kReloadOK, m_Manager->GetLastReloadResult());
    EXPECT_EQ("", m_Manager->GetAssemblyFailure());
}

TEST_F(MonoManagerTest, WithoutAnEngineAssemblyTheTablesAreEmptyButSized)
{
    CreateManager({});
    EXPECT_EQ(0u, m_Manager->GetAvailableAssemblyMask().size());
    // An empty list has no index 0, so the reload reports the lack of an engine assembly rather
    // than a failed script assembly.
    EXPECT_EQ(MonoManager::kReloadNoEngineAssembly, m_Manager->ReloadAssemblies(m_Manager->GetAvailableAssemblyMask()));
    std::vector<int> classIDs;
    // Collects the registered class IDs from the class tree, so the expected size follows the
    // classes built into the test program instead of a fixed number.
    Object::FindAllDerivedClasses(0, classIDs, false);
    int largest = 0;
    for (int id : classIDs)
        largest = std::max(largest, id);
    // The table is indexed directly by class ID, hence the extra entry: with a largest ID of 5 it
    // needs 6 entries, 0 to 5.
    EXPECT_EQ(size_t(largest + 1), m_Manager->GetClassTableSize()) << "sized to the largest registered class ID + 1";
    for (int id : classIDs)
        EXPECT_EQ(nullptr, m_Manager->GetClassForClassID(id)) << "class ID " << id;
    EXPECT_EQ(nullptr, m_Manager->GetCommonClasses().engineObject);
    EXPECT_EQ(nullptr, m_Manager->GetEngineClass("Object")) << "no engine assembly, no engine classes";
}

TEST_F(MonoManagerTest, AnEngineAssemblyThatIsNotABoundedRegularFileIsRefusedWithItsReason)
{
    // Starts with an empty "Managed" folder; each case then puts its own kind of entry at the
    // engine assembly's path.
    const std::string folder = MakeDataFolder({});
    const std::string engine = folder + "/Managed/MirelEngine.dll";
    struct Case
    {
        // Names the case in failure messages, since the loop runs the same checks for all of them.
        const char* what;
        // Creates the entry at the engine path. It runs inside the loop, after the entry of the
        // case before has been removed.
        std::function<void()> make;
        // The text the console output must begin with. The zeroed file gets past the checks on
        // file type and size and is refused for its content, so it has a second line from the
        // failed load.
        const char* line;
    };
    const std::vector<Case> cases = {
        {"directory", [&] { std::filesystem::create_directory(engine); },
         "Managed/MirelEngine.dll: not a regular file\n"},
        {"pipe", [&] { ASSERT_EQ(0, mkfifo(engine.c_str(), 0600)); }, "Managed/MirelEngine.dll: not a regular file\n"},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", engine); },
         "Managed/MirelEngine.dll: not a regular file\n"},
        {"4 GiB sparse file",
         [&]
         {
             // The file is stretched rather than written, so it takes hardly any disk space. The
             // cast is needed because 4 << 30 is 4294967296, one more than 32 bits can hold. The
             // limit in the message, 67108864, is 64 MiB.
             WriteFile(engine, "MZ");
             std::filesystem::resize_file(engine, uint64_t(4) << 30);
         },
         "Managed/MirelEngine.dll: too large (4294967296 bytes, at most 67108864)\n"},
        {"zeroed", [&] { WriteFile(engine, std::string(4096, '\0')); },
         "Managed/MirelEngine.dll: not a managed assembly: no DOS header (at byte 0)\n"
         "Failed loading assembly Managed/MirelEngine.dll\n"},
    };
    SetPlayerBaseFolder(folder);
    for (const Case& c : cases)
    {
        // mkfifo and create_symlink fail on a path that is taken, so the old entry goes first.
        // remove_all does not follow links: it removes the link to /dev/zero, not its target, and
        // it accepts a path that does not exist yet.
        std::filesystem::remove_all(engine);
        // The ASSERT in the pipe case returns only from its lambda, so the checks below run even
        // if the pipe could not be made.
        c.make();
        CreateManager({"MirelEngine.dll"});
        ScriptLogCapture log;
        ConsoleCapture console;
        // A failed engine assembly gives a result of its own, unlike a failed script assembly,
        // which gives kReloadAssemblyFailed.
        EXPECT_EQ(MonoManager::kReloadNoEngineAssembly,
                  m_Manager->ReloadAssemblies(m_Manager->GetAvailableAssemblyMask()))
            << c.what;
        EXPECT_EQ(MonoManager::kReloadNoEngineAssembly, m_Manager->GetLastReloadResult()) << c.what;
        const std::string text = console.Text();
        // Position 0 means that the output starts with the expected line, so the reason comes
        // before anything else the load prints.
        EXPECT_EQ(0u, text.find(c.line)) << c.what << ": " << text;
        EXPECT_EQ(1, log.Count("Loading script assembly \"Managed/MirelEngine.dll\" failed!")) << c.what;
    }
    std::filesystem::remove_all(engine);
}

TEST_F(MonoManagerTest, DebugInformationThatIsNotARegularFileIsLeftOut)
{
    const std::string folder = MakeDataFolder({{"MirelEngine.dll", ReadFile(ManagedFolder() + "/MirelEngine.dll")}});
    // The debug file's name is the whole assembly file name, ".dll" included, with ".mdb" added.
    const std::string debug = folder + "/Managed/MirelEngine.dll.mdb";
    SetPlayerBaseFolder(folder);
    // Kind 0 is a directory and kind 1 a pipe. Opening a pipe to read normally blocks until a
    // writer appears, so a loader that did this would hang the test rather than fail it.
    for (int kind = 0; kind < 2; ++kind)
    {
        std::filesystem::remove_all(debug);
        if (kind == 0)
            std::filesystem::create_directory(debug);
        else
            ASSERT_EQ(0, mkfifo(debug.c_str(), 0600)) << "opening it must not wait for a writer";
        CreateManager({"MirelEngine.dll"});
        // Debug information is optional: an unusable file beside the engine assembly leaves the
        // result at kReloadOK.
        EXPECT_EQ(MonoManager::kReloadOK, m_Manager->ReloadAssemblies(m_Manager->GetAvailableAssemblyMask()))
            << (kind == 0 ? "directory" : "pipe");
    }
}

// Run only as a child of the test below: loads the damaged engine assembly
// that the parent put in the folder it names, before any other.
TEST(MonoManagerChild, DISABLED_LoadDamagedAssembly)
{
    // The parent passes the folder in the environment. Started by hand without the variable, the
    // test stops at the assertion before it touches the runtime.
    const char* folder = getenv("MIREL_DAMAGED_DATA_FOLDER");
    ASSERT_NE(nullptr, folder);
    SetPlayerBaseFolder(folder);
    // Made by hand, since this test does without the fixture, whose own manager would load an
    // intact engine assembly into the process first.
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID));
    manager->SetAssemblyNames({"MirelEngine.dll"});
    // The process is expected to end inside this call with exit code 1. If the call returned, the
    // test would pass, the child would exit with 0 and the parent's check of the status would
    // fail.
    manager->ReloadAssemblies(manager->GetAvailableAssemblyMask());
    DestroySingleObject(manager);
}

TEST_F(MonoManagerTest, MetadataTheRuntimeCannotReadEndsStartUpWithAClearErrorAndNoCrashReport)
{
    // Every field signature of the engine assembly made into a local
    // signature: the tables and heaps hold together, but the runtime stops
    // when it lays out the first engine class with fields.
    std::string bytes = ReadFile(ManagedFolder() + "/MirelEngine.dll");
    // "BSJB" is the signature that opens the metadata root; stream offsets are counted from there.
    const size_t metadata = bytes.find("BSJB");
    // A stream header is a 4-byte offset and a 4-byte size followed by the name, so the header
    // starts 8 bytes before the name. The explicit length 6 keeps the closing zero byte in the
    // search text, which a plain literal would lose.
    const size_t blobHeader = bytes.find(std::string("#Blob\0", 6), metadata) - 8;
    ASSERT_NE(std::string::npos, metadata);
    uint32_t blobOffset = 0;
    uint32_t blobSize = 0;
    // Copied byte by byte because the header has no alignment guarantee within the string. The
    // values are stored little-endian and are taken as they are, so the host must be little-endian
    // too.
    std::memcpy(&blobOffset, bytes.data() + blobHeader, 4);
    std::memcpy(&blobSize, bytes.data() + blobHeader + 4, 4);
    int fieldSignatures = 0;
    // Walks the blob heap entry by entry. Each entry is a length prefix of 1, 2 or 4 bytes and
    // then that many bytes of content, so one misread prefix would throw off the rest of the walk.
    for (size_t at = metadata + blobOffset, end = at + blobSize; at < end;)
    {
        // The cast matters: where char is signed, a byte of 0x80 or more would turn negative and
        // spoil the length.
        const uint8_t first = uint8_t(bytes[at]);
        size_t length = first;
        size_t prefix = 1;
        if ((first & 0x80) != 0 && (first & 0x40) == 0)
        {
            // Top bits 10 mark a two-byte prefix with 14 bits of length. The bytes 0x81 0x02 give
            // (1 << 8) | 2 = 258.
            length = ((first & 0x3Fu) << 8) | uint8_t(bytes[at + 1]);
            prefix = 2;
        }
        else if ((first & 0x80) != 0)
        {
            // Top bits 110 mark a four-byte prefix with 29 bits of length, high byte first. The
            // bytes 0xC0 0x00 0x40 0x00 give 0x4000 = 16384.
            length = ((first & 0x1Fu) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
                     uint8_t(bytes[at + 3]);
            prefix = 4;
        }
        // A field signature begins with 0x06 and a local variable signature with 0x07. The length
        // check passes over empty entries, such as the one that opens the heap.
        if (length > 0 && bytes[at + prefix] == 0x06)
        {
            // One byte replaces one byte, so the lengths, the offsets and the size of the file
            // stay as they were.
            bytes[at + prefix] = 0x07;
            ++fieldSignatures;
        }
        at += prefix + length;
    }
    // With nothing changed the child would load an intact assembly, and the test would say nothing
    // about damaged ones.
    ASSERT_GT(fieldSignatures, 0);

    // Kept apart from the data folder: the child's output is read from here, and this is where a
    // crash report is looked for.
    ScratchFolder work;
    const std::string folder = MakeDataFolder({{"MirelEngine.dll", bytes}});
    const int status = RunThisExecutable(work.Path(), "MonoManagerChild.DISABLED_LoadDamagedAssembly",
                                         "MIREL_DAMAGED_DATA_FOLDER='" + folder + "'");
    const std::string output = ReadFile(work.File("output"));
    // An abort or a crash ends the child by a signal, which makes WIFEXITED false. A failed
    // GoogleTest assertion also exits with 1, so the message checked next is needed to tell the
    // two apart.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    EXPECT_NE(std::string::npos,
              output.find("Managed/MirelEngine.dll: damaged assembly, the managed runtime cannot read it: "))
        << output;
    // rfind with position 0 matches only at the start of the name, so this looks for files whose
    // names begin with "mono_crash".
    for (const auto& entry : std::filesystem::directory_iterator(work.Path()))
        EXPECT_NE(0u, entry.path().filename().string().rfind("mono_crash", 0)) << entry.path();
}

TEST_F(MonoManagerTest, ASecondLoadIsReportedAndProceeds)
{
    ScriptLogCapture log;
    // The fixture's manager loaded its assemblies before the test body began, so this call is the
    // second load. It is logged but still carried out, and its result is kReloadOK.
    EXPECT_EQ(MonoManager::kReloadOK, m_Manager->ReloadAssemblies(m_Manager->GetAvailableAssemblyMask()));
    EXPECT_EQ(1, log.Count("Reload Assembly may not be called multiple times in the player"));
    EXPECT_NE(nullptr, m_Manager->GetCommonClasses().engineObject);
}

TEST_F(MonoManagerTest, EngineClassesMapToTheirOwnOrTheirNearestBasesManagedClass)
{
    MonoImage* engine = m_Manager->GetAssemblyImage(0);
    // Looks the expected class up in the image itself, independently of the manager's table. The
    // runtime keeps one MonoClass per class, so comparing pointers is enough.
    auto managed = [engine](const char* name) { return mono_class_from_name(engine, "MirelEngine", name); };
    EXPECT_EQ(managed("Camera"), m_Manager->GetClassForClassID(TestCamera::kClassID)) << "a class of its own";
    EXPECT_EQ(managed("Behaviour"), m_Manager->GetClassForClassID(TestUnmappedBehaviour::kClassID))
        << "an engine class without a managed class maps to its nearest base's";
    EXPECT_EQ(managed("Object"), m_Manager->GetClassForClassID(MonoManager::kClassID))
        << "the script manager has no managed class: at worst MirelEngine.Object";
    EXPECT_EQ(managed("Object"), m_Manager->GetClassForClassID(TestNamedThing::kClassID));
    EXPECT_EQ(managed("MonoBehaviour"), m_Manager->GetClassForClassID(TestScriptComponent::kClassID));
    EXPECT_NE(nullptr, m_Manager->GetVTableForClassID(TestCamera::kClassID));
    // One ID far beyond the table and one below zero: the lookup checks both ends and answers null
    // instead of reading outside the table.
    EXPECT_EQ(nullptr, m_Manager->GetClassForClassID(100000)) << "an unregistered class ID has no class";
    EXPECT_EQ(nullptr, m_Manager->GetClassForClassID(-1));
}

TEST_F(MonoManagerTest, TheEngineManagedClassTableIsFilled)
{
    const EngineManagedClassTable& table = m_Manager->GetCommonClasses();
    MonoImage* engine = m_Manager->GetAssemblyImage(0);
    int count = 0;
    const EngineManagedSlot* slots = GetEngineManagedSlots(count);
    // The number is fixed on purpose: adding or removing a slot must be matched here. It is an
    // ASSERT because the loop below relies on the count.
    ASSERT_EQ(86, count) << "every slot is looked up";
    // The slot values are read out of a copy, which leaves the manager's own table untouched.
    EngineManagedClassTable copy = table;
    for (int i = 0; i < count; ++i)
    {
        const EngineManagedSlot& slot = slots[i];
        void* value = EngineManagedSlotValue(copy, slot);
        void* expected = nullptr;
        // Works out what each kind of slot should hold straight from the runtime, so a slot wired
        // to the wrong name shows up as a different pointer.
        switch (slot.kind)
        {
        case kSlotMonoBehaviourClass:
            expected = mono_class_from_name(engine, "MirelEngine", "MonoBehaviour");
            break;
        case kSlotEngineClass:
            expected = mono_class_from_name(engine, "MirelEngine", slot.className);
            break;
        case kSlotCoreClass:
            expected = mono_class_from_name(mono_get_corlib(), slot.namespaceName, slot.className);
            break;
        case kSlotEngineMethod:
        {
            MonoClass* klass = mono_class_from_name(engine, "MirelEngine", slot.className);
            // A parameter count of -1 accepts any overload. A missing class gives null here rather
            // than a lookup on a null class.
            expected = klass ? mono_class_get_method_from_name(klass, slot.methodName, -1) : nullptr;
            break;
        }
        // The expected value stays null, so the comparison below also proves that nothing was
        // written to such a slot.
        case kSlotNeverFilled:
            break;
        }
        const std::string what = std::string(slot.className ? slot.className : "(unused)") +
                                 (slot.methodName ? std::string(".") + slot.methodName : std::string());
        EXPECT_EQ(expected, value) << "slot " << i << " " << what;
        // An optional class that the assembly lacks gives null on both sides and passes the
        // comparison above. A required one could pass in the same way, so it must also be
        // non-null.
        if (!slot.optional && slot.kind != kSlotNeverFilled)
        {
            EXPECT_NE(nullptr, value) << "required slot " << i << " " << what << " is filled";
        }
    }
    EXPECT_EQ(table.event, table.guiEvent) << "the two Event slots hold the same class";
    EXPECT_EQ(nullptr, table.unused);
    EXPECT_EQ(mono_get_int32_class(), table.int32);
}

TEST_F(MonoManagerTest, RequiredEngineClassesHaveTheMembersTheEngineUses)
{
    // A required class counts as present only with the members that the
    // engine, or the internal calls of its feature, use by name; a class that
    // only fills its slot does not. Classes whose features come later are
    // pending here until they are built.
    struct Required
    {
        const char* className;
        std::vector<const char*> methods; // "name/count": with that many parameters
        std::vector<const char*> fields;
        // Turns the check round: a pending class must still lack something, so the test fails as
        // soon as it is complete and the flag has to be cleared.
        bool pending;
    };
    const Required classes[] = {
        {"Object", {}, {"m_InstanceID", "m_CachedPtr"}, false},
        {"AnimationCurve", {"Init", "Cleanup"}, {"m_Ptr"}, false},
        {"Coroutine", {"ReleaseCoroutine"}, {"m_Ptr"}, false},
        {"AsyncOperation", {"InternalDestroy"}, {"m_Ptr"}, false},
        {"GUIStyle", {"Apply", "Init", "Cleanup"}, {"m_Ptr"}, false},
        {"IDList", {".ctor/1", "Internal_SkipToControlID", "CalculateNextFromHintList", "ResetIdx"}, {"m_Ptr"}, false},
        {"iPhoneKeyboard",
         {"iPhoneKeyboard_InternalConstructorHelper", "get_text", "get_done", "Destroy"},
         {"m_Keyboard"},
         false},
        {"Event", {"get_type", "Use"}, {"current"}, false},
    };
    MonoImage* engine = m_Manager->GetAssemblyImage(0);
    for (const Required& required : classes)
    {
        MonoClass* klass = mono_class_from_name(engine, "MirelEngine", required.className);
        // Gathers whatever is missing before judging, so a single failure names the lot. Without
        // the class itself, its methods and fields are listed as well.
        std::vector<std::string> missing;
        if (!klass)
            missing.push_back("the class");
        for (const char* method : required.methods)
        {
            const std::string text = method;
            const size_t slash = text.find('/');
            const std::string name = text.substr(0, slash);
            // ".ctor/1" splits into the name ".ctor" and the count 1. "Init" has no slash, so
            // substr keeps the whole text and the count is -1, any number of parameters.
            const int count = slash == std::string::npos ? -1 : std::stoi(text.substr(slash + 1));
            if (!klass || !mono_class_get_method_from_name(klass, name.c_str(), count))
                missing.push_back(text);
        }
        for (const char* field : required.fields)
            if (!klass || !mono_class_get_field_from_name(klass, field))
                missing.push_back(field);
        if (required.pending)
        {
            EXPECT_FALSE(missing.empty())
                << required.className << " has every member: its feature is built, take it off the pending list";
        }
        else
        {
            EXPECT_TRUE(missing.empty()) << required.className << " lacks " << ::testing::PrintToString(missing);
        }
    }
}

TEST_F(MonoManagerTest, MissingRequiredEngineClassesAreReportedOnceAndOptionalOnesNotAtAll)
{
    // The assembly's position makes it the engine assembly, not its name: PartialEngine.dll stands
    // first and is searched for the engine classes.
    CreateManager({"PartialEngine.dll"});
    ScriptLogCapture log;
    // Missing classes are only logged; the assembly itself loaded, so the result is still
    // kReloadOK.
    EXPECT_EQ(MonoManager::kReloadOK, m_Manager->ReloadAssemblies(m_Manager->GetAvailableAssemblyMask()));
    EXPECT_EQ(1, log.Count("Mono Class Vector3 couldn't be found! This might lead to random crashes later on!"));
    EXPECT_EQ(1, log.Count("Mono Class Event couldn't be found! This might lead to random crashes later on!"))
        << "Event has two slots but is reported once";
    EXPECT_EQ(1, log.Count("Mono Class StackTraceUtility and method ExtractStackTrace couldn't be found! This might "
                           "lead to random crashes later on!"));
    EXPECT_FALSE(log.Contains("Mono Class WWW")) << "an optional class is skipped silently";
    EXPECT_FALSE(log.Contains("BeginGUI")) << "a silent method lookup logs nothing";
    // The space after "Component" keeps the search from matching a longer class name that starts
    // the same way.
    EXPECT_FALSE(log.Contains("Mono Class Component ")) << "present classes are not reported";
    EXPECT_NE(nullptr, m_Manager->GetCommonClasses().raycastHit) << "an optional class that exists is filled";
    EXPECT_NE(nullptr, m_Manager->GetCommonClasses().component);
}

TEST_F(MonoManagerTest, MethodsAndScriptClassesAreFoundByName)
{
    ScriptLogCapture log;
    EXPECT_NE(nullptr, m_Manager->GetEngineMethod("StackTraceUtility", "PostprocessStacktrace"));
    // The silent lookup must come before the reporting one below, because the empty log is checked
    // in between and entries add up in the same capture.
    EXPECT_EQ(nullptr, m_Manager->FindEngineMethod("StackTraceUtility", "NoSuchMethod"));
    EXPECT_TRUE(log.Entries().empty()) << "the silent lookup logs nothing";
    EXPECT_EQ(nullptr, m_Manager->GetEngineMethod("StackTraceUtility", "NoSuchMethod"));
    EXPECT_EQ(1, log.Count("Mono Class StackTraceUtility and method NoSuchMethod couldn't be found! This might lead to "
                           "random crashes later on!"));
    EXPECT_NE(nullptr, FindMethodInEngineNamespaces("Debug", "Log"));
    EXPECT_EQ(nullptr, FindMethodInEngineNamespaces("NoClass", "Log"));

    EXPECT_NE(nullptr, m_Manager->GetScriptClass("Invocation", "Fixtures", "MirelTestScripts.dll"))
        << "by the assembly's index";
    EXPECT_NE(nullptr,
              m_Manager->GetScriptClass("Invocation", "Fixtures",
                                        "MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"))
        << "by the display name of a loaded assembly";
    EXPECT_EQ(nullptr, m_Manager->GetScriptClass("Invocation", "Fixtures", "Unknown.dll"));
    EXPECT_EQ(nullptr, m_Manager->GetScriptClass("Missing", "Fixtures", "MirelTestScripts.dll"));
    EXPECT_EQ(nullptr, m_Manager->GetScriptClass("Invocation", "Fixtures", "MirelEditor.dll"))
        << "an assembly that is not loaded";
    // The result is the image that holds the class, not the class, hence the comparison with image
    // 0.
    EXPECT_EQ(m_Manager->GetAssemblyImage(0), m_Manager->FindClassInAssemblies("MirelEngine", "Object"));
}

TEST_F(MonoManagerTest, StaticCallsByNameLogWhatGoesWrong)
{
    ScriptLogCapture log;
    void* noArguments[1] = {nullptr};
    // The class is looked up first, so the message blames the class although the method does not
    // exist either.
    EXPECT_EQ(nullptr, CallStaticMethodByName("NoClass", "NoMethod", noArguments));
    EXPECT_EQ(1, log.Count("Couldn't call method NoMethod because the class NoClass couldn't be found."));

    void* arguments[1] = {CreateManagedString("x")};
    // The null argument list makes the managed call throw. The caller gets null back, the same
    // value as for a method that was not found.
    MonoObject* result = CallStaticMethodByName("StackTraceUtility", "PostprocessStacktrace", nullptr);
    EXPECT_EQ(nullptr, result) << "an exception (here: missing arguments) gives a null result";

    MonoMethod* twice = ScriptMethod("Fixtures", "Invocation", "StaticWithString", 1);
    result = CallStaticMethod(twice, arguments);
    // The fixture method returns its argument with "!" added, which shows that the string went in
    // and the result came back.
    EXPECT_EQ("x!", ToStd(result));
}

// One row of the table below: what to call, with which argument, and what must be seen afterwards.
// An empty lastCall means that the method must not have run; a null "logged" means that nothing
// may be logged.
struct OptionalArgumentCase
{
    const char* method;
    int argumentKind; // 0 none, 1 int 5, 2 string "s", 3 Vector3, 4 engine wrapper
    const char* lastCall;
    const char* logged;
};

TEST_F(MonoManagerTest, InvokeWithOptionalArgumentPassesFittingArgumentsAndDispatchesTheRest)
{
    MonoClass* klass = ScriptClass("Fixtures", "Invocation");
    MonoObject* instance = CreateManagedObject(klass);
    // The fixture's methods note their name and argument in this static field, which is read
    // through the class's vtable and not through the instance.
    MonoClassField* lastCallField = mono_class_get_field_from_name(klass, "lastCall");
    MonoVTable* vtable = mono_class_vtable(GetManagedDomain(), klass);

    int five = 5;
    MonoObject* boxedInt = mono_value_box(GetManagedDomain(), mono_get_int32_class(), &five);
    float vector[3] = {2, 0, 0};
    MonoObject* boxedVector = mono_value_box(GetManagedDomain(), m_Manager->GetCommonClasses().vector3, vector);
    MonoObject* engineObject = CreateManagedObject(m_Manager->GetCommonClasses().component);

    // The rows cover a surplus argument that is dropped, arguments that fit, an int that needs
    // converting for a float parameter, and calls with too few arguments, which are logged and not
    // made.
    const OptionalArgumentCase cases[] = {
        {"NoArgument", 0, "NoArgument", nullptr},
        {"NoArgument", 1, "NoArgument", nullptr},
        {"TakesInt", 1, "TakesInt 5", nullptr},
        {"TakesFloat", 1, "TakesFloat 5", nullptr}, // converted by the managed dispatcher
        {"TakesString", 2, "TakesString s", nullptr},
        {"TakesObject", 1, "TakesObject 5", nullptr},
        {"TakesVector", 3, "TakesVector 2", nullptr},
        {"TakesEngineObject", 4, "TakesEngineObject", nullptr},
        {"TakesInt", 0, "",
         "Failed to call function TakesInt of class Invocation\nCalling function TakesInt with no parameters but the "
         "function requires 1."},
        {"TakesTwo", 1, "",
         "Failed to call function TakesTwo of class Invocation\nCalling function TakesTwo with 1 parameter but the "
         "function requires 2."},
    };
    for (const OptionalArgumentCase& c : cases)
    {
        // Cleared before each call; otherwise a method that never ran could be hidden behind the
        // text left by the row before.
        mono_field_static_set_value(vtable, lastCallField, CreateManagedString(""));
        MonoObject* argument = c.argumentKind == 1   ? boxedInt
                               : c.argumentKind == 2 ? reinterpret_cast<MonoObject*>(CreateManagedString("s"))
                               : c.argumentKind == 3 ? boxedVector
                               : c.argumentKind == 4 ? engineObject
                                                     : nullptr;
        ScriptLogCapture log;
        CallInstanceMethodByName(instance, c.method, argument, nullptr);
        MonoString* lastCall = nullptr;
        mono_field_static_get_value(vtable, lastCallField, &lastCall);
        EXPECT_EQ(c.lastCall, ConvertManagedString(lastCall)) << c.method << " with argument kind " << c.argumentKind;
        // The message reads the first log entry, which is possible because GoogleTest evaluates
        // the streamed text only when the check fails, and then the log is not empty.
        if (c.logged)
            EXPECT_EQ(1, log.Count(c.logged)) << c.method;
        else
            EXPECT_TRUE(log.Entries().empty()) << c.method << ": " << log.Entries().front().message;
    }

    ScriptLogCapture log;
    EXPECT_EQ(nullptr, CallInstanceMethodByName(instance, "Throws", nullptr, nullptr));
    // An ASSERT, because the next lines read entry 0.
    ASSERT_EQ(1u, log.Entries().size()) << "the exception is logged";
    EXPECT_EQ("InvalidOperationException: from Throws", log.Entries()[0].message);
    EXPECT_EQ(kLogTypeException, log.Entries()[0].logType);

    EXPECT_EQ(nullptr, CallInstanceMethodByName(nullptr, "Throws", nullptr, nullptr));
    EXPECT_EQ(1, log.Count("Failed to call function Throws because the instance was null"));
    // From here each call leaves out one more thing: first the method, then the class. Each gives
    // null and a message of its own instead of reaching the runtime.
    EXPECT_EQ(nullptr, InvokeMethodWithOptionalArgument(klass, instance, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, log.Count("Failed to call function because it was null"));
    MonoMethod* staticMethod = ScriptMethod("Fixtures", "Invocation", "StaticWithString", 1);
    EXPECT_EQ(nullptr, InvokeMethodWithOptionalArgument(nullptr, nullptr, staticMethod, boxedInt, nullptr));
    EXPECT_EQ(1, log.Count("Failed to call function StaticWithString because the class was null"));
    MonoMethod* staticFloat = ScriptMethod("Fixtures", "Invocation", "StaticWithFloat", 1);
    // A static method needs no instance, but the class must be given, since the conversion goes
    // through the managed dispatcher.
    MonoObject* viaDispatcher = InvokeMethodWithOptionalArgument(klass, nullptr, staticFloat, boxedInt, nullptr);
    EXPECT_EQ("float 5", ToStd(viaDispatcher)) << "an int for a float parameter is converted by InvokeStatic";
    EXPECT_EQ(nullptr, InvokeMethodWithOptionalArgument(klass, nullptr, staticMethod, boxedInt, nullptr))
        << "an argument reflection cannot convert either: the error is logged";
    EXPECT_TRUE(log.Contains("MissingMethodException"));
}

TEST_F(MonoManagerTest, PointerConstructorObjectsAreHeldByANormalHandle)
{
    // Only the address of this variable matters; its value is never read.
    int record = 0;
    uint32_t handle = CreateObjectWithPointerConstructor(&record, m_Manager->GetCommonClasses().idList);
    // Zero is the value for "no handle", which the call with a null class at the end returns.
    ASSERT_NE(0u, handle);
    MonoObject* list = mono_gchandle_get_target(handle);
    ASSERT_NE(nullptr, list);
    void* stored = nullptr;
    // Reads the pointer held in the managed field into "stored", to compare it with the address
    // passed to the constructor.
    mono_field_get_value(list, mono_class_get_field_from_name(m_Manager->GetCommonClasses().idList, "m_Ptr"), &stored);
    EXPECT_EQ(static_cast<void*>(&record), stored) << "the constructor received the native address";
    // The handle belongs to the caller and keeps the object alive until it is freed here.
    mono_gchandle_free(handle);
    EXPECT_EQ(0u, CreateObjectWithPointerConstructor(&record, nullptr));
}

TEST_F(MonoManagerTest, TheInGameWindowsIDListIsMadeAfterTheLoad)
{
    // Both variables are static because the hooks below are lambdas without captures, which can
    // name them only if they have static storage.
    static int sRecord = 0;
    static uint32_t sHandle = 0;
    MonoManagerHooks hooks;
    hooks.inGameWindowsIDListRecord = []() -> void* { return &sRecord; };
    hooks.inGameWindowsIDListHandle = []() { return &sHandle; };
    // Must be set before the load, since the list is created during ReloadAssemblies.
    SetMonoManagerHooks(hooks);
    CreateManager(StandardAssemblyNames());
    m_Manager->ReloadAssemblies(m_Manager->GetAvailableAssemblyMask());
    // Put back to empty hooks before the checks, so that a failing ASSERT cannot leave later loads
    // writing to this test's record.
    SetMonoManagerHooks(MonoManagerHooks());
    ASSERT_NE(0u, sHandle) << "the list's handle is stored in its record";
    MonoObject* list = mono_gchandle_get_target(sHandle);
    EXPECT_EQ(m_Manager->GetCommonClasses().idList, mono_object_get_class(list));
    mono_gchandle_free(sHandle);
}

TEST(ManagedRuntimeTest, TheRuntimeStartsOncePerProcess)
{
    ConsoleCapture console;
    // The result 0 means failure here. The search path is printed all the same, so the folder need
    // not exist for the output check, and the runtime that was already there keeps running.
    EXPECT_EQ(0, InitializeManagedRuntime({"/nowhere/Managed"}, "/nowhere/Managed"))
        << "a second root domain cannot be created";
    EXPECT_EQ("Mono path[0] = '/nowhere/Managed'\n", console.Text());
    EXPECT_TRUE(IsManagedRuntimeRunning());
}

TEST(ManagedRuntimeTest, PlatformAssembliesAreThoseInTheSearchFolders)
{
    ConsoleCapture console;
    // The folder part must be exactly one of the search folders: a file in a subfolder of one does
    // not count, and neither does a bare file name.
    EXPECT_TRUE(IsPlatformAssemblyCallback((ManagedFolder() + "/MirelEngine.dll").c_str()));
    EXPECT_FALSE(IsPlatformAssemblyCallback((ManagedFolder() + "/sub/MirelEngine.dll").c_str()));
    EXPECT_FALSE(IsPlatformAssemblyCallback("MirelEngine.dll")) << "no folder at all";
    const std::string text = console.Text();
    EXPECT_NE(std::string::npos,
              text.find("Platform assembly: " + ManagedFolder() + "/MirelEngine.dll (this message is harmless)\n"));
    EXPECT_NE(std::string::npos, text.find("Non platform assembly: MirelEngine.dll (this message is harmless)\n"));
    ConfigureRuntimeSecurity();
    EXPECT_FALSE(GetSocketSecurityEnabled());
}

} // namespace

} // namespace MirelTest

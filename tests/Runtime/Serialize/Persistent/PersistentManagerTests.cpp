/*
 * Checks the path-name persistent manager end to end, using small asset files written by the
 * support fixture and read back through the manager. A test turns a path name and local ID into an
 * instance ID, dereferences it so that the object loads, and compares the object, the awake log or
 * the manager's open files with what is expected. Each test starts with a new manager and an
 * emptied awake log, so exact IDs and whole logs can be compared. Tests that convert references
 * directly lock the manager and push the file whose tables apply.
 */
#include "PersistentTestSupport.h"

#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/support/ConsoleCapture.h"

#include <cstring>

namespace MirelTest
{
namespace
{

// The exact IDs depend on the order of the calls: object 1 of a.assets takes 2, the reference read
// from it takes 4, and object 3 of b.assets takes 6. A lookup added in between would move the
// later numbers.
TEST_F(PersistentTest, ReferenceIntoAnotherFileLoadsThatObjectOnDemand)
{
    FixtureFile a;
    RefAsset& source = a.Add<RefAsset>(1);
    source.SetName("a1");
    // FileRef packs the pair into one integer, here 1 * 100000 + 2 = 100002, which is split again
    // when the file is written. File ID 1 is the first external added below.
    source.m_Ref = PPtr<Object>(FileRef(1, 2));
    // Only one external is listed, so file ID 7 names nothing. The null result uses up no instance
    // ID, as the 6 further down shows.
    source.m_Other = PPtr<Object>(FileRef(7, 3));
    a.AddExternal("b.assets");
    ASSERT_TRUE(a.Write(PathInFolder("a.assets")));
    WriteAssets("b.assets", {{2, 42}});

    const int idA = m_Manager->GetInstanceIDForFileAndLocalID("a.assets", 1);
    EXPECT_EQ(idA, 2) << "the first file object gets instance ID 2";

    RefAsset* loadedA = PPtr<RefAsset>(idA);
    ASSERT_NE(loadedA, nullptr) << "dereferencing a file object's ID loads it";
    EXPECT_TRUE(loadedA->IsPersistent());
    EXPECT_EQ(Object::LookupInstanceID(idA), loadedA) << "a main-thread load registers the object";
    EXPECT_EQ(loadedA->m_Ref.GetInstanceID(), 4) << "the reference into b.assets gets the next ID";
    EXPECT_EQ(loadedA->m_Other.GetInstanceID(), 0) << "a file ID the file does not list reads as a null reference";
    EXPECT_FALSE(m_Manager->IsFileOpen("b.assets")) << "b.assets opens only when one of its objects is needed";
    EXPECT_EQ(Object::LookupInstanceID(4), nullptr);

    RefAsset* loadedB = ObjectCast<RefAsset>(loadedA->m_Ref);
    ASSERT_NE(loadedB, nullptr) << "following the reference loads b.assets' object";
    EXPECT_EQ(loadedB->m_Value, 42);
    EXPECT_EQ(m_Manager->PathNameOfInstanceID(4), "b.assets");
    EXPECT_EQ(AwakeLog::Entries(), (std::vector<std::string>{"a1:Awake(1)", "b.assets#2:Awake(1)"}))
        << "objects read on the main thread are awoken with mode 1";

    EXPECT_EQ(m_Manager->GetInstanceIDForFileAndLocalID("b.assets", 3), 6) << "file-object IDs run 2, 4, 6, ...";
    // The skip affects only pairs not seen before: object 4 of b.assets is new and gets 10002,
    // while object 1 of a.assets keeps its 2.
    m_Manager->SkipLowInstanceIDs();
    EXPECT_EQ(m_Manager->GetInstanceIDForFileAndLocalID("b.assets", 4), 10002)
        << "after the skip, file-object IDs continue above 10000";
    EXPECT_EQ(m_Manager->GetInstanceIDForFileAndLocalID("a.assets", 1), 2) << "a known pair keeps its ID";
    EXPECT_LE(Object::PeekNextRuntimeInstanceID(), -10002) << "the skip moves the runtime IDs too";
}

// Lookups ignore case, so every spelling leads to one index and one set of instance IDs. The first
// spelling must be kept because the file is opened under it, which matters where the file system
// tells case apart.
TEST_F(PersistentTest, PathNamesDifferingOnlyInCaseShareOneFileIndex)
{
    WriteAssets("Level.assets", {{1, 5}});
    const int first = m_Manager->InsertPathName("Level.assets", true);
    const int second = m_Manager->InsertPathName("LEVEL.ASSETS", true);
    EXPECT_EQ(first, second);
    EXPECT_EQ(m_Manager->IndexToPathName(second), "Level.assets") << "an index keeps its first spelling";
    EXPECT_EQ(m_Manager->InsertPathName("level.assets", false), first);
    EXPECT_EQ(m_Manager->InsertPathName("other.assets", false), -1) << "without create an unknown name has no index";
    EXPECT_EQ(m_Manager->GetInstanceIDForFileAndLocalID("level.ASSETS", 1),
              m_Manager->GetInstanceIDForFileAndLocalID("Level.assets", 1));

    RefAsset* loaded = PPtr<RefAsset>(m_Manager->GetInstanceIDForFileAndLocalID("LEVEL.assets", 1));
    ASSERT_NE(loaded, nullptr) << "the file opens under the spelling its index was entered with";
    EXPECT_EQ(loaded->m_Value, 5);
    EXPECT_TRUE(m_Manager->IsFileOpen("level.assets"));
}

// Two records are involved: the link from instance ID to file entry, and the entry itself. Each
// mode drops the link, so asking for the pair again gives a new ID. Modes 1 and 2 also mark the
// entry destroyed, which shows in the new ID not being loadable.
TEST_F(PersistentTest, MakeObjectUnpersistentForgetsTheObjectAndModesOneAndTwoDestroyItsEntry)
{
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // Each mode needs its own file, since an entry destroyed in one pass would stay destroyed
        // in the next.
        const std::string name = "mode" + std::to_string(mode) + ".assets";
        WriteAssets(name, {{1, mode}});
        const int id = m_Manager->GetInstanceIDForFileAndLocalID(name, 1);
        Object* object = PPtrToObject(id);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->IsPersistent());

        m_Manager->MakeObjectUnpersistent(id, mode);
        EXPECT_FALSE(object->IsPersistent());
        EXPECT_EQ(m_Manager->PathNameOfInstanceID(id), "") << "the remapper no longer knows the ID";
        EXPECT_FALSE(m_Manager->CanLoadObject(id));

        const int again = m_Manager->GetInstanceIDForFileAndLocalID(name, 1);
        EXPECT_NE(again, id) << "the file entry gets a fresh ID";
        EXPECT_EQ(m_Manager->CanLoadObject(again), mode == 0)
            << "mode 0 keeps the entry loadable; modes 1 and 2 mark it destroyed";
        EXPECT_EQ(PPtrToObject(again) != nullptr, mode == 0);
    }

    // An object in memory that is not persistent is left alone.
    WriteAssets("runtime.assets", {{1, 1}});
    const int runtimeID = m_Manager->GetInstanceIDForFileAndLocalID("runtime.assets", 1);
    Object* notPersistent = PPtrToObject(runtimeID);
    ASSERT_NE(notPersistent, nullptr);
    // The flag is cleared without telling the manager, so the ID is still linked to its file
    // entry. Because the object is no longer persistent, even mode 1 must leave that link in
    // place.
    Object::SetIsPersistent(notPersistent, false);
    m_Manager->MakeObjectUnpersistent(runtimeID, 1);
    EXPECT_EQ(m_Manager->PathNameOfInstanceID(runtimeID), "runtime.assets");
    EXPECT_TRUE(m_Manager->CanLoadObject(runtimeID));

    // Destroying a loaded object forgets it the way mode 1 does.
    WriteAssets("destroyed.assets", {{3, 1}});
    Object* object = PPtrToObject(m_Manager->GetInstanceIDForFileAndLocalID("destroyed.assets", 3));
    ASSERT_NE(object, nullptr);
    DestroySingleObject(object);
    EXPECT_FALSE(m_Manager->CanLoadObject(m_Manager->GetInstanceIDForFileAndLocalID("destroyed.assets", 3)));
}

// An instance ID can be handed out for a file or object that does not exist, because the lookup
// records only the pair. The failure shows at load time as a null object, and a missing or damaged
// file is not left open.
TEST_F(PersistentTest, MissingOrDamagedFilesGiveEmptyObjects)
{
    const int missing = m_Manager->GetInstanceIDForFileAndLocalID("missing.assets", 1);
    EXPECT_EQ(PPtrToObject(missing), nullptr);
    EXPECT_FALSE(m_Manager->CanLoadObject(missing));
    EXPECT_FALSE(Object::IsInstanceIDAvailable(missing));
    EXPECT_EQ(m_Manager->ClassIDOfFileObject("missing.assets", 1), -1);
    EXPECT_FALSE(m_Manager->IsFileOpen("missing.assets"));

    const char garbage[] = "this is not a serialized file at all";
    ASSERT_TRUE(WriteBytesToFile(garbage, sizeof(garbage), PathInFolder("broken.assets")));
    const int broken = m_Manager->GetInstanceIDForFileAndLocalID("broken.assets", 1);
    EXPECT_EQ(PPtrToObject(broken), nullptr);
    EXPECT_FALSE(m_Manager->IsFileOpen("broken.assets")) << "a file that fails its checks leaves its slot empty";

    WriteAssets("good.assets", {{1, 7}});
    EXPECT_EQ(m_Manager->ClassIDOfFileObject("good.assets", 1), RefAsset::kClassID);
    EXPECT_EQ(m_Manager->ClassIDOfFileObject("good.assets", 2), -1) << "no such object";
    EXPECT_EQ(PPtrToObject(m_Manager->GetInstanceIDForFileAndLocalID("good.assets", 2)), nullptr);

    m_Manager->Lock();
    // File IDs are resolved against the active file, so one has to be pushed first. good.assets
    // was written without externals, which is why file ID 5 is unlisted. The pop and the unlock
    // undo these steps in reverse order.
    m_Manager->PushActiveFile(m_Manager->InsertPathName("good.assets", false));
    EXPECT_EQ(m_Manager->ResolveFileAndPathID(0, 0), 0) << "path ID 0 is a null reference";
    EXPECT_EQ(m_Manager->ResolveFileAndPathID(1, 0), 0) << "path ID 0 is a null reference whatever the file ID";
    EXPECT_EQ(m_Manager->ResolveFileAndPathID(5, 1), 0) << "a file ID the file does not list";
    m_Manager->PopActiveFile();
    m_Manager->Unlock();
}

// A reload reads the file's data over the existing object, so pointers to it stay valid, and
// awakes it again. It needs an object that came from a file and a file that can still be read;
// either one missing gives false and a message of its own.
TEST_F(PersistentTest, ReloadFromDiskRestoresTheObjectOrReportsWhyNot)
{
    RefAsset* runtime = static_cast<RefAsset*>(Object::Produce(RefAsset::kClassID));
    EXPECT_FALSE(m_Manager->ReloadFromDisk(runtime));
    EXPECT_EQ(m_Log.Count("Trying to reload asset from disk that is not stored on disk"), 1);

    WriteAssets("reload.assets", {{1, 42}});
    RefAsset* loaded = PPtr<RefAsset>(m_Manager->GetInstanceIDForFileAndLocalID("reload.assets", 1));
    ASSERT_NE(loaded, nullptr);
    loaded->m_Value = 99;
    // Drops the entry of the first load, so the one compared below can only come from the reload.
    AwakeLog::Clear();
    EXPECT_TRUE(m_Manager->ReloadFromDisk(loaded));
    EXPECT_EQ(loaded->m_Value, 42) << "the data is read again into the same object";
    EXPECT_EQ(AwakeLog::Entries(), (std::vector<std::string>{"reload.assets#1:Awake(1)"}));

    ASSERT_TRUE(DeleteFileOrDirectory(PathInFolder("reload.assets")));
    // Closes the file opened by the earlier reads, so the next reload has to open the path again
    // and finds it gone.
    m_Manager->UnloadUnusedStreams();
    EXPECT_FALSE(m_Manager->ReloadFromDisk(loaded));
    EXPECT_EQ(m_Log.Count("Trying to reload asset but can't find object on disk"), 1);
}

TEST_F(PersistentTest, PathMappingKeepsTheFirstRealPathUntilCleared)
{
    const std::string name = "library/mirel default resources";
    m_Manager->SetPathMapping(name, PathInFolder("resources.bin"));
    m_Manager->SetPathMapping("Library/Mirel Default Resources", PathInFolder("elsewhere.bin"));
    EXPECT_EQ(m_Manager->RealPathOf("LIBRARY/mirel default resources"), PathInFolder("resources.bin"))
        << "a second mapping of the same name (in any case) is ignored";

    // The built-in resources file gives its objects every object flag.
    WriteAssets("resources.bin", {{1, 3}});
    // The ID is asked for under the path name while the data lies in resources.bin; the mapping
    // joins the two when the file is opened.
    Object* builtin = PPtrToObject(m_Manager->GetInstanceIDForFileAndLocalID("Library/Mirel Default Resources", 1));
    ASSERT_NE(builtin, nullptr) << "the path name is read from its real path";
    EXPECT_EQ(builtin->GetObjectFlags(), 15);

    // An empty real path removes the mapping, and only then can the name be mapped to another
    // file.
    m_Manager->SetPathMapping(name, "");
    EXPECT_EQ(m_Manager->RealPathOf(name), PathInFolder(name)) << "unmapped names resolve against the data folder";
    m_Manager->SetPathMapping(name, PathInFolder("elsewhere.bin"));
    EXPECT_EQ(m_Manager->RealPathOf(name), PathInFolder("elsewhere.bin"));
}

// Object n of refs.assets refers through file ID n, so each path is judged alone. Objects 1 to 5
// use the refused paths, object 6 an ordinary name and object 7 the built-in resources name.
TEST_F(PersistentTest, ExternalReferencesOutsideTheDataFolderAreRefused)
{
    // The data folder is a subfolder; the file the references aim at lies
    // beside it, where only a path leaving the folder can reach it.
    const std::string data = PathInFolder("data");
    ASSERT_TRUE(CreateDirectoryRecursive(data));
    // From here on the subfolder is the data folder. Files are written with full paths because
    // WriteAssets would put them in the scratch folder above it.
    SetCurrentDirectory(data);
    {
        FixtureFile outside;
        outside.Add<RefAsset>(1).m_Value = 66;
        ASSERT_TRUE(outside.Write(PathInFolder("outside.assets")));
        FixtureFile inside;
        inside.Add<RefAsset>(1).m_Value = 7;
        ASSERT_TRUE(inside.Write(data + "/inside.assets"));
    }
    // In the third path sub/.. cancels out and ../outside.assets remains, so a check of the first
    // path part alone would miss it.
    const std::vector<std::string> refused = {"../outside.assets", PathInFolder("outside.assets"),
                                              "sub/../../outside.assets", "..", "/"};
    FixtureFile file;
    // The path at index i has file ID i + 1, since externals count from 1 and file ID 0 means the
    // file itself. The externals below must therefore be added in this same order.
    for (size_t i = 0; i < refused.size(); ++i)
        file.Add<RefAsset>(int(i) + 1).m_Ref = PPtr<Object>(FileRef(int(i) + 1, 1));
    RefAsset& good = file.Add<RefAsset>(int(refused.size()) + 1);
    good.m_Ref = PPtr<Object>(FileRef(int(refused.size()) + 1, 1));
    RefAsset& builtin = file.Add<RefAsset>(int(refused.size()) + 2);
    builtin.m_Ref = PPtr<Object>(FileRef(int(refused.size()) + 2, 1));
    for (const std::string& path : refused)
        file.AddExternal(path);
    file.AddExternal("inside.assets");
    file.AddExternal("library/mirel default resources");
    ASSERT_TRUE(file.Write(data + "/refs.assets"));
    m_Manager->SetPathMapping("library/mirel default resources", data + "/inside.assets");

    for (size_t i = 0; i < refused.size(); ++i)
    {
        RefAsset* loaded = PPtr<RefAsset>(m_Manager->GetInstanceIDForFileAndLocalID("refs.assets", int(i) + 1));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->m_Ref.GetInstanceID(), 0) << refused[i] << " must read as a null reference";
        EXPECT_EQ(m_Log.Count("The serialized file 'refs.assets' refers to the file '" + refused[i] +
                              "' outside the data folder; its references through it are ignored"),
                  1)
            << refused[i];
    }
    EXPECT_FALSE(m_Manager->IsFileOpen("../outside.assets"));
    EXPECT_EQ(m_Manager->InsertPathName(PathInFolder("outside.assets"), false), -1)
        << "a refused path name is never entered";

    // The literals 6 and 7 here and below follow from the five refused paths; a path added to that
    // list moves both.
    RefAsset* viaInside = PPtr<RefAsset>(m_Manager->GetInstanceIDForFileAndLocalID("refs.assets", 6));
    ASSERT_NE(viaInside, nullptr);
    RefAsset* target = ObjectCast<RefAsset>(viaInside->m_Ref);
    ASSERT_NE(target, nullptr) << "a name inside the data folder resolves";
    EXPECT_EQ(target->m_Value, 7);
    RefAsset* viaBuiltin = PPtr<RefAsset>(m_Manager->GetInstanceIDForFileAndLocalID("refs.assets", 7));
    ASSERT_NE(viaBuiltin, nullptr);
    EXPECT_NE(viaBuiltin->m_Ref.GetInstanceID(), 0) << "the built-in resources name is the engine's own";
}

// Covers both directions: reading turns a file ID and path ID into an instance ID, and writing
// turns it back. They are not mirror images for the file itself, which is read here through file
// ID 1 but written as 0.
TEST_F(PersistentTest, ReferencesConvertThroughTheFileTables)
{
    // self.assets lists itself as its first external file.
    FixtureFile self;
    RefAsset& first = self.Add<RefAsset>(1);
    first.m_Ref = PPtr<Object>(FileRef(1, 2));
    self.Add<RefAsset>(2).m_Value = 2;
    self.AddExternal("self.assets");
    ASSERT_TRUE(self.Write(PathInFolder("self.assets")));

    RefAsset* loaded = PPtr<RefAsset>(m_Manager->GetInstanceIDForFileAndLocalID("self.assets", 1));
    ASSERT_NE(loaded, nullptr);
    const int second = m_Manager->GetInstanceIDForFileAndLocalID("self.assets", 2);
    EXPECT_EQ(loaded->m_Ref.GetInstanceID(), second) << "file ID 1 names the file itself";

    const int selfIndex = m_Manager->InsertPathName("self.assets", false);
    // No other.assets exists on disk; the lookup alone records the name and the pair, which is all
    // the conversion needs.
    const int otherObject = m_Manager->GetInstanceIDForFileAndLocalID("other.assets", 9);
    m_Manager->Lock();
    m_Manager->PushActiveFile(selfIndex);
    int fileID = -1, pathID = -1;
    m_Manager->MakeFileAndPathID(second, fileID, pathID);
    EXPECT_EQ(fileID, 0) << "the file's own index maps to local file ID 0 after registration";
    EXPECT_EQ(pathID, 2);

    // self.assets came with one external, itself, so the new file is appended as the second: file
    // ID 2, at index 1 of the list.
    m_Manager->MakeFileAndPathID(otherObject, fileID, pathID);
    EXPECT_EQ(fileID, 2) << "a file the file did not list becomes its next external reference";
    EXPECT_EQ(pathID, 9);
    ASSERT_EQ(m_Manager->GetSerializedFileForIndex(selfIndex)->GetExternals().size(), 2u);
    EXPECT_EQ(m_Manager->GetSerializedFileForIndex(selfIndex)->GetExternals()[1].pathName, "other.assets");
    m_Manager->MakeFileAndPathID(otherObject, fileID, pathID);
    EXPECT_EQ(fileID, 2) << "the second conversion finds the recorded pair";
    EXPECT_EQ(m_Manager->ResolveFileAndPathID(2, 9), otherObject) << "both tables record the new pair";

    m_Manager->MakeFileAndPathID(0, fileID, pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    // An unknown ID gives the same pair as a null, so a reference that cannot be stored is lost
    // and does not point at a wrong object.
    m_Manager->MakeFileAndPathID(-40, fileID, pathID);
    EXPECT_EQ(fileID, 0) << "an ID the remapper does not know writes as a null reference";
    EXPECT_EQ(pathID, 0);
    m_Manager->PopActiveFile();
    m_Manager->Unlock();
}

TEST_F(PersistentTest, MemoryFilesStayOpenUntilUnloaded)
{
    WriteAssets("memory.assets", {{1, 11}});
    WriteAssets("disk.assets", {{1, 12}});
    std::string bytes;
    ASSERT_TRUE(ReadStringFromFile(&bytes, PathInFolder("memory.assets")));
    // With the file gone from disk, the loads below can only be served from the memory block.
    ASSERT_TRUE(DeleteFileOrDirectory(PathInFolder("memory.assets")));
    // The data is passed as a table of fixed-size blocks. The file's bytes go to the front of one
    // full block, and the assertion above the copy makes sure that one is enough.
    std::vector<unsigned char> block(MemoryCacherReadBlocks::kBlockSize);
    ASSERT_LE(bytes.size(), block.size());
    std::memcpy(block.data(), bytes.data(), bytes.size());
    unsigned char* blocks[1] = {block.data()};

    ASSERT_TRUE(m_Manager->LoadFileFromMemory("memory.assets", blocks, 0, bytes.size()));
    EXPECT_TRUE(m_Manager->IsStreamLoaded("memory.assets"));
    EXPECT_FALSE(m_Manager->IsStreamLoaded("MEMORY.assets")) << "memory-file paths compare with case";
    // Loading the same stream again replaces the open file.
    ASSERT_TRUE(m_Manager->LoadFileFromMemory("memory.assets", blocks, 0, bytes.size()));
    RefAsset* fromMemory = PPtr<RefAsset>(m_Manager->GetInstanceIDForFileAndLocalID("memory.assets", 1));
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(fromMemory->m_Value, 11);
    ASSERT_NE(PPtrToObject(m_Manager->GetInstanceIDForFileAndLocalID("disk.assets", 1)), nullptr);

    // Capturing starts just before the unload because the text is compared whole. The file closed
    // is disk.assets, and the one still loaded is memory.assets.
    ConsoleCapture console;
    m_Manager->UnloadUnusedStreams();
    EXPECT_EQ(console.Text(),
              "Unloading 1 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized files: 0)\n");
    EXPECT_TRUE(m_Manager->IsFileOpen("memory.assets")) << "memory files are never closed as unused";
    EXPECT_FALSE(m_Manager->IsFileOpen("disk.assets"));

    m_Manager->UnloadStream("memory.assets");
    EXPECT_FALSE(m_Manager->IsStreamLoaded("memory.assets"));
    EXPECT_FALSE(m_Manager->IsFileOpen("memory.assets"));

    // A failed load must leave neither an open file nor a recorded stream. The cast below only
    // fits the array to the block table's element type.
    const unsigned char garbage[32] = {1, 2, 3};
    unsigned char* garbageBlocks[1] = {const_cast<unsigned char*>(garbage)};
    EXPECT_FALSE(m_Manager->LoadFileFromMemory("garbage.assets", garbageBlocks, 0, sizeof(garbage)));
    EXPECT_FALSE(m_Manager->IsFileOpen("garbage.assets"));
    EXPECT_FALSE(m_Manager->IsStreamLoaded("garbage.assets"));
}

// Images are found by name: the asset file's full name plus one suffix for each kind.
// images.assets gets two of the three, so the absent GPU image must read as null.
TEST_F(PersistentTest, ResourceImagesBesideAFileAreOpenedWithIt)
{
    WriteAssets("images.assets", {{1, 1}});
    const char image[] = "pixels";
    ASSERT_TRUE(WriteBytesToFile(image, sizeof(image), PathInFolder("images.assets.resourceImage")));
    ASSERT_TRUE(WriteBytesToFile(image, sizeof(image), PathInFolder("images.assets.streamingResourceImage")));
    // A damaged file with an image beside it: the image goes with the failed open.
    ASSERT_TRUE(WriteBytesToFile(image, sizeof(image), PathInFolder("damaged.assets")));
    ASSERT_TRUE(WriteBytesToFile(image, sizeof(image), PathInFolder("damaged.assets.gpuResourceImage")));

    m_Manager->Lock();
    SerializedFile* file = m_Manager->GetSerializedFileForPath("images.assets");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetResourceImage(kGPUResourceImage), nullptr);
    ASSERT_NE(file->GetResourceImage(kResourceImage), nullptr);
    // The size is 7, six letters and the terminating zero, because the whole array was written.
    EXPECT_EQ(file->GetResourceImage(kResourceImage)->GetSize(), sizeof(image)) << "opened for reading";
    ASSERT_NE(file->GetResourceImage(kStreamingResourceImage), nullptr);
    EXPECT_EQ(file->GetResourceImage(kStreamingResourceImage)->GetRange(0, 1), nullptr)
        << "the streaming image is a path";
    EXPECT_EQ(m_Manager->GetSerializedFileForPath("damaged.assets"), nullptr);
    m_Manager->Unlock();
}

} // namespace
} // namespace MirelTest

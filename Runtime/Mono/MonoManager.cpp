/*
 * Loads the managed assemblies and keeps what the engine needs from them: an image per assembly,
 * tables from class ID to managed class and vtable, and a table of common classes and methods.
 * AwakeObject works out which assemblies are available; ReloadAssemblies then drops the cached
 * wrappers, loads the images and rebuilds the tables, in that order because the tables are read
 * from the images. The class ID tables are also published as raw pointers in gScriptingState, so
 * they are unpublished before their vectors are cleared or destroyed. The remaining functions find
 * managed methods and invoke them, logging the exceptions they raise.
 */
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ManagedArgumentMatcher.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Mono/AssemblyFileReader.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/ManagedValueLayout.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntimeCompat.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingState.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstring>
#include <filesystem>

namespace Mirel
{

namespace
{

// Settles on the current directory at first use and remembers it, so a later change of directory
// has no effect. If the directory cannot be read the folder is empty, and paths built on it stay
// relative.
std::string& BaseFolder()
{
    ScriptingState& state = *gScriptingState;
    if (!state.playerBaseFolderSet)
    {
        std::error_code error;
        std::string path = std::filesystem::current_path(error).string();
        state.playerBaseFolder = error ? std::string() : path;
        state.playerBaseFolderSet = true;
    }
    return state.playerBaseFolder;
}

// Lets go of the class tables published from these vectors; nothing when
// they are not the ones published, or the layer is gone already.
void UnpublishClassTables(const std::vector<MonoClass*>& classes)
{
    ScriptingState* state = gScriptingState.TryGet();
    // The tables are recognised by the address of their storage, so one manager does not withdraw
    // tables that another has published since.
    if (state == nullptr || state->domain.classIDToManagedClass != classes.data())
        return;
    state->domain.classIDToManagedClass = nullptr;
    state->domain.classIDToManagedVTable = nullptr;
    state->domain.classIDToManagedTableSize = 0;
}

// Any hook may be null; ReloadAssemblies tests each before calling it.
MonoManagerHooks gHooks;

// "a" + "/" + "b", with one "/" between two non-empty parts.
std::string AppendPath(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    if (a.back() == '/')
        return a + b;
    return a + "/" + b;
}

// A path that starts with "/" is kept; any other goes under the base folder. With base folder
// "/game", "Managed/A.dll" becomes "/game/Managed/A.dll".
std::string MakeAbsolute(const std::string& relative)
{
    if (!relative.empty() && relative[0] == '/')
        return relative;
    return AppendPath(GetPlayerBaseFolder(), relative);
}

// A name read from data as it may appear in a log line: bytes that are
// not printable become "?", and a long name is cut.
std::string PrintableName(const std::string& name)
{
    const size_t kMaxShown = 200;
    std::string shown;
    for (size_t i = 0; i < name.size() && i < kMaxShown; ++i)
        shown += (name[i] >= 0x20 && name[i] < 0x7F) ? name[i] : '?';
    if (name.size() > kMaxShown)
        shown += "...";
    return shown;
}

bool IsRegularFile(const std::string& path)
{
    // With the error code overload a failed query gives false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Only the first image that has the class is searched for the method. The count of -1 accepts any
// number of parameters, so overloads are not told apart.
MonoMethod* FindMethodInAnyImage(const MonoManager& manager, const char* namespaceName, const char* className,
                                 const char* methodName)
{
    MonoImage* image = manager.FindClassInAssemblies(namespaceName, className);
    if (!image)
        return nullptr;
    MonoClass* klass = mono_class_from_name(image, namespaceName, className);
    return klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

} // namespace

void SetPlayerBaseFolder(const std::string& folder)
{
    // BaseFolder() marks the folder as set before it returns, so the assigned value is not
    // replaced by the current directory later.
    BaseFolder() = folder;
}

const std::string& GetPlayerBaseFolder()
{
    return BaseFolder();
}

const MonoManagerHooks& GetMonoManagerHooks()
{
    return gHooks;
}

// Replaces the whole set. To change one hook, start from a copy of GetMonoManagerHooks(), or the
// others are lost.
void SetMonoManagerHooks(const MonoManagerHooks& hooks)
{
    gHooks = hooks;
    SeamRegistry::Note("SetMonoManagerHooks", hooks);
}

MonoManager::MonoManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode)
    , m_CommonClasses()
{
    SetManagerInContext(kMonoManagerSlot, this);
    // Without an image this gives full-sized tables of nulls, so lookups by class ID work, and
    // give null, before any assembly is loaded.
    BuildClassIDTables(nullptr);
}

MonoManager::~MonoManager()
{
    // The vectors are about to be freed, so the published pointers into them must go first.
    UnpublishClassTables(m_ClassIDToClass);
}

// Requires a registered manager, since the pointer is dereferenced untested. Where there may be
// none, use GetMonoManagerIfExists.
MonoManager& GetMonoManager()
{
    return *static_cast<MonoManager*>(GetManagerFromContext(kMonoManagerSlot));
}

MonoManager* GetMonoManagerIfExists()
{
    return static_cast<MonoManager*>(GetManagerFromContext(kMonoManagerSlot));
}

// Accepts a bare file name only, so that appending it to "Managed" names something directly inside
// that folder. The ".." test looks anywhere in the name and so refuses "a..b.dll" too. An embedded
// null is refused because a C string path would end there.
bool MonoManager::IsSafeAssemblyName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    if (name.find("..") != std::string::npos)
        return false;
    return name.find('\0') == std::string::npos;
}

// The path is relative to the base folder, and empty for an index out of range. The name is not
// checked here: code that opens the file must call IsSafeAssemblyName first.
std::string MonoManager::GetAssemblyPath(int index) const
{
    if (index < 0 || index >= int(m_AssemblyNames.size()))
        return std::string();
    return AppendPath("Managed", m_AssemblyNames[size_t(index)]);
}

MonoImage* MonoManager::GetAssemblyImage(int index) const
{
    // Tests against the images, not the names: the image list grows only as far as the last
    // assembly attempted, so it can be shorter. An assembly that failed to load also gives null.
    if (index < 0 || index >= int(m_ScriptImages.size()))
        return nullptr;
    return m_ScriptImages[size_t(index)];
}

// Bit i stands for m_AssemblyNames[i].
DynamicBitset MonoManager::GetAvailableAssemblyMask() const
{
    DynamicBitset mask;
    mask.resize(uint32_t(m_AssemblyNames.size()));
    // The engine assembly is marked without looking at the disk. If its file is missing,
    // ReloadAssemblies therefore reports a failed load instead of skipping it.
    if (!m_AssemblyNames.empty())
        mask.set(kEngineAssembly);
    for (size_t i = kFirstScriptAssembly; i < m_AssemblyNames.size(); ++i)
    {
        if (!IsSafeAssemblyName(m_AssemblyNames[i]))
            continue;
        if (IsRegularFile(MakeAbsolute(GetAssemblyPath(int(i)))))
            mask.set(uint32_t(i));
    }
    return mask;
}

// Works out the mask, reports the script assemblies it leaves out, then loads the rest. One bad
// assembly does not stop the others from loading.
void MonoManager::AwakeObject(int mode)
{
    const DynamicBitset mask = GetAvailableAssemblyMask();
    // A script assembly the mask leaves out would leave every script of it
    // unbound, each reported as a class that does not match its file name:
    // the assembly itself is reported, and the load counts as failed.
    m_AssemblyFailure.clear();
    for (size_t i = kFirstScriptAssembly; i < m_AssemblyNames.size(); ++i)
    {
        if (mask.test(uint32_t(i)))
            continue;
        const std::string& name = m_AssemblyNames[i];
        std::string problem;
        if (!IsSafeAssemblyName(name))
            problem = "The script assembly name \"" + PrintableName(name) +
                      "\" is refused: an assembly is read only from a file directly inside \"Managed\"";
        else
        {
            std::error_code error;
            const std::string path = GetAssemblyPath(int(i));
            problem = std::filesystem::exists(MakeAbsolute(path), error)
                          ? "The script assembly \"" + path + "\" cannot be read: not a regular file"
                          : "The script assembly \"" + path + "\" is missing";
        }
        ReportLogMessageString(problem, 0, MIREL_SOURCE_FILE, __LINE__, kLogModeAssemblyLoadError, GetInstanceID(), 0);
        // Keeps the first problem only; later ones are just logged.
        if (m_AssemblyFailure.empty())
            m_AssemblyFailure = problem;
    }
    const bool leftOut = !m_AssemblyFailure.empty();
    const ReloadResult result = ReloadAssemblies(mask);
    // ReloadAssemblies checks only assemblies in the mask, so it can return kReloadOK although
    // some were left out. Only that result is changed here, so kReloadNoEngineAssembly is not
    // hidden by the milder failure.
    if (leftOut && result == kReloadOK)
        m_LastReloadResult = kReloadAssemblyFailed;
}

// Drops the old managed state, loads the assemblies of the mask and rebuilds the lookup tables. A
// failed script assembly is noted in the result and the work goes on; a missing engine assembly
// ends it early with empty tables.
MonoManager::ReloadResult MonoManager::ReloadAssemblies(const DynamicBitset& mask)
{
    if (gHooks.stopPreloading)
        gHooks.stopPreloading();

    // Only logs; the reload still goes ahead.
    if (!m_ScriptImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    // Runs while objects still have their cached wrappers; the loop below then clears those that
    // remain.
    if (gHooks.releaseScriptInstances)
        gHooks.releaseScriptInstances();
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(0, &objects);
        for (Object* object : objects)
        {
            if (object->GetCachedScriptingObject())
                Object::SetCachedScriptingObject(object, nullptr);
        }
    }

    // A level can hold a script manager that is awoken before the managed
    // runtime started (or in a tool that never starts it): nothing is loaded
    // then, and the runtime is not touched.
    const bool runtimeRunning = MonoCompat::IsRuntimeRunning();
    if (!runtimeRunning)
    {
        ErrorString("The managed runtime is not running: no script assembly was loaded");
        // The list keeps its size but holds nulls, so the code below reports each assembly of the
        // mask and returns kReloadNoEngineAssembly.
        std::fill(m_ScriptImages.begin(), m_ScriptImages.end(), nullptr);
    }
    else
    {
        ConfigureRuntimeSecurity();
        LoadAssemblies(mask);
        // LoadAssemblies leaves the path of the last assembly it tried as the subject, which would
        // be wrong for a later fatal error.
        MonoCompat::SetFatalErrorSubject(std::string());
    }

    ReloadResult result = kReloadOK;
    // LoadAssemblies does not return a result: a bit that is set with a null image is how a
    // failure is recognised.
    for (uint32_t i = 0; i < mask.size(); ++i)
    {
        if (mask.test(i) && GetAssemblyImage(int(i)) == nullptr)
        {
            std::string message = "Loading script assembly \"" + GetAssemblyPath(int(i)) + "\" failed!";
            if (m_AssemblyFailure.empty())
                m_AssemblyFailure = "The script assembly \"" + GetAssemblyPath(int(i)) + "\" could not be loaded";
            ReportLogMessageString(message, 0, MIREL_SOURCE_FILE, __LINE__, kLogModeAssemblyLoadError, GetInstanceID(),
                                   0);
            result = kReloadAssemblyFailed;
        }
    }

    if (runtimeRunning)
        MonoCompat::CollectGarbage();

    // Without the engine assembly the script images are dropped too, even those that loaded. If
    // the engine file fails and one script assembly loads, GetAssemblyImage gives null for both,
    // and class ID lookups give null as well. This result replaces a kReloadAssemblyFailed found
    // above.
    if (m_ScriptImages.empty() || m_ScriptImages[kEngineAssembly] == nullptr)
    {
        std::fill(m_ScriptImages.begin(), m_ScriptImages.end(), nullptr);
        BuildClassIDTables(nullptr);
        m_CommonClasses = EngineManagedClassTable();
        m_LastReloadResult = kReloadNoEngineAssembly;
        return kReloadNoEngineAssembly;
    }

    // The engine's classes are read from its image here for the first time.
    MonoCompat::SetFatalErrorSubject(GetAssemblyPath(kEngineAssembly));
    // Must come before PopulateEngineClassTable, which takes the MonoBehaviour class from the
    // class ID table.
    BuildClassIDTables(m_ScriptImages[kEngineAssembly]);
    PopulateEngineClassTable();
    MonoCompat::SetFatalErrorSubject(std::string());
    // Values the engine copies as blocks must have its layouts.
    const std::string layoutFault = CheckManagedValueLayouts(m_ScriptImages[kEngineAssembly]);
    if (!layoutFault.empty())
    {
        ErrorString(layoutFault);
        if (m_AssemblyFailure.empty())
            m_AssemblyFailure = layoutFault;
        // The tables stay filled and the rest still runs; the fault shows in the result and in
        // m_AssemblyFailure.
        result = kReloadAssemblyFailed;
    }

    // Script components and scripts are expected to be created after the classes are loaded.
    // Finding some here is logged and does not change the result.
    if (Object::FindAllDerivedObjects(kMonoBehaviourClassID, nullptr) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::FindAllDerivedObjects(kMonoScriptClassID, nullptr) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");

    if (gHooks.inGameWindowsIDListRecord && gHooks.inGameWindowsIDListHandle)
    {
        uint32_t* handle = gHooks.inGameWindowsIDListHandle();
        // Stores 0 when the list class or its one-parameter constructor was not found.
        if (handle)
            *handle = CreateObjectWithPointerConstructor(gHooks.inGameWindowsIDListRecord(), m_CommonClasses.idList);
    }
    m_LastReloadResult = result;
    return result;
}

// A failure at any step leaves that slot null and moves on to the next assembly; ReloadAssemblies
// finds the null slots afterwards.
void MonoManager::LoadAssemblies(const DynamicBitset& mask)
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (i >= mask.size() || !mask.test(uint32_t(i)))
        {
            if (i < m_ScriptImages.size())
                m_ScriptImages[i] = nullptr;
            continue;
        }
        // Grows the list only for an assembly in the mask. With bits 0 and 2 set, the size goes
        // from 0 to 1, stays there for index 1, then becomes 3 with slot 1 null.
        if (m_ScriptImages.size() < i + 1)
            m_ScriptImages.resize(i + 1, nullptr);
        // Cleared before the attempt, so a failure cannot leave an image from an earlier load.
        m_ScriptImages[i] = nullptr;

        // Only files directly inside "Managed" are ever read.
        if (!IsSafeAssemblyName(m_AssemblyNames[i]))
            continue;
        const std::string relativePath = GetAssemblyPath(int(i));
        const std::string absolutePath = MakeAbsolute(relativePath);
        // A file that is not there is left out silently; one that is there
        // but cannot be used says why. The runtime only sees bytes whose
        // headers hold together.
        std::vector<char> bytes;
        std::string error;
        if (!AssemblyFileReader::ReadFile(absolutePath, bytes, error))
        {
            if (!error.empty())
                PrintConsoleLevel5("%s: %s\n", relativePath.c_str(), error.c_str());
            continue;
        }
        if (!AssemblyFileReader::CheckImage(bytes, error))
        {
            PrintConsoleLevel5("%s: not a managed assembly: %s\n", relativePath.c_str(), error.c_str());
            PrintConsoleLevel5("Failed loading assembly %s\n", relativePath.c_str());
            continue;
        }

        MonoCompat::SetFatalErrorSubject(relativePath);
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        // The true asks the runtime to copy the data, which is needed because bytes is destroyed
        // at the end of this iteration.
        MonoImage* image = mono_image_open_from_data_with_name(bytes.data(), uint32_t(bytes.size()), true, &status,
                                                               false, relativePath.c_str());
        if (!image || status != MONO_IMAGE_OK)
        {
            PrintConsoleLevel5("Failed loading assembly %s\n", relativePath.c_str());
            continue;
        }
        MonoCompat::OpenDebugInformation(image, absolutePath);
        MonoAssembly* assembly = mono_assembly_load_from_full(image, relativePath.c_str(), &status, false);
        if (!assembly || status != MONO_IMAGE_OK)
        {
            PrintConsoleLevel5("Failed loading assembly '%s'\n", relativePath.c_str());
            continue;
        }
        // Reached only when both the image and the assembly opened without error.
        m_ScriptImages[i] = mono_assembly_get_image(assembly);
    }
}

void MonoManager::ClearClassTables()
{
    // Has to precede the clearing: the published tables are recognised by the address of
    // m_ClassIDToClass, and nobody should see them emptied.
    UnpublishClassTables(m_ClassIDToClass);
    m_ClassIDToClass.clear();
    m_ClassIDToVTable.clear();
}

// Class IDs index the tables directly, so the largest ID sets the size: IDs 0, 1 and 4 give five
// slots, with 2 and 3 left null. With no classes at all, largest stays -1 and the tables are
// empty.
void MonoManager::BuildClassIDTables(MonoImage* engineImage)
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(kObjectClassID, classIDs, false);
    int largest = -1;
    for (int classID : classIDs)
        largest = std::max(largest, classID);

    ClearClassTables();
    m_ClassIDToClass.assign(size_t(largest + 1), nullptr);
    m_ClassIDToVTable.assign(size_t(largest + 1), nullptr);
    ManagedDomainLookups& lookups = gScriptingState->domain;
    // Published after assign, the last step that can move the storage. The loop below writes the
    // entries in place, so the pointers stay valid; adding elements later would break them.
    lookups.classIDToManagedClass = m_ClassIDToClass.data();
    lookups.classIDToManagedVTable = m_ClassIDToVTable.data();
    lookups.classIDToManagedTableSize = m_ClassIDToClass.size();

    if (!engineImage)
        return;
    MonoClass* objectClass = mono_class_from_name(engineImage, "MirelEngine", "Object");
    // Wrapper classes have to derive from the managed Object, so without it the tables stay all
    // null.
    if (!objectClass)
        return;
    SetWrapperFieldOffsets(objectClass);

    MonoDomain* domain = GetManagedDomain();
    for (int classID : classIDs)
    {
        MonoClass* klass = FindManagedClassForClassID(classID, engineImage, objectClass);
        m_ClassIDToClass[size_t(classID)] = klass;
        m_ClassIDToVTable[size_t(classID)] = klass ? mono_class_vtable(domain, klass) : nullptr;
    }
}

// Gives the managed class of the class ID or of its nearest base that has one. If 7 derives from 4
// and 4 from 0, and only 4 and 0 have managed classes, then 7 and 4 both give the class of 4.
MonoClass* FindManagedClassForClassID(int classID, MonoImage* image, MonoClass* objectClass)
{
    if (!image || !objectClass)
        return nullptr;
    // Each step goes to the base class ID, so the walk ends at class ID 0.
    for (int current = classID;;)
    {
        const std::string& name = Object::ClassIDToString(current);
        if (!name.empty())
        {
            MonoClass* klass = mono_class_from_name(image, "MirelEngine", name.c_str());
            // A class that has the name but does not derive from the managed Object is passed
            // over, and the walk goes on to the base.
            if (klass && (klass == objectClass || mono_class_is_subclass_of(klass, objectClass, false)))
                return klass;
        }
        if (current == 0)
            return nullptr;
        const RTTI* rtti = Object::ClassIDToRTTI(current);
        // Missing type information or a missing base leads to 0, so the root class is still tried
        // before giving up.
        current = (rtti && rtti->base) ? rtti->base->classID : 0;
    }
}

// Fills the common class table from the slot descriptions. It starts from a blank table, so slots
// that are skipped do not keep values from an earlier load.
void MonoManager::PopulateEngineClassTable()
{
    m_CommonClasses = EngineManagedClassTable();
    int count = 0;
    const EngineManagedSlot* slots = GetEngineManagedSlots(count);
    for (int i = 0; i < count; ++i)
    {
        const EngineManagedSlot& slot = slots[i];
        // A reference to the table's own entry: assigning to value fills the table.
        void*& value = EngineManagedSlotValue(m_CommonClasses, slot);
        switch (slot.kind)
        {
        case kSlotMonoBehaviourClass:
            value = GetClassForClassID(kMonoBehaviourClassID);
            break;
        case kSlotEngineClass:
        {
            // A class with two slots is looked up (and reported) once.
            int earlier = 0;
            // Ends with earlier equal to i when no previous slot names the same class. Otherwise
            // the value already found is copied, even if it is null.
            while (earlier < i && !(slots[earlier].kind == kSlotEngineClass &&
                                    std::strcmp(slots[earlier].className, slot.className) == 0))
                ++earlier;
            value = earlier < i ? EngineManagedSlotValue(m_CommonClasses, slots[earlier])
                                : GetEngineClass(slot.className, slot.optional);
            break;
        }
        case kSlotCoreClass:
            value = mono_class_from_name(mono_get_corlib(), slot.namespaceName, slot.className);
            break;
        case kSlotEngineMethod:
            // The two calls search alike; they differ in that GetEngineMethod logs a missing
            // method, which is normal for an optional one.
            value = slot.optional ? FindEngineMethod(slot.className, slot.methodName)
                                  : GetEngineMethod(slot.className, slot.methodName);
            break;
        case kSlotNeverFilled:
            break;
        }
    }

    MonoMethod* setProjectFolder = GetEngineMethod("StackTraceUtility", "SetProjectFolder");
    if (setProjectFolder)
    {
        std::string folder = GetPlayerBaseFolder();
        // Adds the closing slash, so "/game" is passed as "/game/". An empty folder stays empty,
        // since a lone "/" would mean the root.
        if (!folder.empty())
            folder += "/";
        void* arguments[1] = {CreateManagedString(folder.c_str())};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(setProjectFolder, nullptr, arguments, &exception);
        if (exception)
            LogManagedException(exception);
    }
}

// Null both for an ID outside the table and for one without a managed class.
MonoClass* MonoManager::GetClassForClassID(int classID) const
{
    if (classID < 0 || size_t(classID) >= m_ClassIDToClass.size())
        return nullptr;
    return m_ClassIDToClass[size_t(classID)];
}

MonoVTable* MonoManager::GetVTableForClassID(int classID) const
{
    if (classID < 0 || size_t(classID) >= m_ClassIDToVTable.size())
        return nullptr;
    return m_ClassIDToVTable[size_t(classID)];
}

// Looks in the engine assembly alone, unlike FindEngineMethod, which goes through all loaded
// images. With optional set, a missing class is not logged.
MonoClass* MonoManager::GetEngineClass(const char* name, bool optional) const
{
    MonoImage* engineImage = GetAssemblyImage(kEngineAssembly);
    if (!engineImage)
        return nullptr;
    MonoClass* klass = mono_class_from_name(engineImage, "MirelEngine", name);
    if (!klass && !optional)
        ErrorString(Format("Mono Class %s couldn't be found! This might lead to random crashes later on!", name));
    return klass;
}

MonoMethod* MonoManager::GetEngineMethod(const char* className, const char* methodName) const
{
    MonoMethod* method = FindEngineMethod(className, methodName);
    if (!method)
    {
        ErrorString(Format("Mono Class %s and method %s couldn't be found! This might lead to random crashes later on!",
                           className, methodName));
    }
    return method;
}

MonoMethod* MonoManager::FindEngineMethod(const char* className, const char* methodName) const
{
    return FindMethodInAnyImage(*this, "MirelEngine", className, methodName);
}

// Goes in assembly order, so when two assemblies have a class of the same name the lower index
// wins.
MonoImage* MonoManager::FindClassInAssemblies(const char* namespaceName, const char* name) const
{
    for (MonoImage* image : m_ScriptImages)
    {
        if (image && mono_class_from_name(image, namespaceName, name))
            return image;
    }
    return nullptr;
}

MonoClass* MonoManager::GetScriptClass(const std::string& className, const std::string& namespaceName,
                                       const std::string& assemblyName) const
{
    MonoImage* image = nullptr;
    // A name in m_AssemblyNames is answered from its own image alone: if that assembly failed to
    // load the result is null, with no search of the runtime. Other names are looked up among the
    // assemblies the runtime has loaded.
    const int index = GetAssemblyIndexByName(assemblyName);
    if (index != -1)
    {
        image = GetAssemblyImage(index);
    }
    else
    {
        MonoAssembly* assembly = MonoCompat::FindLoadedAssemblyByDisplayName(assemblyName.c_str());
        image = assembly ? mono_assembly_get_image(assembly) : nullptr;
    }
    if (!image)
        return nullptr;
    return mono_class_from_name(image, namespaceName.c_str(), className.c_str());
}

// Pass a real image: null would match the first slot whose assembly is not loaded. Gives -1 when
// the image is not in the list.
int MonoManager::GetAssemblyIndex(MonoImage* image) const
{
    for (size_t i = 0; i < m_ScriptImages.size(); ++i)
    {
        if (m_ScriptImages[i] == image)
            return int(i);
    }
    return -1;
}

int MonoManager::GetAssemblyIndexByName(const std::string& name) const
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        // An exact, case-sensitive match with the stored name, the same string GetAssemblyPath
        // appends to "Managed".
        if (m_AssemblyNames[i] == name)
            return int(i);
    }
    return -1;
}

// Tries the namespaces in the order listed, so a method in "MirelEngine" hides one of the same
// class and name in the others. Gives null while no manager exists.
MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!manager)
        return nullptr;
    static const char* const kNamespaces[] = {"MirelEngine", "MirelEditor", "MirelEditorInternal"};
    for (const char* namespaceName : kNamespaces)
    {
        if (MonoMethod* method = FindMethodInAnyImage(*manager, namespaceName, className, methodName))
            return method;
    }
    return nullptr;
}

// Logs an exception and also hands it out when exceptionOut is given. Null is returned after an
// exception but also by a void method, so a caller that must tell them apart needs exceptionOut.
MonoObject* CallStaticMethodWithException(MonoMethod* method, void** arguments, MonoObject** exceptionOut)
{
    MonoObject* ignored = nullptr;
    // Mono catches an exception only when it has a place to store it, so a local stands in when
    // the caller gave none.
    MonoObject** exception = exceptionOut ? exceptionOut : &ignored;
    *exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, exception);
    if (*exception)
    {
        LogManagedException(*exception);
        return nullptr;
    }
    return result;
}

MonoObject* CallStaticMethod(MonoMethod* method, void** arguments)
{
    return CallStaticMethodWithException(method, arguments, nullptr);
}

// When the method is not found nothing runs and *exceptionOut is left untouched, so the caller
// should set it to null beforehand.
MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments,
                                   MonoObject** exceptionOut)
{
    MonoMethod* method = FindMethodInEngineNamespaces(className, methodName);
    if (!method)
    {
        ErrorString(Format("Couldn't call method %s because the class %s couldn't be found.", methodName, className));
        return nullptr;
    }
    return CallStaticMethodWithException(method, arguments, exceptionOut);
}

// Creates a managed object that receives a native address in its constructor, and returns a handle
// to it, or 0 when the class or constructor is missing.
uint32_t CreateObjectWithPointerConstructor(void* nativeAddress, MonoClass* klass)
{
    if (!klass)
        return 0;
    MonoObject* object = mono_object_new(GetManagedDomain(), klass);
    MonoMethod* constructor = mono_class_get_method_from_name(klass, ".ctor", 1);
    if (!object || !constructor)
        return 0;
    // The constructor's parameter is a pointer-sized value, and Mono wants the address of a value
    // argument, hence the address of the pointer itself.
    void* arguments[1] = {&nativeAddress};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(constructor, object, arguments, &exception);
    if (exception)
        LogManagedException(exception);
    // A strong handle that is not pinned: it keeps the object alive, though the collector may move
    // it, until the caller frees it. It is also given when the constructor raised an exception,
    // which has been logged by then.
    return mono_gchandle_new(object, false);
}

// Calls a method that takes no parameter or one. A matching argument is passed straight to the
// method; one that does not match goes through a managed dispatcher. Errors and exceptions are
// logged, and the result is then null.
MonoObject* InvokeMethodWithOptionalArgument(MonoClass* klass, MonoObject* instance, MonoMethod* method,
                                             MonoObject* argument, Object* logObject)
{
    const int logInstanceID = logObject ? logObject->GetInstanceID() : 0;
    if (!method)
    {
        ErrorString("Failed to call function because it was null");
        return nullptr;
    }
    const char* methodName = mono_method_get_name(method);
    const bool isStatic = (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
    if (!isStatic)
    {
        if (!instance)
        {
            ReportLogMessageString(Format("Failed to call function %s because the instance was null", methodName), 0,
                                   MIREL_SOURCE_FILE, __LINE__, kLogModeError, logInstanceID, 0);
            return nullptr;
        }
        // An instance method uses the instance's real class and ignores the klass passed in; a
        // static method has only klass to go by.
        klass = mono_object_get_class(instance);
    }
    else if (!klass)
    {
        ErrorString(Format("Failed to call function %s because the class was null", methodName));
        return nullptr;
    }

    MonoMethodSignature* signature = mono_method_signature(method);
    const int parameterCount = signature ? int(mono_signature_get_param_count(signature)) : 0;
    // A method without parameters is called even when an argument was given, and the argument is
    // dropped. One parameter needs an argument, and two or more fail either way: with an argument
    // and two parameters, the text says 1 was given and 2 are required.
    if (parameterCount != 0 && (parameterCount != 1 || !argument))
    {
        std::string text = Format("Failed to call function %s of class %s\n", methodName, mono_class_get_name(klass));
        if (argument)
            text += Format("Calling function %s with 1 parameter but the function requires %d.", methodName,
                           parameterCount);
        else
            text += Format("Calling function %s with no parameters but the function requires %d.", methodName,
                           parameterCount);
        ReportLogMessageString(text, 0, MIREL_SOURCE_FILE, __LINE__, kLogModeError, logInstanceID, 0);
        return nullptr;
    }

    // Exceptions are logged against the object the method ran on; logObject stands in when there
    // is no instance or its ID is 0.
    const int contextInstanceID = instance ? GetEngineObjectInstanceID(instance) : logInstanceID;
    MonoObject* exception = nullptr;
    MonoObject* result = nullptr;
    void* passed = nullptr;
    ConvertedArgument converted;
    void* iterator = nullptr;
    if (parameterCount == 0)
    {
        result = mono_runtime_invoke(method, isStatic ? nullptr : instance, nullptr, &exception);
    }
    else if (MatchArgumentToParameter(argument, mono_signature_get_params(signature, &iterator), kArgumentNumbersExact,
                                      converted, passed))
    {
        void* arguments[1] = {passed};
        result = mono_runtime_invoke(method, isStatic ? nullptr : instance, arguments, &exception);
    }
    else
    {
        // The managed dispatcher lets reflection convert the argument.
        MonoManager* manager = GetMonoManagerIfExists();
        const EngineManagedClassTable* table = manager ? &manager->GetCommonClasses() : nullptr;
        MonoMethod* dispatcher =
            table ? (isStatic ? table->setupCoroutineInvokeStatic : table->setupCoroutineInvokeMember) : nullptr;
        if (!dispatcher)
            return nullptr;
        // The dispatcher is invoked without an instance, so the target is its first argument: the
        // type object for a static method, the instance otherwise. The method goes by name, so the
        // dispatcher looks it up again.
        void* arguments[3] = {
            isStatic ? static_cast<void*>(mono_type_get_object(GetManagedDomain(), mono_class_get_type(klass)))
                     : static_cast<void*>(instance),
            CreateManagedString(methodName), argument};
        result = mono_runtime_invoke(dispatcher, nullptr, arguments, &exception);
    }
    if (exception)
    {
        LogManagedException(exception, contextInstanceID ? contextInstanceID : logInstanceID);
        return nullptr;
    }
    return result;
}

MonoObject* CallInstanceMethodByName(MonoObject* instance, const char* methodName, MonoObject* argument,
                                     Object* logObject)
{
    if (!instance)
    {
        ReportLogMessageString(Format("Failed to call function %s because the instance was null", methodName), 0,
                               MIREL_SOURCE_FILE, __LINE__, kLogModeError, logObject ? logObject->GetInstanceID() : 0,
                               0);
        return nullptr;
    }
    MonoClass* klass = mono_object_get_class(instance);
    // A null result is not handled here: InvokeMethodWithOptionalArgument logs it and returns
    // null.
    MonoMethod* method = FindMethodInHierarchy(klass, methodName, false);
    return InvokeMethodWithOptionalArgument(klass, instance, method, argument, logObject);
}

// The script set is stored as an array in set order; reading replaces it.
template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Scripts, "m_Scripts");
    // The position in this list is the assembly index used for the mask, the images and the paths,
    // so reordering the names changes which one counts as the engine assembly.
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}
MIREL_IMPLEMENT_TRANSFER(MonoManager)

} // namespace Mirel

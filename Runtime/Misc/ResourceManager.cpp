/*
 * Answers two kinds of asset lookup from separate tables. Path queries go to a multimap that is
 * filled by serialization or by adding entries, and several objects may share one key. Built-in
 * assets go through a fixed list of rows, which start-up turns into a vector sorted by name and
 * class, each entry holding an instance ID. A later request searches that vector by bisection and
 * only then turns the ID into an object. Start-up must therefore run before the first built-in
 * lookup; until it has, the vector is empty and each request gives null without a report.
 */
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerRuntimeState.h"
#include "Runtime/Serialize/TransferMultimap.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cstring>

namespace Mirel
{

// Only the query is lowered, not the stored keys: "Textures/Wood" is searched as "textures/wood".
// When nothing matches, both iterators of the pair are equal, so a caller's loop runs zero times.
// The iterators point into the live container and must not outlive it.
ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLowerString(path));
}

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    // The base class's data goes first; the order of these calls is part of the serialized layout,
    // for reading and writing alike.
    Super::Transfer(transfer);
    TransferMultimapAsMap(transfer, m_Container, "m_Container");
}
MIREL_IMPLEMENT_TRANSFER(ResourceManager)

ResourceManager& GetResourceManager()
{
    // The slot must be filled before this is called, because the pointer is dereferenced without a
    // test.
    return *static_cast<ResourceManager*>(GetManagerPtrFromContext(kResourceManagerSlot));
}

namespace
{

// The source form of an entry: the class is still text here and becomes a class ID when the table
// is filled.
struct BuiltinResourceRow
{
    int localIdentifierInFile;
    const char* name;
    const char* className;
};

// Row order is free, since the entries are sorted later, but each pair of name and class must stay
// unique. A name alone may repeat: "Arial.ttf" stands for a Material (10100), a Font (10102) and a
// Texture2D (10103). Spelling, case and spaces are all part of the key.
const BuiltinResourceRow kBuiltinResources[] = {
    {6, "Normal-VertexLit.shader", "Shader"},
    {1, "Normal-DiffuseFast.shader", "Shader"},
    {7, "Normal-Diffuse.shader", "Shader"},
    {2, "Normal-Bumped.shader", "Shader"},
    {3, "Normal-Glossy.shader", "Shader"},
    {4, "Normal-BumpSpec.shader", "Shader"},
    {5, "Normal-DiffuseDetail.shader", "Shader"},
    {14, "Illumin-VertexLit.shader", "Shader"},
    {10, "Illumin-Diffuse.shader", "Shader"},
    {11, "Illumin-Bumped.shader", "Shader"},
    {12, "Illumin-Glossy.shader", "Shader"},
    {13, "Illumin-BumpSpec.shader", "Shader"},
    {24, "Reflect-VertexLit.shader", "Shader"},
    {25, "Reflect-BumpNolight.shader", "Shader"},
    {20, "Reflect-Diffuse.shader", "Shader"},
    {21, "Reflect-Bumped.shader", "Shader"},
    {26, "Reflect-BumpVertexLit.shader", "Shader"},
    {22, "Reflect-Glossy.shader", "Shader"},
    {23, "Reflect-BumpSpec.shader", "Shader"},
    {34, "Alpha-VertexLit.shader", "Shader"},
    {30, "Alpha-Diffuse.shader", "Shader"},
    {31, "Alpha-Bumped.shader", "Shader"},
    {32, "Alpha-Glossy.shader", "Shader"},
    {33, "Alpha-BumpSpec.shader", "Shader"},
    {50, "AlphaTest-VertexLit.shader", "Shader"},
    {51, "AlphaTest-Diffuse.shader", "Shader"},
    {52, "AlphaTest-Bumped.shader", "Shader"},
    {53, "AlphaTest-Glossy.shader", "Shader"},
    {54, "AlphaTest-BumpSpec.shader", "Shader"},
    {8, "Normal-Parallax.shader", "Shader"},
    {9, "Normal-ParallaxSpec.shader", "Shader"},
    {15, "Illumin-Parallax.shader", "Shader"},
    {16, "Illumin-ParallaxSpec.shader", "Shader"},
    {27, "Reflect-Parallax.shader", "Shader"},
    {28, "Reflect-ParallaxSpec.shader", "Shader"},
    {35, "Alpha-Parallax.shader", "Shader"},
    {36, "Alpha-ParallaxSpec.shader", "Shader"},
    {60, "Shadow-ScreenBlur.shader", "Shader"},
    {61, "Camera-DepthTexture.shader", "Shader"},
    {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {63, "Internal-PrePassLighting.shader", "Shader"},
    {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"},
    {66, "Internal-BlitCopy.shader", "Shader"},
    {100, "Decal.shader", "Shader"},
    {101, "Flare.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"},
    {103, "skybox cubed.shader", "Shader"},
    {104, "skybox.shader", "Shader"},
    {105, "Internal-Halo.shader", "Shader"},
    {200, "Particle Add.shader", "Shader"},
    {201, "Particle AddMultiply.shader", "Shader"},
    {202, "Particle AddSmooth.shader", "Shader"},
    {203, "Particle Alpha Blend.shader", "Shader"},
    {205, "Particle Multiply.shader", "Shader"},
    {206, "Particle MultiplyDouble.shader", "Shader"},
    {207, "Particle Premultiply Blend.shader", "Shader"},
    {208, "Particle VertexLit Blended.shader", "Shader"},
    {9000, "Internal-GUITextureClip.shader", "Shader"},
    {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"},
    {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10101, "Font.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {10100, "Arial.ttf", "Material"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10300, "Default-Particle.psd", "Texture2D"},
    {10301, "Default-Particle.mat", "Material"},
    {10302, "Default-Diffuse.mat", "Material"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {12000, "Terrain", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
};

// Orders by the bytes of the name, then by class ID. Sorting and searching must both use this same
// order, or the bisection would miss entries that exist.
bool EntryLess(const BuiltinResourceEntry& a, const BuiltinResourceEntry& b)
{
    int order = std::strcmp(a.name, b.name);
    if (order != 0)
        return order < 0;
    return a.classID < b.classID;
}

} // namespace

// A null function still marks the table ready, with the path set and no entries, so a later call
// with a real function returns at once and adds nothing.
void BuiltinResourceTable::Initialize(InstanceIDForFileAndLocalIDFunction* instanceIDFor)
{
    if (m_Ready)
        return;
    m_ResourceFilePath = kResourceFilePath;
    m_Ready = true;
    if (!instanceIDFor)
        return;
    for (const BuiltinResourceRow& row : kBuiltinResources)
    {
        const int classID = Object::CStringToClassID(row.className);
        if (classID < 0)
            continue; // that class is not part of this build
        const int instanceID = instanceIDFor(m_ResourceFilePath, row.localIdentifierInFile);
        // The entry keeps the row's name pointer without copying it; that is sound because the
        // names are string literals, which live as long as the program.
        m_Entries.push_back(BuiltinResourceEntry{row.name, classID, row.localIdentifierInFile, instanceID});
    }
    // The lookup bisects, so the entries must be in order before the first request.
    std::sort(m_Entries.begin(), m_Entries.end(), EntryLess);
}

// The class must equal the registered one: asking for a base class of the row's class finds no
// entry.
Object* BuiltinResourceTable::GetResource(int classID, const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The two zeros are placeholders that the comparison never reads.
    const BuiltinResourceEntry key{name, classID, 0, 0};
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key, EntryLess);
    // The search yields the first entry not less than the key, which may be a neighbour. With
    // shaders registered, "Box.fbx" lands on "Camera-DepthNormalTexture.shader", so name and class
    // are both compared again.
    if (found == m_Entries.end() || found->classID != classID || std::strcmp(found->name, name) != 0)
        return nullptr;

    Object* object = PPtr<Object>(found->instanceID);
    // Tests the class of the object itself, not the one in the table; a derived class passes. The
    // typed overload relies on this for its unchecked static_cast.
    if (object && Object::IsClassIDDerivedFromChecked(object->GetClassIDVirtual(), classID))
        return object;
    // Reported under the resource manager's fixed source line.
    ReportLogMessageString(std::string("The resource ") + name + " could not be loaded from the resource file!", 0,
                           "Runtime/Misc/ResourceManager", 692, kLogModeError, 0, 0);
    return nullptr;
}

BuiltinResourceTable& GetBuiltinResourceTable()
{
    // The table lives in the player's runtime state, which must exist before this is called.
    return gPlayerRuntimeState->builtinResources;
}

void InitializeBuiltinResources(BuiltinResourceTable::InstanceIDForFileAndLocalIDFunction* instanceIDFor)
{
    GetBuiltinResourceTable().Initialize(instanceIDFor);
}

} // namespace Mirel

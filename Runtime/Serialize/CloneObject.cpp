/*
 * Copies an object, or a game object with its components and children, by writing each original to
 * memory and reading it back into a newly produced object of the same class. A table of (original
 * ID, copy ID) pairs drives the work: CloneObject fills and sorts it, then copies data and remaps
 * references by it, and AwakeClonedObjects walks it last. CloneObject and InstantiateObject return
 * copies that have not been awakened, so their callers must pass the table on; InstantiateObjectAt
 * and CloneObjectNamed do this themselves.
 */
#include "Runtime/Serialize/CloneObject.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Utilities/BlockAllocator.h"
#include "Runtime/Utilities/TemporaryAllocator.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Mirel
{

namespace
{

// Remap options of cloning: references flagged kClearReferenceFlag become 0.
constexpr uint32_t kCloneRemapOptions = 6;

// Walks depth first, listing each game object and its components before its children. The
// recursion goes as deep as the hierarchy.
void CollectTransformHierarchy(Transform& transform, std::vector<Object*>& out)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
    {
        out.push_back(gameObject);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (Component* component = gameObject->GetComponentPtrAtIndex(i))
                out.push_back(component);
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        if (Transform* child = transform.GetChild(i))
            CollectTransformHierarchy(*child, out);
    }
}

// What a clone of the source copies: the game object's sub-hierarchy for a
// game object or an attached component, else the object alone.
void CollectObjectsToClone(Object& source, std::vector<Object*>& out)
{
    GameObject* gameObject = CastToGameObject(&source);
    if (!gameObject)
    {
        if (Component* component = CastToComponent(&source))
            gameObject = component->GetGameObjectPtr();
    }
    if (!gameObject)
    {
        out.push_back(&source);
        return;
    }
    if (Transform* transform = gameObject->QueryComponent<Transform>())
    {
        CollectTransformHierarchy(*transform, out);
        return;
    }
    out.push_back(gameObject);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (Component* component = gameObject->GetComponentPtrAtIndex(i))
            out.push_back(component);
    }
}

void AppendCloneSuffix(Object& copy)
{
    std::string name = copy.GetName();
    name += "(Clone)";
    copy.SetName(name.c_str());
}

} // namespace

GameObject* CastToGameObject(Object* object)
{
    return ObjectCast<GameObject>(object);
}

Component* CastToComponent(Object* object)
{
    return ObjectCast<Component>(object);
}

// The table should come in empty: pairs already in it would be copied and remapped again.
Object* CloneObject(Object& source, RemapTable& remappedIDs)
{
    std::vector<Object*> sources;
    CollectObjectsToClone(source, sources);

    // One lock spans all the Produce calls, which use the NoLock mode. An object that cannot be
    // produced gets no pair.
    Object::LockObjectMap();
    for (Object* object : sources)
    {
        Object* copy = Object::Produce(object->GetClassIDVirtual(), 0, nullptr, kCreateObjectDefaultNoLock);
        if (copy)
            remappedIDs.emplace_back(object->GetInstanceID(), copy->GetInstanceID());
    }
    Object::UnlockObjectMap();
    std::sort(remappedIDs.begin(), remappedIDs.end());

    {
        // The byte stream goes through 256-byte blocks of the per-frame
        // scratch memory, reused for every object of the clone.
        TemporaryAllocator allocator(GetFrameBlockAllocator());
        // Declared after the allocator, so that it is destroyed first and can still return its
        // blocks.
        BlockMemoryCacher cacher(&allocator);
        for (const std::pair<int, int>& pair : remappedIDs)
        {
            Object* original = PPtrToObject(pair.first);
            Object* copy = Object::LookupInstanceIDNoLock(pair.second);
            if (!original || !copy)
                continue;

            CacheWriter writer;
            writer.Begin(cacher);
            // Options 0 write raw instance IDs, so after the read the copy still refers to the
            // originals.
            BinaryWriteTransfer write(writer, 0);
            original->VirtualTransferWrite(write);
            writer.Finish();

            CacheReader reader;
            // The length is the one Finish has just recorded, so bytes left in the blocks by a
            // longer earlier object are out of range.
            reader.Init(cacher, 0, cacher.GetLength());
            BinaryReadTransfer read(reader, 0);
            copy->VirtualTransferRead(read);
            reader.End();

            // Runs after the read, so a copied game object is set active whatever its source was.
            if (GameObject* gameObject = CastToGameObject(copy))
                gameObject->SetIsActiveInternal(true);
        }
    }

    // By now the copies exist and are filled, so with the pair (10, 57) a copy's reference to 10
    // can become 57.
    for (const std::pair<int, int>& pair : remappedIDs)
    {
        if (Object* copy = Object::LookupInstanceIDNoLock(pair.second))
            RemapReferences(*copy, remappedIDs, kCloneRemapOptions);
    }

    // The comparison looks at the first member alone, so the 0 plays no part. A source that got no
    // copy lands on another entry or the end, which gives null below.
    auto found =
        std::lower_bound(remappedIDs.begin(), remappedIDs.end(), std::make_pair(source.GetInstanceID(), 0),
                         [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
    if (found == remappedIDs.end() || found->first != source.GetInstanceID())
        return nullptr;
    return Object::LookupInstanceIDNoLock(found->second);
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation,
                          RemapTable& remappedIDs)
{
    Object* copy = CloneObject(source, remappedIDs);
    if (!copy)
        return nullptr;
    AppendCloneSuffix(*copy);

    // For a component, the position and rotation go to its game object's transform, while the
    // component's own copy is returned.
    GameObject* gameObject = CastToGameObject(copy);
    if (!gameObject)
    {
        if (Component* component = CastToComponent(copy))
            gameObject = component->GetGameObjectPtr();
    }
    if (gameObject)
    {
        if (Transform* transform = gameObject->QueryComponent<Transform>())
        {
            transform->SetPosition(position);
            transform->SetRotation(rotation);
        }
    }
    return copy;
}

Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    RemapTable remappedIDs;
    Object* copy = InstantiateObject(source, position, rotation, remappedIDs);
    // Runs even when the copy is null, since other objects of the hierarchy may have been
    // produced.
    AwakeClonedObjects(remappedIDs);
    return copy;
}

Object* CloneObjectNamed(Object& source)
{
    RemapTable remappedIDs;
    Object* copy = CloneObject(source, remappedIDs);
    if (copy)
        AppendCloneSuffix(*copy);
    AwakeClonedObjects(remappedIDs);
    return copy;
}

void AwakeClonedObjects(const RemapTable& remappedIDs)
{
    AwakeQueue queue;
    queue.Reserve(remappedIDs.size());
    for (const std::pair<int, int>& pair : remappedIDs)
    {
        Object* copy = Object::LookupInstanceIDNoLock(pair.second);
        // An ID that no longer resolves is skipped. The remaining copies are all added before
        // AwakeAll runs.
        if (!copy)
            continue;
        copy->SetObjectFlags(0);
        queue.Add(*copy);
    }
    queue.AwakeAll(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

} // namespace Mirel

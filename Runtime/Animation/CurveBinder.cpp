/*
 * Connects animation curves, named by path, class and attribute, to the values they drive. The
 * path leads to a transform, its game object to a component, and ResolveTarget turns the attribute
 * into an address or a material property, together with a type. BindCurves does this for a whole
 * set, keeps the set's indices in step with the bindings and lists the transforms to animate,
 * while SampleAnimation binds one curve at a time and writes its value at once. The type trees
 * behind the addresses are cached in the binder, which GetCurveBinder creates on demand and which
 * lives until CleanupCurveBinder.
 */
#include "Runtime/Animation/CurveBinder.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationScriptBridge.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdlib>
#include <string>
#include <unordered_set>

namespace Mirel
{

namespace
{

CurveBinder* g_CurveBinder = nullptr;

// These names are both compared with a curve's attribute when binding and passed as the attribute
// by SampleAnimation, so the two uses have to stay the same text.
const char kLocalRotation[] = "m_LocalRotation";
const char kLocalPosition[] = "m_LocalPosition";
const char kLocalScale[] = "m_LocalScale";

// "[index]." prefix, property name, optional "." and component word.
bool ResolveMaterialAttribute(const char* attribute, BoundCurve& out)
{
    // "[1]._Color.g" gives material index 1, property "_Color" and component 1. Without a prefix
    // the index is 0; a prefix with no dot after it is refused.
    int index = 0;
    const char* name = attribute;
    if (attribute[0] == '[')
    {
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        index = std::atoi(attribute + 1);
        name = dot + 1;
    }
    const char* nameEnd = std::strchr(name, '.');
    const std::string property = nameEnd ? std::string(name, nameEnd) : std::string(name);
    FastPropertyName id;
    id.Init(property.c_str());

    int type = BoundCurve::kBindMaterialFloat;
    int component = 0;
    if (nameEnd != nullptr)
    {
        // Only the first letter of the word decides the kind, while scale and offset take their
        // axis from the last letter of the whole attribute: a word starting with 'o' in an
        // attribute ending in 'y' gives component 3.
        const char* word = nameEnd + 1;
        const size_t length = std::strlen(attribute);
        const char last = length ? attribute[length - 1] : '\0';
        type = BoundCurve::kBindMaterialColor;
        switch (word[0])
        {
        // A lone "r" is the first colour component; any longer word starting with 'r' selects the
        // texture value instead.
        case 'r':
            if (word[1] != '\0')
                type = BoundCurve::kBindMaterialTextureValue;
            component = 0;
            break;
        case 'x':
            component = 0;
            break;
        case 'y':
        case 'g':
            component = 1;
            break;
        case 'z':
        case 'b':
            component = 2;
            break;
        case 'w':
        case 'a':
            component = 3;
            break;
        case 's':
            type = BoundCurve::kBindMaterialScaleOffset;
            component = last == 'x' ? 0 : 1;
            break;
        case 'o':
            type = BoundCurve::kBindMaterialScaleOffset;
            component = last == 'x' ? 2 : 3;
            break;
        // Also reached when nothing follows the dot, as in "_Color.".
        default:
            out.target = nullptr;
            out.typeWord = 0;
            return false;
        }
    }
    out.target = nullptr;
    // This is still the material's index on the renderer. BindCurves later replaces it with a
    // position in its slot list, whereas BindCurve leaves it as it is.
    out.materialSlot = index;
    out.propertyID = id.index;
    // Property index 5 with component 2 gives 0x20000050 with the type in the lowest bits. Only 20
    // bits of the index fit here, so propertyID keeps the whole of it.
    out.typeWord = int((uint32_t(id.index) & 0xFFFFFu) << 4 | uint32_t(component) << 28 | uint32_t(type));
    return true;
}

// Material curves are bound to the game object's Renderer, which is what allows the later casts of
// the component to Renderer. Null when the game object has no matching component.
Component* FindTargetComponent(GameObject& gameObject, int classID, Object* script)
{
    if (classID == kMaterialClassID)
        return gameObject.QueryComponent<Renderer>();
    return FindScriptComponentByClass(gameObject, classID, script);
}

Transform* FindTransform(Transform& root, const char* path)
{
    return path[0] == '\0' ? &root : root.Find(path);
}

// The result is one bit that BindCurves ORs into its mask; 0 leaves the mask unchanged.
int ChangeMaskOf(const char* attribute)
{
    if (std::strcmp(attribute, kLocalRotation) == 0)
        return Transform::kRotationChanged;
    if (std::strcmp(attribute, kLocalPosition) == 0)
        return Transform::kPositionChanged;
    if (std::strcmp(attribute, kLocalScale) == 0)
        return Transform::kScaleChanged;
    return 0;
}

// Walks depth first and stops at a marked transform, so the list holds only the topmost ones: if a
// marked transform has a marked child, the child is not listed.
void CollectAnimatedTransforms(Transform& transform, const std::unordered_set<Transform*>& marked,
                               std::vector<Transform*>& out)
{
    if (marked.count(&transform))
    {
        out.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectAnimatedTransforms(*child, marked, out);
}

} // namespace

// Shifts in four bits per character and folds the top four bits back into bits 4 to 7, so the
// result always stays below 2^28. "ab" gives 0x61, then 0x610 + 0x62 = 0x672. The signed char cast
// gives bytes above 127 the same hash whether or not the platform's char is signed.
uint32_t HashCurveString(const char* text)
{
    uint32_t h = 0;
    for (const char* c = text; *c; ++c)
    {
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(*c)));
        const uint32_t g = h & 0xF0000000u;
        h = h ^ g ^ (g >> 24);
    }
    return h;
}

// The result is never 0 or 1, since both become 2. XOR ignores order and the script takes no part,
// so different curves can share a hash and equality needs a comparison of the fields themselves.
uint32_t CurveID::CalculateHash(const char* path, const char* attribute, int classID)
{
    const uint32_t hash = HashCurveString(path) ^ HashCurveString(attribute) ^ uint32_t(classID);
    return hash < 2 ? 2 : hash;
}

CurveBinder& GetCurveBinder()
{
    if (!g_CurveBinder)
        g_CurveBinder = new CurveBinder();
    return *g_CurveBinder;
}

// Resetting the pointer lets a later GetCurveBinder start again with an empty cache. References
// obtained before this call are dead afterwards.
void CleanupCurveBinder()
{
    delete g_CurveBinder;
    g_CurveBinder = nullptr;
}

CurveBinder::~CurveBinder()
{
    for (auto& entry : m_TypeTrees)
        delete entry.second;
}

// Fills target and typeWord only; the caller sets targetObject. For the Transform class ID the
// component must really be a Transform, as the cast is unchecked. The addresses point into the
// component itself, so a binding is usable only while that component lives.
bool CurveBinder::ResolveTarget(int classID, Component& component, const char* attribute, BoundCurve& out)
{
    out.target = nullptr;
    out.typeWord = 0;
    if (classID == kTransformClassID)
    {
        Transform& transform = static_cast<Transform&>(component);
        if (std::strcmp(attribute, kLocalPosition) == 0)
        {
            out.target = &transform.GetLocalPositionStorage();
            out.typeWord = BoundCurve::kBindPosition;
            return true;
        }
        if (std::strcmp(attribute, kLocalScale) == 0)
        {
            out.target = &transform.GetLocalScaleStorage();
            out.typeWord = BoundCurve::kBindScale;
            return true;
        }
        if (std::strcmp(attribute, kLocalRotation) == 0)
        {
            out.target = &transform.GetLocalRotationStorage();
            out.typeWord = BoundCurve::kBindRotation;
            return true;
        }
    }
    // No address is stored for a material: the target stays null, and the value is written through
    // the renderer, material index and property.
    if (classID == kMaterialClassID)
        return ResolveMaterialAttribute(attribute, out);
    // Script fields differ from script to script: the scripting side finds them.
    if (classID == kMonoBehaviourClassID || component.GetClassIDVirtual() == kMonoBehaviourClassID)
    {
        AnimationScriptBridge* bridge = GetAnimationScriptBridge();
        void* target = nullptr;
        int type = 0;
        if (!bridge || !bridge->ResolveScriptField(component, attribute, target, type) || target == nullptr)
            return false;
        out.target = target;
        out.typeWord = type;
        return true;
    }

    // Keyed by the class the component really has: a curve may name a base
    // class (or any number) and the offsets are those of the object found.
    TypeTree*& tree = m_TypeTrees[component.GetClassIDVirtual()];
    // Built from the first component met of this class and reused for later ones. The reference
    // into the map is what stores the new tree there.
    if (tree == nullptr)
    {
        tree = new TypeTree();
        BuildTypeTree(component, *tree);
    }
    const TypeTree* node = tree->FindByPath(attribute);
    // An offset of -1 gives no address to write to, so such a field cannot be bound.
    if (node == nullptr || node->m_ByteOffset == -1)
        return false;
    int type = 0;
    if (node->m_Type == "float")
        type = BoundCurve::kBindFloat;
    else if (node->m_Type == "bool" || (node->m_Type == "UInt8" && (node->m_MetaFlag & 0x100)))
        type = BoundCurve::kBindBool;
    else
        return false;
    out.target = reinterpret_cast<char*>(static_cast<Object*>(&component)) + node->m_ByteOffset;
    out.typeWord = type;
    return true;
}

// Binds a single curve without touching any slot list. It returns false when the transform, the
// component or the attribute is not found, and the caller then skips the curve.
bool CurveBinder::BindCurve(const CurveID& id, BoundCurve& out, Transform& root)
{
    Transform* transform = FindTransform(root, id.path);
    GameObject* gameObject = transform ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return false;
    Component* component = FindTargetComponent(*gameObject, id.classID, id.script);
    if (component == nullptr || !ResolveTarget(id.classID, *component, id.attribute, out))
        return false;
    out.targetObject = component;
    return true;
}

// The set's values must be distinct indices from 0 to size - 1, as they address the bindings
// directly. Curves that cannot be bound are erased from the set and the rest renumbered, so
// indices read before the call may no longer hold. The material slots are not cleared but
// extended, so existing slots keep their positions.
void CurveBinder::BindCurves(CurveBindingSet& set, Transform& root, Animation::Bindings& bindings,
                             Animation::MaterialSlots& materialSlots, std::vector<Transform*>& animatedTransforms,
                             int& transformChangeMask)
{
    bindings.assign(set.size(), BoundCurve());
    animatedTransforms.clear();
    transformChangeMask = 0;
    std::unordered_set<Transform*> marked;
    std::vector<bool> kept(set.size(), false);
    bool erased = false;

    for (CurveBindingSet::iterator it = set.begin(); it != set.end(); ++it)
    {
        const CurveID& id = it->first;
        BoundCurve& binding = bindings[size_t(it->second)];
        binding = BoundCurve();
        Transform* transform = FindTransform(root, id.path);
        GameObject* gameObject = transform ? transform->GetGameObjectPtr() : nullptr;
        Component* component = gameObject ? FindTargetComponent(*gameObject, id.classID, id.script) : nullptr;
        if (component == nullptr || !ResolveTarget(id.classID, *component, id.attribute, binding))
        {
            erased = true;
            continue;
        }
        if (id.classID == kTransformClassID)
        {
            marked.insert(transform);
            transformChangeMask |= ChangeMaskOf(id.attribute);
        }
        binding.targetObject = component;
        // Relies on the material kinds being numbered from kBindMaterialFloat upwards, above the
        // other kinds.
        if (binding.GetType() >= BoundCurve::kBindMaterialFloat)
        {
            Renderer* renderer = static_cast<Renderer*>(component);
            const int materialIndex = binding.materialSlot;
            size_t slot = 0;
            // Curves on the same renderer and material share a slot. Starting from an empty list,
            // "[0]._Color.r", "[0]._Color.g" and "[1]._Color.r" on one renderer get slots 0, 0 and
            // 1.
            while (slot < materialSlots.size() &&
                   !(materialSlots[slot].materialIndex == materialIndex && materialSlots[slot].renderer == renderer))
                ++slot;
            if (slot == materialSlots.size())
            {
                AnimationMaterialSlot added;
                added.materialIndex = materialIndex;
                added.renderer = renderer;
                materialSlots.push_back(added);
            }
            binding.materialSlot = int(slot);
        }
        kept[size_t(it->second)] = true;
    }

    if (erased)
    {
        // Renumber the kept records in their order; drop the others.
        std::vector<int> renumbered(kept.size(), -1);
        // If the second of four curves failed, the new numbers are 0, -1, 1 and 2. Since next
        // never exceeds i, copying down in place overwrites no record that is still to be read.
        int next = 0;
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i])
            {
                renumbered[i] = next;
                bindings[size_t(next)] = bindings[i];
                ++next;
            }
        bindings.resize(size_t(next));
        for (CurveBindingSet::iterator it = set.begin(); it != set.end();)
        {
            const int index = renumbered[size_t(it->second)];
            // erase already returns the following element, so the iterator advances by hand only
            // for kept curves.
            if (index < 0)
                it = set.erase(it);
            else
            {
                it->second = index;
                ++it;
            }
        }
    }
    if (!bindings.empty())
        CollectAnimatedTransforms(root, marked, animatedTransforms);
}

// Poses the object once, without an Animation component and without keeping any bindings. A curve
// that has fewer than two keys or finds no target is skipped, and the others still apply.
void SampleAnimation(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    Transform* root = gameObject.QueryComponent<Transform>();
    if (root == nullptr)
        return;
    // A temporary state that serves only to wrap the time into the clip's range under the given
    // mode; it is never played.
    AnimationState wrapper;
    wrapper.Init(clip.GetName(), &clip, 0.0, wrapMode);
    const float t = wrapper.WrapTime(time);
    CurveBinder& binder = GetCurveBinder();

    for (QuaternionCurve& curve : clip.GetRotationCurves())
    {
        BoundCurve bound;
        // Interpolating the four components separately does not keep unit length, so the sampled
        // rotation is normalized before it is stored.
        if (curve.curve.GetKeyCount() < 2 ||
            !binder.BindCurve(CurveID(curve.path.c_str(), kTransformClassID, kLocalRotation, nullptr, 0), bound, *root))
            continue;
        *static_cast<Quaternionf*>(bound.target) = NormalizeSafe(curve.curve.EvaluateClamp(t));
        // The value was written straight into the component's storage, past any setter, so the
        // component is woken afterwards.
        bound.targetObject->AwakeObject(0);
    }
    for (int kind = 0; kind < 2; ++kind)
    {
        for (Vector3Curve& curve : kind == 0 ? clip.GetPositionCurves() : clip.GetScaleCurves())
        {
            BoundCurve bound;
            const char* attribute = kind == 0 ? kLocalPosition : kLocalScale;
            if (curve.curve.GetKeyCount() < 2 ||
                !binder.BindCurve(CurveID(curve.path.c_str(), kTransformClassID, attribute, nullptr, 0), bound, *root))
                continue;
            *static_cast<Vector3f*>(bound.target) = curve.curve.EvaluateClamp(t);
            bound.targetObject->AwakeObject(0);
        }
    }
    for (FloatCurve& curve : clip.GetFloatCurves())
    {
        BoundCurve bound;
        Object* script = Object::InstanceIDToObject(curve.script.GetInstanceID());
        if (curve.curve.GetKeyCount() < 2 ||
            !binder.BindCurve(CurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(), script, 0), bound,
                              *root))
            continue;
        const float value = curve.curve.EvaluateClamp(t);
        switch (bound.GetType())
        {
        case BoundCurve::kBindFloat:
            *static_cast<float*>(bound.target) = value;
            bound.targetObject->AwakeObject(0);
            break;
        // Values within 0.001 of zero count as false: 0.0005 writes 0, while 0.5 and -0.5 both
        // write 1.
        case BoundCurve::kBindBool:
            *static_cast<uint8_t*>(bound.target) = (value > 0.001f || value < -0.001f) ? 1 : 0;
            bound.targetObject->AwakeObject(0);
            break;
        default:
        {
            // BindCurve left the raw material index in materialSlot, so a temporary slot is put
            // together here in place of an entry in the component's list.
            AnimationMaterialSlot slot;
            slot.materialIndex = bound.materialSlot;
            slot.renderer = static_cast<Renderer*>(bound.targetObject);
            WriteMaterialBinding(bound, slot, value);
            break;
        }
        }
    }
}

} // namespace Mirel

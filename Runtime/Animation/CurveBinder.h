#pragma once

// Turns the text names of a clip's curve targets (a transform path below the
// animated game object, a class, an attribute and for script fields a
// script) into addresses and binding types, once per rebuild, so that the
// per-frame blending writes without lookups. The one-shot SampleAnimation
// binds the same way, anew each call.

#include "Runtime/Animation/Animation.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace Mirel
{

class AnimationClip;
class Component;
class GameObject;
class Transform;
class TypeTree;

// The hash of a curve's path or attribute text.
uint32_t HashCurveString(const char* text);

// The identity of one animated target; the strings belong to the clip.
struct CurveID
{
    const char* path = "";
    int classID = -1;
    const char* attribute = "";
    Object* script = nullptr;
    uint32_t hash = 0;

    CurveID() {}
    CurveID(const char* path_, int classID_, const char* attribute_, Object* script_, uint32_t hash_)
        : path(path_)
        , classID(classID_)
        , attribute(attribute_)
        , script(script_)
        , hash(hash_)
    {
    }
    // The hash of path, attribute and class; 0 and 1 become 2.
    static uint32_t CalculateHash(const char* path, const char* attribute, int classID);

    bool operator==(const CurveID& other) const
    {
        return hash == other.hash && classID == other.classID && script == other.script &&
               std::strcmp(path, other.path) == 0 && std::strcmp(attribute, other.attribute) == 0;
    }
};

struct CurveIDHasher
{
    size_t operator()(const CurveID& id) const { return id.hash; }
};

// Each distinct target and its index in the bindings.
typedef std::unordered_map<CurveID, int, CurveIDHasher> CurveBindingSet;

class CurveBinder
{
public:
    CurveBinder() {}
    ~CurveBinder();
    CurveBinder(const CurveBinder&) = delete;
    CurveBinder& operator=(const CurveBinder&) = delete;

    // Binds every record of the set; records whose target cannot be found
    // leave the set and the others are renumbered without gaps.
    void BindCurves(CurveBindingSet& set, Transform& root, Animation::Bindings& bindings,
                    Animation::MaterialSlots& materialSlots, std::vector<Transform*>& animatedTransforms,
                    int& transformChangeMask);
    // One target below the root; false when it cannot be found.
    bool BindCurve(const CurveID& id, BoundCurve& out, Transform& root);
    // The address and binding type of the attribute of the component.
    bool ResolveTarget(int classID, Component& component, const char* attribute, BoundCurve& out);

private:
    std::map<int, TypeTree*> m_TypeTrees;
};

// The process-wide binder, made on first use.
CurveBinder& GetCurveBinder();
void CleanupCurveBinder();

// Writes the clip's pose at the time (wrapped by the mode) into the game
// object and the objects below it; curves with fewer than two keys are left
// out. Nothing is cached.
void SampleAnimation(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);

} // namespace Mirel

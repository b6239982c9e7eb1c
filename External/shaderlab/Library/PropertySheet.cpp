/*
 * Stores shader property values in one map per kind and resolves them for drawing. The sheet's
 * Find methods answer null for a missing entry, and the free functions build the search through
 * own sheet, global sheet and neutral value on that. Texture entries hold raw pointers into the
 * same sheet's vector map or into the shared built-in values, so vectors and textures must be
 * copied and cleared together. Setting a texture's placement creates the entry on demand through
 * GetOrCreateTextureProperty, which also links the companion vectors.
 */
#include "External/shaderlab/Library/PropertySheet.h"

#include "External/shaderlab/Library/BuiltinShaderParamValues.h"
#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "External/shaderlab/Library/VectorVal.h"

#include <cmath>
#include <string>

namespace Mirel
{
namespace ShaderLab
{

namespace
{

// GetVector returns references to the zero vector, so it has to outlive the call and cannot be a
// local.
const Vector4f kZeroVector(0, 0, 0, 0);
const Vector4f kDefaultScaleOffset(1, 1, 0, 0);
const Vector4f kDefaultTexelSize(1, 1, 1, 1);

// The comparison is unsigned, which turns -1 (no name) into the largest value, so callers rule out
// -1 themselves.
bool IsBuiltinID(int id)
{
    return static_cast<unsigned>(id) > FastPropertyName::kOrdinaryLimit;
}

// Clears the tag bits, leaving the position within the built-in array. The kind of the name is
// lost here, so it has to be checked on the full ID.
int BuiltinIndex(int id)
{
    return static_cast<int>(static_cast<unsigned>(id) & ~static_cast<unsigned>(FastPropertyName::kTagMask));
}

// The built-in values of an index within the range of that kind, or null.
const Vector4f* BuiltinVector(int id)
{
    BuiltinShaderParamValues* values = GetBuiltinShaderParamValues();
    int index = BuiltinIndex(id);
    return values && index < kBuiltinVectorCount ? &values->vectors[index] : nullptr;
}

// The kind is tested as well as the index, because once the tag is stripped a vector or matrix
// name could have an index that also fits this array.
TexEnv* BuiltinTexEnv(int id)
{
    BuiltinShaderParamValues* values = GetBuiltinShaderParamValues();
    FastPropertyName name;
    name.index = id;
    int index = BuiltinIndex(id);
    return values && name.IsBuiltinTex() && index < kBuiltinTexCount ? &values->texEnvs[index] : nullptr;
}

// An environment counts only when a texture is assigned (ID not 0) and its bound dimension is the
// wanted one; a request for dimension 5 accepts whichever dimension is bound.
bool IsUsable(const TexEnv* texEnv, int dimension)
{
    return texEnv && texEnv->GetAssignedTextureID() != 0 &&
           (dimension == 5 || texEnv->GetBoundDimension() == dimension);
}

} // namespace

PropertySheet::~PropertySheet()
{
    Clear();
}

// The map holds plain pointers, so the environments are deleted by hand before the entries go. The
// companion pointers are not deleted: they refer to m_Vectors or to the built-in values.
void PropertySheet::Clear()
{
    for (std::pair<const int, TextureProperty>& entry : m_Textures)
        delete entry.second.texEnv;
    m_Textures.clear();
    m_Floats.clear();
    m_Vectors.clear();
    m_Matrices.clear();
}

// The vectors are copied before the textures so that EnsurePlacementVectors finds the copied "_ST"
// and "_TexelSize" entries and links to them. Copying the source's TextureProperty as it stands
// would leave pointers into the source's map and two owners of one environment.
void PropertySheet::CopyFrom(const PropertySheet& source)
{
    // Clear would otherwise destroy the very contents about to be copied.
    if (&source == this)
        return;
    Clear();
    m_Floats = source.m_Floats;
    m_Vectors = source.m_Vectors;
    m_Matrices = source.m_Matrices;
    for (const std::pair<const int, TextureProperty>& entry : source.m_Textures)
    {
        TextureProperty copy;
        copy.texEnv = new TexEnv(*entry.second.texEnv);
        EnsurePlacementVectors(entry.first, copy);
        if (entry.second.scaleOffset && copy.scaleOffset)
            *copy.scaleOffset = *entry.second.scaleOffset;
        if (entry.second.texelSize && copy.texelSize)
            *copy.texelSize = *entry.second.texelSize;
        m_Textures.emplace(entry.first, copy);
    }
}

// An estimate from flat costs per entry plus a fixed 96: two floats and one vector give 2 * 8 + 20
// + 96 = 132. Map overhead and the size of the texture environments are not measured.
int PropertySheet::GetMemoryFootprint() const
{
    return static_cast<int>(m_Floats.size() * 8 + m_Vectors.size() * 20 + m_Matrices.size() * 68 +
                            m_Textures.size() * 16 + 96);
}

bool PropertySheet::HasProperty(int id) const
{
    return m_Floats.count(id) || m_Vectors.count(id) || m_Matrices.count(id) || m_Textures.count(id);
}

// Answers true when the entry is new. An existing one is overwritten in place, so companion
// pointers to it stay valid and see the new value.
bool PropertySheet::SetVector(int id, const Vector4f& value)
{
    std::pair<Vectors::iterator, bool> result = m_Vectors.insert(Vectors::value_type(id, value));
    if (!result.second)
        result.first->second = value;
    return result.second;
}

void PropertySheet::SetVectorComponent(int id, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    Vectors::iterator found = m_Vectors.find(id);
    // A missing vector starts as zeros, so setting component 2 to 5 on a new ID gives (0, 0, 5,
    // 0).
    if (found == m_Vectors.end())
        found = m_Vectors.insert(Vectors::value_type(id, kZeroVector)).first;
    found->second[index] = value;
}

// As with SetVector, true means the entry was not there before.
bool PropertySheet::SetMatrix(int id, const Matrix4x4f& value)
{
    std::pair<Matrices::iterator, bool> result = m_Matrices.insert(Matrices::value_type(id, value));
    if (!result.second)
        result.first->second = value;
    return result.second;
}

// The environment receives the value as given, while the companion vector receives the scale
// components (0 and 1) multiplied by the environment's UV scale. With a UV scale of 0.5 in x,
// setting component 0 to 2 stores 1 in the vector; offsets (2 and 3) are stored unchanged.
void PropertySheet::SetTextureScaleOffsetComponent(int id, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    TextureProperty& property = GetOrCreateTextureProperty(id);
    property.texEnv->SetPlacementComponent(index, value);
    // The pointer stays null when the companion name is built in but there are no built-in values.
    if (!property.scaleOffset)
        return;
    if (index == 0)
        value *= property.texEnv->GetUVScaleX();
    else if (index == 1)
        value *= property.texEnv->GetUVScaleY();
    (*property.scaleOffset)[index] = value;
}

// Creates the property when absent. The rotation goes to the environment alone; no companion
// vector is updated here.
void PropertySheet::SetTextureRotation(int id, float degrees)
{
    GetOrCreateTextureProperty(id).texEnv->SetRotation(degrees);
}

// Null means absent, which lets the resolvers tell a stored 0 from a missing value. The pointer
// leads into the map and is valid until the sheet is cleared, which CopyFrom also does to its
// target.
const float* PropertySheet::FindFloat(int id) const
{
    Floats::const_iterator found = m_Floats.find(id);
    return found != m_Floats.end() ? &found->second : nullptr;
}

const Vector4f* PropertySheet::FindVector(int id) const
{
    Vectors::const_iterator found = m_Vectors.find(id);
    return found != m_Vectors.end() ? &found->second : nullptr;
}

const Matrix4x4f* PropertySheet::FindMatrix(int id) const
{
    Matrices::const_iterator found = m_Matrices.find(id);
    return found != m_Matrices.end() ? &found->second : nullptr;
}

// The sheet keeps ownership; callers may change the environment but must not delete it.
TexEnv* PropertySheet::FindTexEnv(int id) const
{
    Textures::const_iterator found = m_Textures.find(id);
    return found != m_Textures.end() ? found->second.texEnv : nullptr;
}

const TextureProperty* PropertySheet::FindTextureProperty(int id) const
{
    Textures::const_iterator found = m_Textures.find(id);
    return found != m_Textures.end() ? &found->second : nullptr;
}

// The returned reference survives later insertions, since std::map does not move its elements.
// Only pointers are copied into the map, so the entry takes over the new environment.
TextureProperty& PropertySheet::GetOrCreateTextureProperty(int id)
{
    Textures::iterator found = m_Textures.find(id);
    if (found != m_Textures.end())
        return found->second;
    TextureProperty property;
    property.texEnv = new TexEnv();
    EnsurePlacementVectors(id, property);
    return m_Textures.emplace(id, property).first->second;
}

// For a property named "_MainTex" this links "_MainTex_ST", starting at (1, 1, 0, 0), and
// "_MainTex_TexelSize", starting at (1, 1, 1, 1). Pointers already set are left alone. The links
// rely on std::map keeping element addresses stable; a container that relocates its elements would
// break them.
void PropertySheet::EnsurePlacementVectors(int id, TextureProperty& property)
{
    FastPropertyName name;
    name.index = id;
    const std::string base = name.GetName();
    struct Companion
    {
        Vector4f** pointer;
        const char* suffix;
        const Vector4f* initial;
    };
    const Companion companions[] = {
        {&property.scaleOffset, "_ST", &kDefaultScaleOffset},
        {&property.texelSize, "_TexelSize", &kDefaultTexelSize},
    };
    for (const Companion& companion : companions)
    {
        if (*companion.pointer)
            continue;
        const std::string vectorName = base + companion.suffix;
        int builtin = 0;
        if (GetBuiltinVectorParamIndex(vectorName.c_str(), &builtin))
        {
            // A built-in companion is shared by all sheets and gets no entry in m_Vectors.
            BuiltinShaderParamValues* values = GetBuiltinShaderParamValues();
            *companion.pointer = values ? &values->vectors[builtin] : nullptr;
            continue;
        }
        int vectorID = GetPropertyID(vectorName.c_str());
        // The insertion keeps an existing entry, so a vector set before its texture property was
        // made retains its value.
        Vectors::iterator entry = m_Vectors.insert(Vectors::value_type(vectorID, *companion.initial)).first;
        *companion.pointer = &entry->second;
    }
}

// A built-in ID reads the x component of a built-in vector and never consults either sheet.
float GetFloat(const PropertySheet* sheet, int id)
{
    if (id == -1)
        return 0.0f;
    if (IsBuiltinID(id))
    {
        const Vector4f* builtin = BuiltinVector(id);
        return builtin ? builtin->x : 0.0f;
    }
    if (const float* value = sheet ? sheet->FindFloat(id) : nullptr)
        return *value;
    const PropertySheet* global = GetGlobalProperties();
    if (const float* value = global ? global->FindFloat(id) : nullptr)
        return *value;
    return 0.0f;
}

// The reference may lead into a sheet or the built-in values, so it follows later changes there;
// take a copy to keep the present value.
const Vector4f& GetVector(const PropertySheet* sheet, int id)
{
    if (id == -1)
        return kZeroVector;
    if (IsBuiltinID(id))
    {
        const Vector4f* builtin = BuiltinVector(id);
        return builtin ? *builtin : kZeroVector;
    }
    if (const Vector4f* value = sheet ? sheet->FindVector(id) : nullptr)
        return *value;
    const PropertySheet* global = GetGlobalProperties();
    if (const Vector4f* value = global ? global->FindVector(id) : nullptr)
        return *value;
    return kZeroVector;
}

const Matrix4x4f& GetMatrix(const PropertySheet* sheet, int id)
{
    if (id == -1)
        return Matrix4x4f::identity;
    FastPropertyName name;
    name.index = id;
    if (!IsBuiltinID(id))
    {
        if (const Matrix4x4f* value = sheet ? sheet->FindMatrix(id) : nullptr)
            return *value;
        const PropertySheet* global = GetGlobalProperties();
        if (const Matrix4x4f* value = global ? global->FindMatrix(id) : nullptr)
            return *value;
        return Matrix4x4f::identity;
    }
    BuiltinShaderParamValues* values = GetBuiltinShaderParamValues();
    int index = BuiltinIndex(id);
    // The kind is checked before indexing, so a built-in vector or texture name yields identity.
    if (name.IsBuiltinMatrix() && values && index < kBuiltinMatrixCount)
        return values->matrices[index];
    return Matrix4x4f::identity;
}

// An ordinary ID tries the sheet's own environment, then the property that environment names as
// its default, then the global entry of the same ID. ID -1, and a search that finds nothing
// usable, end at the default environment, which is null for a dimension outside 0 to 5.
TexEnv* GetTexEnv(const PropertySheet* sheet, int id, int dimension)
{
    if (IsBuiltinID(id) && id != -1)
    {
        TexEnv* builtin = BuiltinTexEnv(id);
        if (IsUsable(builtin, dimension))
            return builtin;
    }
    else if (id != -1)
    {
        TexEnv* own = sheet ? sheet->FindTexEnv(id) : nullptr;
        if (IsUsable(own, dimension))
            return own;
        // Reached when the sheet has the property but its texture is unset or of another
        // dimension. The default name wins over a global value of the same ID.
        if (own && own->GetDefaultTextureName() != -1)
        {
            int defaultName = own->GetDefaultTextureName();
            TexEnv* fallback = nullptr;
            if (IsBuiltinID(defaultName))
                fallback = BuiltinTexEnv(defaultName);
            else if (GetGlobalProperties())
                fallback = GetGlobalProperties()->FindTexEnv(defaultName);
            if (IsUsable(fallback, dimension))
                return fallback;
        }
        TexEnv* global = GetGlobalProperties() ? GetGlobalProperties()->FindTexEnv(id) : nullptr;
        if (IsUsable(global, dimension))
            return global;
    }
    return GetDefaultTexEnv(dimension);
}

// Unlike GetTexEnv, this does not ask whether a texture is assigned, so an empty entry in the
// sheet still hides the global one. Both results are -1 when no environment is found.
void GetTexEnvInfo(const PropertySheet* sheet, int id, int* boundDimension, int* texGenMode)
{
    TexEnv* found = nullptr;
    if (id != -1 && IsBuiltinID(id))
        found = BuiltinTexEnv(id);
    else if (id != -1)
    {
        found = sheet ? sheet->FindTexEnv(id) : nullptr;
        if (!found && GetGlobalProperties())
            found = GetGlobalProperties()->FindTexEnv(id);
    }
    *boundDimension = found ? found->GetBoundDimension() : -1;
    *texGenMode = found ? found->GetTexGen() : -1;
}

// An ID of -1 marks a literal number; otherwise the value comes from the property.
float Resolve(const PropertySheet* sheet, const FloatVal& value)
{
    return value.id == -1 ? value.val : GetFloat(sheet, value.id);
}

// An ID on the whole vector takes precedence. Without one, the components resolve separately, so
// literals and float properties can be mixed.
Vector4f Resolve(const PropertySheet* sheet, const VectorVal& value)
{
    if (value.id != -1)
        return GetVector(sheet, value.id);
    return Vector4f(Resolve(sheet, value.val[0]), Resolve(sheet, value.val[1]), Resolve(sheet, value.val[2]),
                    Resolve(sheet, value.val[3]));
}

// Applies no test of dimension or assigned texture, unlike the default-name step of GetTexEnv.
int GetDefaultNameTextureID(int defaultName)
{
    if (defaultName == -1)
        return 0;
    TexEnv* texEnv = nullptr;
    if (IsBuiltinID(defaultName))
        texEnv = BuiltinTexEnv(defaultName);
    else if (GetGlobalProperties())
        texEnv = GetGlobalProperties()->FindTexEnv(defaultName);
    return texEnv ? texEnv->GetEffectiveTextureID() : 0;
}

} // namespace ShaderLab
} // namespace Mirel

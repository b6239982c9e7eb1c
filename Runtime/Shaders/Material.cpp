/*
 * Keeps a material's saved values and the runtime sheet that passes read in step. The sheet is
 * built on first need from the shader's defaults with the saved values on top, and is thrown away
 * when the shader changes or the object awakes. Setters write the sheet and, where an entry
 * already exists, the saved value too, so only saved edits survive a rebuild. Building also picks
 * the render queue and puts the material on its shader's list of users; clearing takes it off
 * again.
 */
#include "Runtime/Shaders/Material.h"

#include "External/shaderlab/Library/IntShader.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/Graphics/GraphicsSeams.h"
#include "Runtime/Graphics/PropertySheetTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersState.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <memory>
#include <set>

namespace Mirel
{

namespace
{

const int kDefaultQueue = 2000;
// The top bit marks a queue chosen by hand. SetCustomRenderQueue(3000) stores 0x80000BB8,
// BuildProperties sees the bit and keeps it, and GetRenderQueue masks it off to give 3000.
const unsigned kExplicitQueueBit = 0x80000000u;
const int kEditModeInstantiateLine = 369;

Material* ProduceMaterial()
{
    Material* material = static_cast<Material*>(Object::Produce(kMaterialClassID));
    return material;
}

} // namespace

// With a null lookup, GetInstantiatedMaterial returns null when it is given no material.
void SetBuiltinMaterialLookup(Material* (*lookup)(const char* name))
{
    gGraphicsSeams.builtinMaterialLookup = lookup;
    SeamRegistry::Note("SetBuiltinMaterialLookup", lookup);
}

Material::Material(BaseAllocator* allocator, ObjectCreationMode mode)
    : NamedObject(allocator, mode)
    , m_Properties(nullptr)
    , m_RenderQueue(kDefaultQueue)
    , m_Owner(0)
    , m_ShaderUserNode(this)
{
}

// The node must leave the shader's list before the material's memory goes. The shared state is
// fetched with TryGet because it may not exist at this point, and its fallback pointer is cleared
// so that GetInternalFallback makes a new material instead of returning this one.
Material::~Material()
{
    delete m_Properties;
    m_Properties = nullptr;
    m_ShaderUserNode.RemoveFromList();
    ShadersState* state = gShadersState.TryGet();
    if (state && state->internalFallback == this)
        state->internalFallback = nullptr;
}

void Material::AwakeObject(int mode)
{
    NamedObject::AwakeObject(mode);
    ClearRuntimeProperties();
}

void Material::Reset()
{
    NamedObject::Reset();
    ClearRuntimeProperties();
    // The saved values have to be emptied first: AddShaderPropertiesToSaved keeps entries that are
    // already there, so old values would otherwise survive the reset.
    m_SavedProperties = MirelPropertySheet();
    Shader* shader = GetShader();
    if (shader)
    {
        // MakeProperties gives a sheet the caller owns; it is needed only while its values are
        // copied.
        std::unique_ptr<ShaderLab::PropertySheet> defaults(shader->MakeProperties());
        AddShaderPropertiesToSaved(*defaults);
    }
    BuildProperties();
}

int Material::GetMemoryFootprint() const
{
    return static_cast<int>(sizeof(Material)) + (m_Properties ? m_Properties->GetMemoryFootprint() : 0);
}

// Can still be null when there is no default shader either, which is why callers check.
Shader* Material::GetShader() const
{
    Shader* shader = m_Shader;
    if (!shader)
        shader = Shader::GetDefault();
    return shader;
}

// The saved values stay as they are, including those the new shader does not declare. The sheet
// and the link to the new shader are made at the next GetProperties.
void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    ClearRuntimeProperties();
}

int Material::GetPassCount()
{
    Shader* shader = GetShader();
    return shader ? shader->GetPassCount() : 0;
}

// The first call after a change of shader also builds the sheet, through GetProperties.
const ChannelAssigns* Material::SetPass(int passIndex)
{
    Shader* shader = GetShader();
    if (!shader)
        return nullptr;
    return shader->ApplyPass(0, passIndex, &GetProperties());
}

// Draws with a shader other than the material's own. The sheet is still the one built for the
// material's shader, so it holds that shader's defaults and not those of the one passed in.
const ChannelAssigns* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
    if (!shader)
        return nullptr;
    return shader->ApplyPass(subShaderIndex, passIndex, &GetProperties());
}

ShaderLab::PropertySheet& Material::GetProperties()
{
    if (!m_Properties)
        BuildProperties();
    return *m_Properties;
}

void Material::ClearRuntimeProperties()
{
    delete m_Properties;
    m_Properties = nullptr;
    m_ShaderUserNode.RemoveFromList();
}

// Replaces any existing sheet. If the shader declares a float with default 0.5 and the saved value
// is 0.8, the sheet gets 0.8; a saved float the shader does not declare stays out of the sheet but
// remains saved, and is used again if a later shader declares it.
void Material::BuildProperties()
{
    delete m_Properties;
    m_Properties = nullptr;
    Shader* shader = GetShader();
    // Without the explicit bit the shader's queue replaces the stored one on every build, so the
    // queue follows a change of shader.
    if ((unsigned(m_RenderQueue) & kExplicitQueueBit) == 0 && shader && shader->GetShaderLabShader())
        m_RenderQueue = shader->GetShaderLabShader()->GetQueue();
    m_Properties = shader ? shader->MakeProperties() : new ShaderLab::PropertySheet();

    // Only what the shader declares is carried into the sheet.
    std::vector<int> floats;
    // The IDs are collected first so that the loop that sets values does not walk the container it
    // is writing to. Vectors and textures do the same.
    for (const auto& entry : m_Properties->GetFloats())
        floats.push_back(entry.first);
    for (int id : floats)
    {
        auto saved = m_SavedProperties.m_Floats.find(id);
        if (saved != m_SavedProperties.m_Floats.end())
            m_Properties->SetFloat(id, saved->second);
    }
    std::vector<int> vectors;
    for (const auto& entry : m_Properties->GetVectors())
        vectors.push_back(entry.first);
    for (int id : vectors)
    {
        auto saved = m_SavedProperties.m_Colors.find(id);
        if (saved != m_SavedProperties.m_Colors.end())
        {
            const ColorRGBAf& c = saved->second;
            m_Properties->SetVector(id, Vector4f{c.r, c.g, c.b, c.a});
        }
    }
    std::vector<int> textures;
    for (const auto& entry : m_Properties->GetTextures())
        textures.push_back(entry.first);
    for (int id : textures)
    {
        auto saved = m_SavedProperties.m_TexEnvs.find(id);
        if (saved == m_SavedProperties.m_TexEnvs.end())
            continue;
        const MirelTexEnv& env = saved->second;
        // The reference may be empty; the null texture is then passed on together with the saved
        // placement.
        Texture* texture = env.m_Texture;
        ShaderLab::SetSheetTextureWithPlacement(*m_Properties, id, texture, env.m_Scale.x, env.m_Scale.y,
                                                env.m_Offset.x, env.m_Offset.y, env.m_Pivot.x, env.m_Pivot.y,
                                                env.m_Rotation);
    }
    LinkToShader();
}

// Uses the stored reference and not GetShader, so a material that merely falls back to the default
// shader is not listed as its user.
void Material::LinkToShader()
{
    Shader* shader = m_Shader;
    if (shader)
        shader->AddMaterialUser(m_ShaderUserNode);
}

void Material::AddShaderPropertiesToSaved(const ShaderLab::PropertySheet& defaults)
{
    for (const auto& entry : defaults.GetFloats())
        m_SavedProperties.m_Floats.emplace(entry.first, entry.second);
    // A texture's own placement vectors are not colours.
    std::set<const Vector4f*> placement;
    // The sheet keeps these vectors among its ordinary ones. They are recognised by address, so a
    // real colour that happens to have the same value is still saved. A null pointer in the set
    // does no harm, as no entry has that address.
    for (const auto& entry : defaults.GetTextures())
    {
        placement.insert(entry.second.scaleOffset);
        placement.insert(entry.second.texelSize);
    }
    for (const auto& entry : defaults.GetVectors())
    {
        if (placement.count(&entry.second))
            continue;
        const Vector4f& v = entry.second;
        m_SavedProperties.m_Colors.emplace(entry.first, ColorRGBAf(v.x, v.y, v.z, v.w));
    }
    for (const auto& entry : defaults.GetTextures())
    {
        if (m_SavedProperties.m_TexEnvs.count(entry.first))
            continue;
        MirelTexEnv env;
        // Only scale and offset are taken from the shader's default. The texture reference is
        // saved empty, and pivot and rotation keep the initial values of MirelTexEnv.
        if (const ShaderLab::TexEnv* texEnv = entry.second.texEnv)
        {
            env.m_Texture = PPtr<Texture>(nullptr);
            env.m_Scale = Vector2f(texEnv->GetPlacement(ShaderLab::TexEnv::kPlacementScaleX),
                                   texEnv->GetPlacement(ShaderLab::TexEnv::kPlacementScaleY));
            env.m_Offset = Vector2f(texEnv->GetPlacement(ShaderLab::TexEnv::kPlacementOffsetX),
                                    texEnv->GetPlacement(ShaderLab::TexEnv::kPlacementOffsetY));
        }
        m_SavedProperties.m_TexEnvs.emplace(entry.first, env);
    }
}

// Asks the runtime sheet, so the answer covers what the shader declares and what setters have
// added since the last build, not everything saved.
bool Material::HasProperty(int propertyID)
{
    return GetProperties().HasProperty(propertyID);
}

float Material::GetFloat(int propertyID)
{
    const float* value = GetProperties().FindFloat(propertyID);
    return value ? *value : 0.0f;
}

// A property without a saved entry changes in the sheet alone: GetFloat returns the new value
// until the sheet is cleared, and after that the shader's default, or 0 if the shader does not
// declare it. The other setters treat saved entries the same way.
void Material::SetFloat(int propertyID, float value)
{
    auto saved = m_SavedProperties.m_Floats.find(propertyID);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    GetProperties().SetFloat(propertyID, value);
}

ColorRGBAf Material::GetColor(int propertyID)
{
    const Vector4f* value = GetProperties().FindVector(propertyID);
    return value ? ColorRGBAf(value->x, value->y, value->z, value->w) : ColorRGBAf(0, 0, 0, 0);
}

void Material::SetColor(int propertyID, const ColorRGBAf& color)
{
    auto saved = m_SavedProperties.m_Colors.find(propertyID);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    GetProperties().SetVector(propertyID, Vector4f{color.r, color.g, color.b, color.a});
}

// Components 0 to 3 are r, g, b and a, so component 3 with 0.5 changes only the alpha; other
// indices are ignored.
void Material::SetColorIndexed(int propertyID, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_Colors.find(propertyID);
    if (saved != m_SavedProperties.m_Colors.end())
    {
        float* channels[4] = {&saved->second.r, &saved->second.g, &saved->second.b, &saved->second.a};
        *channels[component] = value;
    }
    GetProperties().SetVectorComponent(propertyID, component, value);
}

// Reads the saved values, unlike GetFloat and GetColor, so a texture that SetTexture could put
// only into the sheet is not found here.
Texture* Material::GetTexture(int propertyID) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(propertyID);
    if (saved == m_SavedProperties.m_TexEnvs.end())
        return nullptr;
    return saved->second.m_Texture;
}

// Only the reference is replaced in the saved entry; its scale, offset, pivot and rotation stay.
void Material::SetTexture(int propertyID, Texture* texture)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(propertyID);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture);
    ShaderLab::SetSheetTexture(GetProperties(), propertyID, texture);
}

void Material::SetTextureScaleOffsetComponent(int propertyID, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_TexEnvs.find(propertyID);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        MirelTexEnv& env = saved->second;
        float* parts[4] = {&env.m_Scale.x, &env.m_Scale.y, &env.m_Offset.x, &env.m_Offset.y};
        *parts[component] = value;
    }
    GetProperties().SetTextureScaleOffsetComponent(propertyID, component, value);
}

void Material::SetTextureRotation(int propertyID, float degrees)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(propertyID);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Rotation = degrees;
    GetProperties().SetTextureRotation(propertyID, degrees);
}

Material* Material::CreateMaterial(Shader& shader, int hideFlags)
{
    Material* material = ProduceMaterial();
    if (!material)
        return nullptr;
    // The shader is not set yet, so Reset works with the default shader. AwakeObject drops the
    // sheet it built, and the steps below add the real shader's properties and build the final
    // sheet, which also sets the queue.
    material->Reset();
    material->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetObjectFlags(hideFlags);
    material->SetName(shader.GetName());
    material->m_Shader = PPtr<Shader>(&shader);
    std::unique_ptr<ShaderLab::PropertySheet> defaults(shader.MakeProperties());
    material->AddShaderPropertiesToSaved(*defaults);
    material->BuildProperties();
    return material;
}

// A copy is recognised only by its owner, so the caller has to keep the returned material and pass
// it in next time; passing the shared one again makes another copy.
Material* Material::GetInstantiatedMaterial(Material* material, Object* renderer, bool allowWithoutPlay)
{
    // The lookup finds nothing while no resource holds the material.
    if (!material && gGraphicsSeams.builtinMaterialLookup)
        material = gGraphicsSeams.builtinMaterialLookup("Default-Diffuse.mat");
    if (!material)
        return nullptr;
    const int rendererID = renderer ? renderer->GetInstanceID() : 0;
    // With owner 42, renderer 42 gets the same material back and renderer 57 gets a copy owned by
    // 57. ID 0 is excluded because shared materials have owner 0 and would be returned uncopied
    // when there is no renderer.
    if (material->m_Owner == rendererID && rendererID != 0)
        return material;
    // This only reports; the copy is made all the same.
    if (!allowWithoutPlay && !IsGamePlaying())
        ReportLogMessage("Instantiating material due to calling renderer.material during edit mode. This will leak "
                         "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                         0, "Runtime/Shaders/Material", kEditModeInstantiateLine, kLogModeError, rendererID, 0);
    Material* copy = ProduceMaterial();
    if (!copy)
        return nullptr;
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = rendererID;
    // An existing sheet is copied so that values set only there are not lost. Otherwise the copy
    // builds its own on first need.
    if (material->m_Properties)
    {
        copy->m_Properties = new ShaderLab::PropertySheet();
        copy->m_Properties->CopyFrom(*material->m_Properties);
    }
    // Copied raw, so a queue chosen by hand keeps its explicit bit in the copy.
    copy->m_RenderQueue = material->m_RenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    // Linking normally happens in BuildProperties, which a copy that received a finished sheet
    // does not go through.
    copy->LinkToShader();
    return copy;
}

Material* Material::GetInternalFallback()
{
    // A reference to the shared slot, so the assignment below fills it for later calls. If no
    // material can be made the slot stays null and the next call tries again.
    Material*& fallback = gShadersState->internalFallback;
    if (!fallback)
    {
        fallback = ProduceMaterial();
        if (!fallback)
            return nullptr;
        fallback->Reset();
        fallback->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
        fallback->SetObjectFlags(kHideAndDontSaveFlags);
    }
    return fallback;
}

// Only the shader reference and the saved values are stored here. The sheet is rebuilt after
// loading, while the render queue, even one chosen by hand, and the owner are not written.
template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader", kKeepReferenceFlag);
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}
MIREL_IMPLEMENT_TRANSFER(Material)

} // namespace Mirel

#include "Runtime/ExportGenerated/MirelEngineMaterialPropertyBlock.h"

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

#include <cstring>

namespace Mirel
{

namespace
{

// The class that declares the native pointer field, also for an object of a
// class derived from it.
MonoClass* DeclaringClass(MonoObject* block)
{
    MonoClass* klass = mono_object_get_class(block);
    while (klass && std::strcmp(mono_class_get_name(klass), "MaterialPropertyBlock") != 0)
        klass = mono_class_get_parent(klass);
    return klass;
}

MaterialPropertyBlock* NativeBlockOrRaise(MonoObject* self)
{
    MaterialPropertyBlock* block = GetNativePropertyBlock(self);
    if (!block)
        RaiseNullException();
    return block;
}

} // namespace

MaterialPropertyBlock* GetNativePropertyBlock(MonoObject* block)
{
    if (!block)
        return nullptr;
    MonoClass* klass = DeclaringClass(block);
    return klass ? ReadFirstField<MaterialPropertyBlock*>(block, klass) : nullptr;
}

void MaterialPropertyBlock_CUSTOM_InitBlock(MonoObject* self)
{
    MonoClass* klass = self ? DeclaringClass(self) : nullptr;
    if (!klass)
    {
        RaiseNullException();
        return;
    }
    WriteFirstField<MaterialPropertyBlock*>(self, klass, new MaterialPropertyBlock());
}

void MaterialPropertyBlock_CUSTOM_DestroyBlock(MonoObject* self)
{
    MaterialPropertyBlock* block = GetNativePropertyBlock(self);
    if (!block)
        return;
    WriteFirstField<MaterialPropertyBlock*>(self, DeclaringClass(self), nullptr);
    // Renderers drawing this frame may still hold the block; the last
    // reference frees it.
    if (block->Release())
        delete block;
}

void MaterialPropertyBlock_CUSTOM_Clear(MonoObject* self)
{
    if (MaterialPropertyBlock* block = NativeBlockOrRaise(self))
        block->Clear();
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor(MonoObject* self, int propertyID, const ColorRGBAf* color)
{
    // A full block drops the colour without error.
    if (MaterialPropertyBlock* block = NativeBlockOrRaise(self))
        block->AddColor(propertyID, *color);
}

} // namespace Mirel

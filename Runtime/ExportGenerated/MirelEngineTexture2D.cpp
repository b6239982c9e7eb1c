/*
 * Connects managed texture objects to native ones. Creation builds a native texture and binds it
 * to the managed object; the other calls resolve it again from that object and do nothing further
 * when there is none. SetPixels hands colors to the texture, and Apply then has it update its
 * image data. Both test readability first, so once Apply has given readability up, later calls of
 * either one stop at that test.
 */
#include "Runtime/ExportGenerated/MirelEngineTexture2D.h"

#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace Mirel
{

namespace
{

// False, after raising MirelException, for a texture whose pixels scripts
// may not touch.
bool CheckReadable(Texture2D& texture)
{
    if (texture.IsReadable())
        return true;
    RaiseMirelException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                        "make the texture readable in the Texture Import Settings.",
                        texture.GetName());
    return false;
}

// Formats that a load is asked to compress.
bool AsksForCompression(int format)
{
    return format == 10 || format == 11 || format == 12;
}

} // namespace

void Texture2D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int format, MonoBoolean mipmap)
{
    // No native texture is bound to self yet, so a plain null test stands where the other calls
    // resolve one.
    if (!self)
    {
        RaiseNullException();
        return;
    }
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID));
    if (!texture)
        return;
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipmap ? 1 : 0, 1))
    {
        // The texture is not bound to self yet, so no managed object would ever give it back; it
        // has to be destroyed here.
        DestroySingleObject(texture);
        RaiseMirelException("Failed to create texture because of invalid parameters.");
        return;
    }
    // Binding waits until initialization has succeeded, so a failed create leaves self unbound.
    // The awake call comes last and sees a texture that is both initialized and bound.
    BindManagedWrapper(self, texture);
    texture->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Texture2D_CUSTOM_SetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, MonoArray* colors,
                                int miplevel)
{
    Texture2D* texture = ScriptingObjectToObjectOrRaise<Texture2D>(self);
    if (!texture || !CheckReadable(*texture))
        return;
    // The array's length goes along because the block size does not tell it: a 4 by 4 block covers
    // 16 colors however many the script passed.
    texture->SetPixels(x, y, blockWidth, blockHeight, GetManagedArrayLength(colors),
                       GetManagedArrayElements<ColorRGBAf>(colors), miplevel, 0);
}

void Texture2D_CUSTOM_Apply(MonoObject* self, MonoBoolean updateMipmaps, MonoBoolean makeNoLongerReadable)
{
    Texture2D* texture = ScriptingObjectToObjectOrRaise<Texture2D>(self);
    if (!texture || !CheckReadable(*texture))
        return;
    if (makeNoLongerReadable)
    {
        // This must follow the readability test above; dropped any earlier, it would make this
        // very call refuse itself.
        texture->SetIsReadable(false);
        texture->MarkMadeUnreadable();
    }
    // A compressed format takes the second branch even when updateMipmaps is set, so its mip
    // levels are left alone.
    if (!IsCompressedTextureFormat(texture->GetTextureFormat()) && updateMipmaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
}

MonoBoolean Texture2D_CUSTOM_LoadImage(MonoObject* self, MonoArray* data)
{
    Texture2D* texture = ScriptingObjectToObjectOrRaise<Texture2D>(self);
    if (!texture)
        return false;
    // The format is read before the load, so it is the texture's present format that decides
    // whether compression is asked for.
    return LoadMemoryBufferIntoTexture(*texture, GetManagedArrayElements<uint8_t>(data),
                                       size_t(GetManagedArrayLength(data)),
                                       AsksForCompression(texture->GetTextureFormat()));
}

void Texture2D_CUSTOM_INTERNAL_CALL_Compress(MonoObject* self, MonoBoolean highQuality)
{
    // This player has no run-time compressor: the texture stays as it is.
    (void)highQuality;
    ScriptingObjectToObjectOrRaise<Texture2D>(self);
}

} // namespace Mirel

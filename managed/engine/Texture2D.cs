using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // An image texture that scripts can create, fill, load from PNG or JPEG
    // bytes and send to the graphics device.
    public sealed class Texture2D : Texture
    {
        // format is the engine's texture format number (for example 5 for
        // ARGB32); sizes or formats the engine refuses raise MirelException.
        public Texture2D(int width, int height, int format, bool mipmap)
        {
            Internal_Create(this, width, height, format, mipmap);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Create(Texture2D mono, int width, int height, int format, bool mipmap);

        // The whole of a mip level: colours row after row, the bottom row
        // first.
        public void SetPixels(Color[] colors, int miplevel)
        {
            int w = width >> miplevel;
            if (w < 1)
                w = 1;
            int h = height >> miplevel;
            if (h < 1)
                h = 1;
            SetPixels(0, 0, w, h, colors, miplevel);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors, int miplevel);

        // Sends the pixels to the device, rebuilding the mip levels first.
        public void Apply()
        {
            Apply(true, false);
        }

        // With makeNoLongerReadable the pixel memory is released after the
        // upload and scripts may no longer read or write it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Apply(bool updateMipmaps, bool makeNoLongerReadable);

        // Replaces size and pixels with a PNG or JPEG image. Bytes that are
        // neither leave an 8 x 8 placeholder image and give false.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool LoadImage(byte[] data);

        public void Compress(bool highQuality)
        {
            INTERNAL_CALL_Compress(this, highQuality);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Compress(Texture2D self, bool highQuality);
    }
}

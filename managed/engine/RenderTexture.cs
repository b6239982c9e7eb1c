namespace MirelEngine
{
    public class RenderTexture : Texture
    {
    }
}

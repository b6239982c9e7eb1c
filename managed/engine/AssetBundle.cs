namespace MirelEngine
{
    // A downloadable bundle of assets; scripts receive it from an
    // AssetBundleCreateRequest.
    public sealed class AssetBundle : Object
    {
    }
}

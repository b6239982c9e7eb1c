using System.Runtime.CompilerServices;

namespace MirelEngine
{
    public partial class AssetBundleCreateRequest
    {
        // The bundle the request made, loaded when it is not in memory; null
        // when there is none.
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}

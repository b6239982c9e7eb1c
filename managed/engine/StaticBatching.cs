namespace MirelEngine
{
    // Combines the meshes of the unmoving objects under a root into a few
    // shared meshes, so that objects with the same material and lightmap
    // draw together.
    public static class StaticBatching
    {
        // Every game object under the root (all loaded ones for a null root)
        // with a mesh filter and an enabled renderer joins a batch.
        public static void Combine(GameObject staticBatchRoot)
        {
            StaticBatchHelper.Combine(staticBatchRoot, true);
        }
    }
}

// Reads the input as the serialized data of a mesh (raw or compressed),
// awakes it as a load on the loading thread would (collision cooking, then
// the main thread's checks, adoption and upload to a null device), and uses
// it the way renderers, the skinning and scripts do: every sub-mesh drawn,
// the skin tables, the triangles read back. Any crash, sanitizer report or
// leak is a fault.
//
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes a raw and a
// compressed mesh with every channel into that folder (tools/fuzz.sh seeds
// with them).

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/DrawMeshSubset.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace MeshFuzzer
{

namespace
{

using namespace Mirel;

Mesh* NewMesh()
{
    return static_cast<Mesh*>(Object::Produce(Mesh::kClassID));
}

void WriteSeed(const std::string& folder, const char* name, Mesh& mesh)
{
    BlockMemoryCacher out;
    CacheWriter writer;
    writer.Begin(out);
    BinaryWriteTransfer transfer(writer);
    mesh.VirtualTransferWrite(transfer);
    writer.Finish();
    const std::vector<unsigned char> bytes = out.CopyBytes();
    if (FILE* file = std::fopen((folder + "/" + name).c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void WriteSeeds(const std::string& folder)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}};
    const Vector4f tangents[4] = {{1, 0, 0, 1}, {1, 0, 0, -1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const Vector2f uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 9}};
    BoneInfluence skin[4];
    for (int i = 0; i < 4; ++i)
        skin[i].weight[0] = 0.6f, skin[i].weight[1] = 0.4f, skin[i].boneIndex[1] = 1;
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetTangents(tangents, 4);
    mesh->SetUV(uv, 4);
    mesh->SetUV1(uv, 4);
    mesh->SetColors(colors, 4);
    mesh->SetBoneWeights(skin, 4);
    mesh->SetBindposes(poses, 2);
    mesh->SetSubMeshCount(2);
    const uint32_t list[] = {0, 1, 2, 1, 3, 2};
    const uint32_t strip[] = {0, 1, 2, 3};
    mesh->SetTriangles(list, 6, 0, false);
    mesh->SetTriangles(strip, 4, 1, true);
    mesh->SetMeshUsageFlags(kMeshUsageConvexCollision | kMeshUsageTriangleCollision);
    WriteSeed(folder, "raw-mesh", *mesh);
    mesh->SetMeshCompression(1);
    WriteSeed(folder, "compressed-mesh", *mesh);
    DestroySingleObject(mesh);
}

void Start()
{
    RegisterClassStartup<Mesh>();
    Object::InitializeAllClasses();
    SetGfxDevice(CreateGfxDeviceNull());
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
        WriteSeeds(folder);
}

} // namespace

int TestOneInput(const uint8_t* data, size_t size)
{
    MirelFuzz::InstallLayersOnce();
    static const bool started = (Start(), true);
    (void)started;
    MirelFuzz::SilenceLog();
    // The cache reader needs one block at least.
    if (size == 0)
        return 0;

    std::vector<unsigned char> copy(data, data + size);
    copy.push_back(0); // never an empty block
    unsigned char* blocks[1] = {copy.data()};
    MemoryCacherReadBlocks cache(blocks, size);
    CacheReader reader;
    reader.Init(cache, 0, size);
    Mesh* mesh = NewMesh();
    {
        BinaryReadTransfer transfer(reader);
        mesh->VirtualTransferRead(transfer);
    }
    mesh->AwakeFromLoadThreaded();
    mesh->AwakeFromLoad(kDidLoadThreaded);

    ChannelAssigns channels;
    const int targets[kShaderChannelCount] = {kVertexCompVertex,    kVertexCompNormal,    kVertexCompColor,
                                              kVertexCompTexCoord0, kVertexCompTexCoord1, kVertexCompTexCoord2};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        channels.Bind(channel, targets[channel]);
    for (int i = -1; i <= mesh->GetSubMeshCount(); ++i)
        DrawMeshSubset(channels, *mesh, i);
    for (int kind : {1, 2, 3, 4})
        mesh->GetSkinCache(kind);
    std::vector<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    for (int i = 0; i < mesh->GetSubMeshCount(); ++i)
        mesh->GetTriangleStrip(triangles, i);
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    DestroySingleObject(mesh);
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_Mesh", &TestOneInput);

} // namespace MeshFuzzer

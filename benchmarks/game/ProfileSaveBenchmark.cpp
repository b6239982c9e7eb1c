// The save an idle frame makes of a full profile (45 friends, both local
// tables filled with long names), and the waited save of pause and quit:
// the profile's own save through the save-file layer (temporary file, flush
// to disk, rename), beside the same bytes written natively the same way. Run with --benchmark_repetitions to
// read the median; "subject ns" is one save, "ratio" the save over the
// native write.

#include "Classes/RegisterMonoModules.h"
#include "benchmarks/support/BaselineRatio.h"
#include "benchmarks/support/ScriptBenchmarkEngine.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

MonoClass* gFixtures = nullptr;
std::string gFolder;

// Calls a fixture of the profile; false when there is none or it raised.
bool Invoke(const char* name, std::vector<void*> arguments)
{
    MonoMethod* method = mono_class_get_method_from_name(gFixtures, name, int(arguments.size()));
    if (!method)
    {
        std::fprintf(stderr, "no fixture %s\n", name);
        return false;
    }
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, nullptr, arguments.data(), &exception);
    if (exception)
    {
        MonoObject* inner = nullptr;
        MonoString* text = mono_object_to_string(exception, &inner);
        char* utf8 = text && !inner ? mono_string_to_utf8(text) : nullptr;
        std::fprintf(stderr, "%s raised: %s\n", name, utf8 ? utf8 : "(no text)");
        mono_free(utf8);
    }
    return exception == nullptr;
}

bool SetUpScene(const std::string& managedFolder)
{
    char pattern[] = "/tmp/vexil-profile-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    gFolder = pattern;
    // The player's native modules answer the profile's bindings (the game
    // centre among them), with the user's folders in the scratch folder.
    setenv("XDG_DATA_HOME", (gFolder + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (gFolder + "/cache").c_str(), 1);
    Mirel::RegisterMonoModules();
    if (!MirelBench::StartScriptBenchmarkEngine(managedFolder, true))
        return false;
    MonoDomain* domain = mono_domain_get();
    if (!mono_domain_assembly_open(domain, (managedFolder + "/VexilScripts.dll").c_str()))
        return false;
    MonoAssembly* fixtures = mono_domain_assembly_open(domain, (managedFolder + "/VexilSaveFixtures.dll").c_str());
    gFixtures =
        fixtures ? mono_class_from_name(mono_assembly_get_image(fixtures), "VexilTests", "ProfileFixtures") : nullptr;
    if (!gFixtures)
        return false;
    int reachability = 0;
    return Invoke("Reset",
                  {mono_string_new(domain, (gFolder + "/save").c_str()), mono_string_new(domain, ""), &reachability}) &&
           Invoke("NewProfile", {}) && Invoke("FillLarge", {}) && Invoke("Save", {});
}

// What the native baseline writes: the saved profile's bytes.
std::vector<char> SavedBytes()
{
    std::ifstream in(gFolder + "/save/Local/Profile.dat", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void NativeSave(const std::vector<char>& bytes)
{
    const std::string path = gFolder + "/native.dat", temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()))
        fsync(fd);
    close(fd);
    std::rename(temporary.c_str(), path.c_str());
}

// What the idle frame waits for: the profile's bytes made and their write
// handed to the writer's thread (the write of the save before is awaited
// outside the timing), beside the native write of the same bytes.
void BM_IdleFrameProfileSave(benchmark::State& state)
{
    const std::vector<char> bytes = SavedBytes();
    if (bytes.empty())
    {
        state.SkipWithError("no profile was saved");
        return;
    }
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        if (!Invoke("IdleSave", {}))
        {
            state.SkipWithError("the save raised an exception");
            break;
        }
        ratio.Pause(state);
        Invoke("WaitForSaves", {});
        ratio.Resume(state);
    }
    ratio.Report(state, [&] { NativeSave(bytes); });
    state.counters["file bytes"] = double(bytes.size());
}
BENCHMARK(BM_IdleFrameProfileSave)->Iterations(100)->Unit(benchmark::kMillisecond);

// The save at pause and quit, which writes the file before it returns.
void BM_WaitedProfileSave(benchmark::State& state)
{
    const std::vector<char> bytes = SavedBytes();
    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
        if (!Invoke("Save", {}))
        {
            state.SkipWithError("the save raised an exception");
            break;
        }
    ratio.Report(state, [&] { NativeSave(bytes); });
}
BENCHMARK(BM_WaitedProfileSave)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int status = MirelBench::RunScriptBenchmarks(argc, argv, MIREL_BENCH_MANAGED_DIR, &SetUpScene);
    if (!gFolder.empty())
        std::system(("rm -rf '" + gFolder + "'").c_str());
    return status;
}

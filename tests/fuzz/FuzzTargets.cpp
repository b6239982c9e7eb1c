// libFuzzer's two entry points for the program that holds every fuzz target:
// the target is the one whose name the program was started by.

#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace MirelFuzz
{

namespace
{

struct RegisteredTarget
{
    const char* name;
    TestOneInputFunction testOneInput;
    InitializeFunction initialize;
};

// Filled by the targets' static registrations, before main.
std::vector<RegisteredTarget>& RegisteredTargets()
{
    static std::vector<RegisteredTarget> targets;
    return targets;
}

const RegisteredTarget* gChosenTarget = nullptr;

} // namespace

FuzzTarget::FuzzTarget(const char* name, TestOneInputFunction testOneInput, InitializeFunction initialize)
{
    RegisteredTargets().push_back({name, testOneInput, initialize});
}

} // namespace MirelFuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace MirelFuzz;
    const char* path = *argc > 0 ? (*argv)[0] : "";
    const char* slash = std::strrchr(path, '/');
    const char* called = slash ? slash + 1 : path;
    for (const RegisteredTarget& target : RegisteredTargets())
    {
        if (std::strcmp(target.name, called) == 0)
            gChosenTarget = &target;
    }
    if (gChosenTarget == nullptr)
    {
        std::fprintf(stderr, "%s: no fuzz target of that name; start the program by one of these names:\n", called);
        for (const RegisteredTarget& target : RegisteredTargets())
            std::fprintf(stderr, "  %s\n", target.name);
        std::exit(1);
    }
    return gChosenTarget->initialize ? gChosenTarget->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return MirelFuzz::gChosenTarget->testOneInput(data, size);
}

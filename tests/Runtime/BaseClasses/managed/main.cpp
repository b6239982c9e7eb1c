// Starts the managed runtime once for this executable, then runs the tests.

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntimeCompat.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Mirel::MonoCompat::PrepareProcessEnvironment();
    // A null path makes Mono read its default configuration, which has to happen before the
    // runtime starts.
    mono_config_parse(nullptr);
    MonoDomain* domain = mono_jit_init_version("Mirel Test Domain", Mirel::MonoCompat::kRootDomainVersion);
    if (!domain)
    {
        fprintf(stderr, "the managed runtime did not start\n");
        return 1;
    }
    // The result is kept so that the runtime can be shut down after the last test and failures
    // still reach the exit code.
    const int result = RUN_ALL_TESTS();
    Mirel::MonoCompat::ShutdownRuntime(domain);
    return result;
}

// Starts the managed runtime once for this executable, then runs the tests.

#include <gtest/gtest.h>

#include <mono/jit/jit.h>
#include <mono/metadata/mono-config.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    mono_config_parse(nullptr);
    MonoDomain* domain = mono_jit_init_version("Mirel Test Domain", "v4.0.30319");
    if (!domain)
    {
        fprintf(stderr, "the managed runtime did not start\n");
        return 1;
    }
    // No mono_jit_cleanup here: Mono 6.8 waits two seconds at clean-up for
    // its joinable threads to park, and the process ends right after anyway.
    return RUN_ALL_TESTS();
}

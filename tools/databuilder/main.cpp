#include "Classes/RegisterClasses.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "tools/databuilder/DataBuilder.h"

#include <cstdio>

// databuilder <output folder> <description.json>...
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <output folder> <description.json>...\n", argv[0]);
        return 2;
    }
    Mirel::RegisterAllClasses();
    Mirel::Object::InitializeAllClasses();
    std::vector<std::string> descriptions(argv + 2, argv + argc);
    std::string error;
    if (!Mirel::BuildDataFolder(descriptions, argv[1], error))
    {
        std::fprintf(stderr, "databuilder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

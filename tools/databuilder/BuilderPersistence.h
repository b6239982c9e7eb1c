/*
 * Gives each object reference the numbers it is written with, for writing only: the reading
 * overrides do nothing. locations, files and writingFile must be set before a reference is
 * resolved, and writingFile must follow the file being written.
 */
#pragma once

#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "tools/databuilder/DescribedFile.h"

#include <map>
#include <string>
#include <vector>

namespace Mirel
{

struct ObjectLocation
{
    int fileIndex;
    int localID;
};

// Turns the builder's in-memory references into (file ID, local ID) pairs of
// the file being written.
class BuilderPersistence : public ObjectPersistence
{
public:
    Object* ReadAndActivateObject(int) override { return nullptr; }
    Object* ReadObjectThreaded(int) override { return nullptr; }
    bool CanLoadObject(int) override { return false; }
    void MakeObjectUnpersistent(int, int) override {}
    int ResolveFileAndPathID(int, int) override { return 0; }
    void MakeFileAndPathID(int instanceID, int& fileID, int& pathID) override
    {
        fileID = 0;
        pathID = 0;
        auto found = locations.find(instanceID);
        // An instance without a location keeps the pair 0, 0.
        if (found == locations.end())
            return;
        pathID = found->second.localID;
        if (found->second.fileIndex == writingFile)
            return;
        const std::string& target = files->at(size_t(found->second.fileIndex)).name;
        const std::vector<std::string>& externals = files->at(size_t(writingFile)).externals;
        // File ID 0 means the file itself, so externals count from 1: a target at index 1 gets
        // file ID 2.
        for (size_t i = 0; i < externals.size(); ++i)
        {
            if (externals[i] == target)
                fileID = int(i) + 1;
        }
    }

    std::map<int, ObjectLocation> locations;
    const std::vector<DescribedFile>* files = nullptr;
    int writingFile = -1;
};

} // namespace Mirel

#pragma once

// Reads an assembly (or the debug information beside it) from the data
// folder and checks what can be checked of its image before the managed
// runtime sees the bytes. The runtime trusts an image's headers; a damaged
// one makes it read outside the bytes or stop the process, so damage that
// the headers show is refused here with a reason.

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

class AssemblyFileReader
{
public:
    // Far above any script or engine assembly; larger files are refused by
    // their size before anything is read.
    static const uint64_t kMaxFileSize = 64u * 1024u * 1024u;

    // Reads a whole regular file of at most kMaxFileSize bytes. A directory,
    // a device, a pipe or a larger file is refused without reading (a pipe is
    // opened without waiting for a writer). On failure, false and the reason;
    // the reason is empty when there is no such file.
    static bool ReadFile(const std::string& path, std::vector<char>& bytes, std::string& error);

    // The headers of a managed image, each within the bytes: the DOS header
    // ("MZ"), the PE signature, the file and optional headers, the section
    // table, the CLI header and the metadata root ("BSJB") with its stream
    // headers. On failure, false and the reason with its file offset.
    static bool CheckImage(const std::vector<char>& bytes, std::string& error);
};

} // namespace Mirel

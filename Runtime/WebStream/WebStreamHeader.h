#pragma once

// The uncompressed header at the start of a compressed web stream: the
// signature, versions, where the compressed part starts and the table of
// levels (how far into the uncompressed data each level ends).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

struct WebStreamHeader
{
    uint32_t streamVersion = 0;
    std::string firstVersionText;
    std::string secondVersionText;
    uint32_t reservedWord = 0;
    // Byte offset of the compressed part from the start of the file.
    uint32_t headerSize = 0;
    // Present from stream version 2 on; 0 before.
    uint32_t completeFileSize = 0;
    // How many leading levels must be decompressed before the stream is ready.
    uint32_t levelsNeeded = 0;
    // Per level: a value kept as it is, then the level's end offset in the
    // uncompressed data.
    std::vector<std::pair<uint32_t, uint32_t>> levels;
    bool headerComplete = false;
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderComplete = 0,
    kWebStreamHeaderNeedsMoreBytes = 1,
    kWebStreamHeaderInvalid = 2,
};

// Parses the bytes [begin, end). Complete fills the header and sets its
// complete flag; NeedsMoreBytes asks for a call with more of the file;
// Invalid when the bytes are not a compressed web stream.
int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end);
// Whether the bytes begin with a web stream's whole signature: a download
// that does is a stream, and fails as one when its header is cut or damaged.
bool StartsWithWebStreamSignature(const uint8_t* begin, const uint8_t* end);

} // namespace Mirel

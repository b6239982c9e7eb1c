#pragma once

// Compressed web streams made on the spot: a header, the LZMA properties and
// size, and the packed files' directory and bytes coded by liblzma's LZMA1
// encoder (with its end marker).

#include <lzma.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

struct PackedFileForTest
{
    std::string name;
    std::string bytes;
};

struct WebStreamLayout
{
    uint32_t streamVersion = 2;
    std::string firstVersion = "1.0";
    std::string secondVersion = "2.x";
    uint32_t reservedWord = 7;
    uint32_t levelsNeeded = 1;
    // Level end offsets in the uncompressed data; empty: one level, the whole.
    std::vector<uint32_t> levelEnds;
    uint32_t completeFileSize = 1234;
    // Bytes skipped between the header's fields and the compressed part.
    uint32_t padding = 0;
    // Replaces the declared uncompressed size when set (all eight bytes).
    bool overrideSize = false;
    uint64_t declaredSize = 0;
};

inline void AppendBigEndian(std::string& out, uint32_t value)
{
    out += char(value >> 24);
    out += char(value >> 16);
    out += char(value >> 8);
    out += char(value);
}

// Bytes that do not compress: a stream of them is about as long as they are.
inline std::string NoiseBytes(size_t length, uint32_t seed)
{
    std::string bytes(length, '\0');
    // Through a pointer: the tests' own code is unoptimised, and a string's
    // iterators there are a function call a byte (megabytes of noise).
    char* out = bytes.data();
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i)
    {
        state = state * 1664525u + 1013904223u;
        out[i] = char(state >> 24);
    }
    return bytes;
}

// The uncompressed data: file count, the directory, then each file's bytes.
inline std::string PackFiles(const std::vector<PackedFileForTest>& files)
{
    size_t directory = 4;
    for (const auto& file : files)
        directory += file.name.size() + 1 + 8;
    std::string out;
    AppendBigEndian(out, uint32_t(files.size()));
    uint32_t offset = uint32_t(directory);
    for (const auto& file : files)
    {
        out += file.name;
        out += '\0';
        AppendBigEndian(out, offset);
        AppendBigEndian(out, uint32_t(file.bytes.size()));
        offset += uint32_t(file.bytes.size());
    }
    for (const auto& file : files)
        out += file.bytes;
    return out;
}

inline std::string WebStreamHeaderBytes(const WebStreamLayout& layout, uint32_t uncompressedSize)
{
    std::vector<uint32_t> ends = layout.levelEnds;
    if (ends.empty())
        ends.push_back(uncompressedSize);
    std::string fields;
    AppendBigEndian(fields, layout.levelsNeeded);
    AppendBigEndian(fields, uint32_t(ends.size()));
    for (size_t i = 0; i < ends.size(); ++i)
    {
        AppendBigEndian(fields, uint32_t(i + 100));
        AppendBigEndian(fields, ends[i]);
    }
    if (layout.streamVersion >= 2)
        AppendBigEndian(fields, layout.completeFileSize);
    std::string head = std::string("MirelWeb") + '\0';
    AppendBigEndian(head, layout.streamVersion);
    head += layout.firstVersion + '\0' + layout.secondVersion + '\0';
    AppendBigEndian(head, layout.reservedWord);
    const uint32_t headerSize = uint32_t(head.size() + 4 + fields.size() + layout.padding);
    AppendBigEndian(head, headerSize);
    return head + fields + std::string(layout.padding, '\0');
}

// The compressed part: five property bytes, the eight-byte size, LZMA data.
inline std::string CompressedPart(const std::string& data, uint64_t declaredSize)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 1);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t properties[5] = {};
    if (lzma_properties_encode(filters, properties) != LZMA_OK)
        return std::string();
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        return std::string();
    std::string out(reinterpret_cast<const char*>(properties), 5);
    for (int i = 0; i < 8; ++i)
        out += char(declaredSize >> (8 * i));
    // The coded bytes are taken a block at a time: a buffer sized for the
    // input would zero megabytes for a repetitive file that codes to a few
    // kilobytes.
    std::vector<uint8_t> buffer(size_t(1) << 16);
    stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
    stream.avail_in = data.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK)
    {
        stream.next_out = buffer.data();
        stream.avail_out = buffer.size();
        result = lzma_code(&stream, LZMA_FINISH);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    }
    lzma_end(&stream);
    return result == LZMA_STREAM_END ? out : std::string();
}

inline std::string BuildWebStream(const std::vector<PackedFileForTest>& files, const WebStreamLayout& layout = {})
{
    const std::string data = PackFiles(files);
    return WebStreamHeaderBytes(layout, uint32_t(data.size())) +
           CompressedPart(data, layout.overrideSize ? layout.declaredSize : data.size());
}

} // namespace Mirel

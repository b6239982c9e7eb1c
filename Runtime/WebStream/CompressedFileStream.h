#pragma once

// Decoding of the compressed part of a web stream: the LZMA properties, the
// declared uncompressed size, then LZMA data whose output starts with the
// directory of packed files. The bytes are fed in file order as they
// arrive; the variants decide where the unpacked bytes go (memory blocks,
// or files in the asset cache).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

// The error texts of a stream (the pointers are compared, the texts shown).
extern const char* const kWebStreamErrorProperties;
extern const char* const kWebStreamErrorDecompression;
extern const char* const kWebStreamErrorDirectory;
extern const char* const kWebStreamErrorHeader;
extern const char* const kWebStreamErrorTooLarge;

struct CompressedFileEntry
{
    std::string name;
    // End offset in the uncompressed data.
    uint64_t end = 0;
    // The in-memory variant's block array; null otherwise.
    uint8_t** dataSource = nullptr;
    uint64_t start = 0;
};

class CompressedFileStream
{
public:
    // Bytes of the decoder's output buffer: one step writes at most this much.
    static constexpr size_t kOutputBufferSize = 262144;
    // A declared uncompressed size above this is refused before anything is
    // allocated for it; no stream unpacks more than it declares.
    static constexpr uint64_t kMaximumUncompressedSize = uint64_t(256) << 20;

    CompressedFileStream();
    virtual ~CompressedFileStream();
    CompressedFileStream(const CompressedFileStream&) = delete;
    CompressedFileStream& operator=(const CompressedFileStream&) = delete;

    // One piece of the compressed part, in file order from its first byte.
    // The first piece must hold more than the 13 bytes of properties and size.
    void Process(const uint8_t* data, size_t length);
    // Reads the directory from the start of the uncompressed bytes.
    bool ParseDirectory(const uint8_t* bytes, size_t length);

    // The length new bytes at the start of the output buffer; their
    // uncompressed position is GetDecompressedBytes().
    virtual void WriteDecompressed(size_t length) = 0;
    virtual void AddFile(const std::string& name, uint64_t start, uint64_t end) = 0;
    // Frees the decoder and its buffer (the stream is complete).
    virtual void FinishDecompression();
    virtual bool IsCachedToDisk() const = 0;

    // Null while there is no error; the first error stays.
    const char* GetError() const { return m_Error.load(std::memory_order_acquire); }
    uint64_t GetTotalBytes() const { return m_TotalBytes.load(std::memory_order_acquire); }
    // Grows only; readers on another thread see every byte below it written.
    uint64_t GetDecompressedBytes() const { return m_DecompressedBytes.load(std::memory_order_acquire); }
    bool IsDecoderStarted() const { return m_DecoderStarted; }
    const std::vector<CompressedFileEntry>& GetDirectory() const { return m_Directory; }

protected:
    void SetError(const char* error);
    const uint8_t* GetOutputBuffer() const { return m_OutputBuffer; }
    std::vector<CompressedFileEntry> m_Directory;

private:
    struct Decoder;
    bool StartDecoder(const uint8_t* data);
    void FreeDecoder();

    bool m_DecoderStarted;
    Decoder* m_Decoder;
    std::atomic<uint64_t> m_TotalBytes;
    std::atomic<uint64_t> m_DecompressedBytes;
    uint8_t* m_OutputBuffer;
    std::atomic<const char*> m_Error;
};

} // namespace Mirel

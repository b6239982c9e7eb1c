/*
 * Turns the compressed part of a web stream into plain bytes, piece by piece, and hands them to a
 * subclass. Process reads the 13-byte preamble from the first piece and starts the decoder, then
 * runs liblzma into one fixed output buffer. After each step the subclass takes the bytes through
 * WriteDecompressed, and only then does the decompressed count grow. The subclass calls
 * ParseDirectory on the first unpacked bytes and gets the packed files back through AddFile. The
 * first error sticks and makes later Process calls return at once. Pieces must come in file order,
 * with FinishDecompression after the last.
 */
#include "Runtime/WebStream/CompressedFileStream.h"

#include <lzma.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Mirel
{

const char* const kWebStreamErrorProperties = "Invalid Mirel Web File (Couldn't Decode Properties).";
const char* const kWebStreamErrorDecompression = "Invalid Mirel Web File (Decompression Failure).";
const char* const kWebStreamErrorDirectory = "Invalid Mirel Web File (Can't read Directory).";
const char* const kWebStreamErrorHeader = "Invalid Mirel Web File (Can't parse header).";
const char* const kWebStreamErrorTooLarge = "Invalid Mirel Web File (Uncompressed size too large).";

namespace
{

constexpr size_t kPropertiesSize = 5;
constexpr size_t kSizeFieldSize = 8;
constexpr size_t kPreambleSize = kPropertiesSize + kSizeFieldSize;

// liblzma asks for memory it fills itself: untouched pages cost nothing.
void* DecoderAlloc(void*, size_t count, size_t size)
{
    // The product would wrap for a huge count, and malloc would then return a block smaller than
    // liblzma expects.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return std::malloc(count * size);
}

void DecoderFree(void*, void* pointer)
{
    std::free(pointer);
}

const lzma_allocator kDecoderAllocator = {&DecoderAlloc, &DecoderFree, nullptr};

uint32_t ReadBigEndian(const uint8_t* bytes)
{
    // Each byte is widened first, because a byte of 128 or more shifted left by 24 as an int would
    // reach the sign bit. Bytes 00 00 01 2C give 300.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

} // namespace

// liblzma's raw LZMA1 decoder: the properties are the five bytes the
// encoder wrote; the size is ours to count.
struct CompressedFileStream::Decoder
{
    lzma_stream stream = LZMA_STREAM_INIT;
};

CompressedFileStream::CompressedFileStream()
    : m_DecoderStarted(false)
    , m_Decoder(nullptr)
    , m_TotalBytes(0)
    , m_DecompressedBytes(0)
    , m_OutputBuffer(nullptr)
    , m_Error(nullptr)
{
}

CompressedFileStream::~CompressedFileStream()
{
    FreeDecoder();
}

void CompressedFileStream::SetError(const char* error)
{
    const char* none = nullptr;
    m_Error.compare_exchange_strong(none, error, std::memory_order_acq_rel);
}

// Copes with a decoder that is only partly set up and with a second call, as each pointer is
// cleared once freed. It also resets m_DecoderStarted, so Process would take the next piece for a
// new preamble: no data may follow.
void CompressedFileStream::FreeDecoder()
{
    if (m_Decoder)
    {
        lzma_end(&m_Decoder->stream);
        delete m_Decoder;
        m_Decoder = nullptr;
    }
    std::free(m_OutputBuffer);
    m_OutputBuffer = nullptr;
    m_DecoderStarted = false;
}

void CompressedFileStream::FinishDecompression()
{
    FreeDecoder();
}

bool CompressedFileStream::StartDecoder(const uint8_t* data)
{
    // Only the low 32 bits of the eight-byte size count.
    const uint64_t total =
        uint64_t(data[5]) | (uint64_t(data[6]) << 8) | (uint64_t(data[7]) << 16) | (uint64_t(data[8]) << 24);
    // Bytes 00 00 10 00 from data[5] on give 1048576, which passes; the limit itself, 268435456,
    // is still allowed.
    if (total > kMaximumUncompressedSize)
    {
        SetError(kWebStreamErrorTooLarge);
        return false;
    }
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], &kDecoderAllocator, data, kPropertiesSize) != LZMA_OK)
    {
        SetError(kWebStreamErrorProperties);
        return false;
    }
    // No distance reaches back further than the data declared: a larger
    // dictionary (up to 4 GiB in the properties) would only cost memory.
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    const uint64_t dictionary = total < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : total;
    if (options->dict_size > dictionary)
        options->dict_size = uint32_t(dictionary);
    m_Decoder = new Decoder;
    m_Decoder->stream.allocator = &kDecoderAllocator;
    const lzma_ret started = lzma_raw_decoder(&m_Decoder->stream, filters);
    // lzma_properties_decode allocated the options through kDecoderAllocator, so its counterpart
    // frees them, whether the start worked or not; the decoder needs them only while it is set up.
    DecoderFree(nullptr, filters[0].options);
    if (started != LZMA_OK)
    {
        FreeDecoder();
        SetError(kWebStreamErrorProperties);
        return false;
    }
    m_TotalBytes.store(total, std::memory_order_release);
    m_OutputBuffer = static_cast<uint8_t*>(std::malloc(kOutputBufferSize));
    if (!m_OutputBuffer)
    {
        FreeDecoder();
        SetError(kWebStreamErrorDecompression);
        return false;
    }
    m_DecoderStarted = true;
    return true;
}

void CompressedFileStream::Process(const uint8_t* data, size_t length)
{
    if (GetError())
        return;
    if (!m_DecoderStarted)
    {
        // The preamble is not gathered across pieces: 12 bytes fail here, while exactly 13 start
        // the decoder and leave the loop below nothing to do.
        if (length <= kPreambleSize - 1)
        {
            SetError(kWebStreamErrorProperties);
            return;
        }
        if (!StartDecoder(data))
            return;
        data += kPreambleSize;
        length -= kPreambleSize;
    }

    lzma_stream& stream = m_Decoder->stream;
    size_t consumed = 0;
    while (consumed < length)
    {
        const uint64_t decompressed = GetDecompressedBytes();
        const uint64_t remaining = GetTotalBytes() - decompressed;
        // Once the declared size is reached the decoder still gets one byte
        // of room, so that it can take an end marker; any byte it makes
        // there lies beyond the declared size.
        const size_t room = remaining == 0 ? 1 : remaining < kOutputBufferSize ? size_t(remaining) : kOutputBufferSize;
        // With a declared size of 300000 and steps that fill their room, the room is 262144, then
        // 37856, then 1.
        stream.next_in = data + consumed;
        stream.avail_in = length - consumed;
        stream.next_out = m_OutputBuffer;
        stream.avail_out = room;
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        const size_t taken = (length - consumed) - stream.avail_in;
        const size_t produced = room - stream.avail_out;
        if ((result != LZMA_OK && result != LZMA_STREAM_END) || (remaining == 0 && produced > 0) ||
            (taken == 0 && produced == 0))
        {
            // A step that takes and gives nothing would repeat for ever: the
            // data goes on past its end, or the decoder is stuck.
            SetError(kWebStreamErrorDecompression);
            return;
        }
        consumed += taken;
        if (produced > 0)
        {
            WriteDecompressed(produced);
            if (GetError())
                return;
            // Stored after the write, because WriteDecompressed takes the old count as the
            // position of its first byte, and a reader that sees the new count must find those
            // bytes in place.
            m_DecompressedBytes.store(decompressed + produced, std::memory_order_release);
        }
    }
}

// The layout is a four-byte count, then for each file a zero-terminated name, a four-byte offset
// and a four-byte size, all big-endian. No memory is reserved from the count, so one that is too
// large just fails when the bytes run out. A failure leaves the entries added before it in
// m_Directory.
bool CompressedFileStream::ParseDirectory(const uint8_t* bytes, size_t length)
{
    m_Directory.clear();
    if (length < 4)
    {
        SetError(kWebStreamErrorDirectory);
        return false;
    }
    const uint32_t count = ReadBigEndian(bytes);
    size_t at = 4;
    for (uint32_t i = 0; i < count; ++i)
    {
        const void* zero = at < length ? std::memchr(bytes + at, 0, length - at) : nullptr;
        if (!zero)
        {
            SetError(kWebStreamErrorDirectory);
            return false;
        }
        const size_t nameEnd = size_t(static_cast<const uint8_t*>(zero) - bytes);
        if (length - (nameEnd + 1) < 8)
        {
            SetError(kWebStreamErrorDirectory);
            return false;
        }
        std::string name(reinterpret_cast<const char*>(bytes + at), nameEnd - at);
        const uint64_t offset = ReadBigEndian(bytes + nameEnd + 1);
        const uint64_t size = ReadBigEndian(bytes + nameEnd + 5);
        // A name "a.bin" at 4 has its zero at 9, its offset at 10 and its size at 14, so the next
        // entry starts at 18.
        at = nameEnd + 9;
        AddFile(name, offset, offset + size);
    }
    return true;
}

} // namespace Mirel

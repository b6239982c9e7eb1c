/*
 * Loads an assembly file and walks its image from the DOS header down to the rows of the metadata
 * tables, stopping at the first field that does not fit. CheckImage follows the headers and maps
 * the metadata through the section list, CheckMetadataRoot gathers the streams into a Heaps
 * record, and CheckTables tests the table indexes against it. The order matters: the byte
 * accessors do no test of their own, so each step relies on ranges that an earlier one has proved.
 * ReadFile shares no state with these checks.
 */
#include "Runtime/Mono/AssemblyFileReader.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace Mirel
{

namespace
{

std::string At(const char* what, uint64_t offset)
{
    return std::string(what) + " (at byte " + std::to_string(offset) + ")";
}

// Little-endian fields of the image, read only after a bounds test.
class ImageBytes
{
public:
    explicit ImageBytes(const std::vector<char>& bytes)
        : m_Bytes(bytes)
    {
    }
    uint64_t Size() const { return m_Bytes.size(); }
    // Compares by subtraction, since offset + length could wrap around in 64 bits. With 64 bytes,
    // Has(64, 0) is true and Has(64, 1) is false.
    bool Has(uint64_t offset, uint64_t length) const { return offset <= Size() && length <= Size() - offset; }
    // The cast matters where char is signed: the byte 0xFF would otherwise widen to 0xFFFFFFFF and
    // spoil the wider fields built from it. The caller must have proved the range first.
    uint32_t U8(uint64_t offset) const { return uint8_t(m_Bytes[size_t(offset)]); }
    uint32_t U16(uint64_t offset) const { return U8(offset) | (U8(offset + 1) << 8); }
    uint32_t U32(uint64_t offset) const { return U16(offset) | (U16(offset + 2) << 16); }
    uint64_t U64(uint64_t offset) const { return uint64_t(U32(offset)) | (uint64_t(U32(offset + 4)) << 32); }

private:
    const std::vector<char>& m_Bytes;
};

// CheckImage adds a section only after testing that its raw data lies within the file, so an
// offset that MapRange returns can be read without another test.
struct Section
{
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// The file offset of the range [rva, rva + length), which must lie in the
// raw data of one section, as the runtime maps it.
bool MapRange(const std::vector<Section>& sections, uint32_t rva, uint32_t length, uint64_t& offset)
{
    for (const Section& section : sections)
    {
        const uint64_t start = section.virtualAddress;
        const uint64_t end = start + section.rawSize;
        // The sums are 64-bit, so an rva near the top of the 32-bit range cannot wrap into a
        // section. With virtualAddress 0x2000, rawSize 0x600 and rawOffset 0x200, rva 0x2008 maps
        // to 0x208, but only for lengths up to 0x5F8.
        if (rva >= start && uint64_t(rva) + length <= end)
        {
            offset = section.rawOffset + (uint64_t(rva) - start);
            return true;
        }
    }
    return false;
}

// --- the metadata tables (ECMA-335, partition II, chapter 22) ---

// Column kinds: fixed widths, heap indexes, simple table indexes (the table's
// number plus kTable, with kList for the list columns that may point one
// past the end) and coded indexes (kCoded plus the coded kind).
enum : uint8_t
{
    // The fixed widths equal their size in bytes, which columnSize returns as it is. The ranges
    // must not overlap, as a column is sorted by testing kList, then kTable, then kCoded: coded
    // kinds end at 22, and table kinds at 32 + 0x2C = 76.
    kU8 = 1,
    kU16 = 2,
    kU32 = 4,
    kString = 5,
    kGuid = 6,
    kBlob = 7,
    kCoded = 10,
    kTable = 32,
    kList = 96,
};

const int kTableCount = 0x2D;
const uint8_t kNone = 0xFF;

// The order must match the entries of kCodedIndexes, which these values index.
enum CodedKind
{
    kTypeDefOrRef,
    kHasConstant,
    kHasCustomAttribute,
    kHasFieldMarshal,
    kHasDeclSecurity,
    kMemberRefParent,
    kHasSemantics,
    kMethodDefOrRef,
    kMemberForwarded,
    kImplementation,
    kCustomAttributeType,
    kResolutionScope,
    kTypeOrMethodDef,
    kCodedKindCount
};

// A short list of bytes held in place, so that the tables below are constant
// data rather than vectors made when the program starts.
class ByteList
{
public:
    constexpr ByteList(std::initializer_list<uint8_t> bytes)
        : m_Bytes{}
        , m_Count(uint8_t(bytes.size()))
    {
        size_t i = 0;
        for (uint8_t byte : bytes)
            m_Bytes[i++] = byte;
    }
    const uint8_t* begin() const { return m_Bytes; }
    const uint8_t* end() const { return m_Bytes + m_Count; }
    size_t size() const { return m_Count; }
    uint8_t operator[](size_t i) const { return m_Bytes[i]; }

private:
    // The longest coded index has 22 tags.
    uint8_t m_Bytes[22];
    uint8_t m_Count;
};

// The low tagBits bits of the index choose a table and the rest are the row number. For
// kTypeDefOrRef, 0x0D has tag 1 and index 3: row 3 of table 0x01.
struct CodedIndex
{
    int tagBits;
    ByteList tables; // by tag; kNone where the tag is unused
};

constexpr CodedIndex kCodedIndexes[kCodedKindCount] = {
    {2, {0x02, 0x01, 0x1B}},
    {2, {0x04, 0x08, 0x17}},
    {5, {0x06, 0x04, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x00, 0x0E, 0x17, 0x14,
         0x11, 0x1A, 0x1B, 0x20, 0x23, 0x26, 0x27, 0x28, 0x2A, 0x2C, 0x2B}},
    {1, {0x04, 0x08}},
    {2, {0x02, 0x06, 0x20}},
    {3, {0x02, 0x01, 0x1A, 0x06, 0x1B}},
    {1, {0x14, 0x17}},
    {1, {0x06, 0x0A}},
    {1, {0x04, 0x06}},
    {2, {0x26, 0x23, 0x27}},
    {3, {kNone, kNone, 0x06, 0x0A, kNone}},
    {2, {0x00, 0x1A, 0x23, 0x01}},
    {1, {0x02, 0x06}},
};

// T(0x04) is 36 and L(0x04) is 100. Both are indexes into table 0x04 and equally wide, but L also
// accepts one row past the end.
constexpr uint8_t T(int table)
{
    return uint8_t(kTable + table);
}
constexpr uint8_t L(int table)
{
    return uint8_t(kList + table);
}
constexpr uint8_t C(CodedKind kind)
{
    return uint8_t(kCoded + kind);
}

// The columns of each table, by table number.
constexpr ByteList kColumns[kTableCount] = {
    {kU16, kString, kGuid, kGuid, kGuid},                           // Module
    {C(kResolutionScope), kString, kString},                        // TypeRef
    {kU32, kString, kString, C(kTypeDefOrRef), L(0x04), L(0x06)},   // TypeDef
    {T(0x04)},                                                      // FieldPtr
    {kU16, kString, kBlob},                                         // Field
    {T(0x06)},                                                      // MethodPtr
    {kU32, kU16, kU16, kString, kBlob, L(0x08)},                    // MethodDef
    {T(0x08)},                                                      // ParamPtr
    {kU16, kU16, kString},                                          // Param
    {T(0x02), C(kTypeDefOrRef)},                                    // InterfaceImpl
    {C(kMemberRefParent), kString, kBlob},                          // MemberRef
    {kU8, kU8, C(kHasConstant), kBlob},                             // Constant
    {C(kHasCustomAttribute), C(kCustomAttributeType), kBlob},       // CustomAttribute
    {C(kHasFieldMarshal), kBlob},                                   // FieldMarshal
    {kU16, C(kHasDeclSecurity), kBlob},                             // DeclSecurity
    {kU16, kU32, T(0x02)},                                          // ClassLayout
    {kU32, T(0x04)},                                                // FieldLayout
    {kBlob},                                                        // StandAloneSig
    {T(0x02), L(0x14)},                                             // EventMap
    {T(0x14)},                                                      // EventPtr
    {kU16, kString, C(kTypeDefOrRef)},                              // Event
    {T(0x02), L(0x17)},                                             // PropertyMap
    {T(0x17)},                                                      // PropertyPtr
    {kU16, kString, kBlob},                                         // Property
    {kU16, T(0x06), C(kHasSemantics)},                              // MethodSemantics
    {T(0x02), C(kMethodDefOrRef), C(kMethodDefOrRef)},              // MethodImpl
    {kString},                                                      // ModuleRef
    {kBlob},                                                        // TypeSpec
    {kU16, C(kMemberForwarded), kString, T(0x1A)},                  // ImplMap
    {kU32, T(0x04)},                                                // FieldRVA
    {kU32, kU32},                                                   // EncLog
    {kU32},                                                         // EncMap
    {kU32, kU16, kU16, kU16, kU16, kU32, kBlob, kString, kString},  // Assembly
    {kU32},                                                         // AssemblyProcessor
    {kU32, kU32, kU32},                                             // AssemblyOS
    {kU16, kU16, kU16, kU16, kU32, kBlob, kString, kString, kBlob}, // AssemblyRef
    {kU32, T(0x23)},                                                // AssemblyRefProcessor
    {kU32, kU32, kU32, T(0x23)},                                    // AssemblyRefOS
    {kU32, kString, kBlob},                                         // File
    {kU32, kU32, kString, kString, C(kImplementation)},             // ExportedType
    {kU32, kU32, kString, C(kImplementation)},                      // ManifestResource
    {T(0x02), T(0x02)},                                             // NestedClass
    {kU16, kU16, C(kTypeOrMethodDef), kString},                     // GenericParam
    {C(kMethodDefOrRef), kBlob},                                    // MethodSpec
    {T(0x2A), C(kTypeDefOrRef)},                                    // GenericParamConstraint
};

// tables is a file offset, while strings, blob and guid are lengths in bytes, since indexes are
// only compared with them. A heap without a stream keeps length zero.
struct Heaps
{
    uint64_t tables = 0;
    uint32_t tablesLength = 0;
    bool hasTables = false;
    bool hasStrings = false;
    uint32_t strings = 0;
    uint32_t blob = 0;
    uint32_t guid = 0;
};

// Every row of every table within the table stream, and every index in it
// within its heap or table, so that the runtime never decodes past either.
bool CheckTables(const ImageBytes& image, const Heaps& heaps, std::string& error)
{
    // The caller has tested that the stream has at least 24 bytes, which covers the fixed header
    // read here.
    const uint64_t stream = heaps.tables;
    const uint64_t end = stream + heaps.tablesLength;
    const uint32_t heapSizes = image.U8(stream + 6);
    const uint64_t present = image.U64(stream + 8);
    // One bit stands for each table. A bit at 0x2D or above is a table without an entry in
    // kColumns, whose rows could not be sized or checked.
    if (present >> kTableCount)
    {
        error = At("unknown metadata tables present", stream + 8);
        return false;
    }
    uint32_t rows[kTableCount] = {};
    // One 32-bit count follows for each bit set, in table order: with bits 0 and 2 set, table 0
    // has its count at 24 and table 2 at 28. Absent tables keep zero rows.
    uint64_t at = stream + 24;
    for (int table = 0; table < kTableCount; ++table)
    {
        if (!(present & (uint64_t(1) << table)))
            continue;
        if (at + 4 > end)
        {
            error = At("metadata table row counts run past their stream", stream);
            return false;
        }
        rows[table] = image.U32(at);
        at += 4;
    }
    // This flag stands for four more bytes before the first row; without the skip, the rows would
    // be read four bytes early.
    if (heapSizes & 0x40)
        at += 4;

    const int stringSize = (heapSizes & 0x01) ? 4 : 2;
    const int guidSize = (heapSizes & 0x02) ? 4 : 2;
    const int blobSize = (heapSizes & 0x04) ? 4 : 2;
    // 65535 rows still give a two-byte index; 65536 give four bytes.
    auto tableIndexSize = [&](int table) { return rows[table] < 0x10000 ? 2 : 4; };
    auto codedSize = [&](int kind)
    {
        const CodedIndex& coded = kCodedIndexes[kind];
        uint32_t largest = 0;
        for (uint8_t table : coded.tables)
            if (table != kNone)
                largest = std::max(largest, rows[table]);
        // The tag takes bits away from a two-byte index: 5 tag bits leave 11, so 2047 rows in the
        // largest target table still fit and 2048 need four bytes.
        return largest < (uint32_t(1) << (16 - coded.tagBits)) ? 2 : 4;
    };
    auto columnSize = [&](uint8_t column)
    {
        if (column >= kList)
            return tableIndexSize(column - kList);
        if (column >= kTable)
            return tableIndexSize(column - kTable);
        if (column >= kCoded)
            return codedSize(column - kCoded);
        switch (column)
        {
        case kString:
            return stringSize;
        case kGuid:
            return guidSize;
        case kBlob:
            return blobSize;
        default:
            return int(column);
        }
    };

    for (int table = 0; table < kTableCount; ++table)
    {
        if (rows[table] == 0)
            continue;
        uint64_t rowSize = 0;
        for (uint8_t column : kColumns[table])
            rowSize += uint64_t(columnSize(column));
        // One test for the whole table covers the reads below. The product is taken in 64 bits, so
        // a huge row count cannot wrap to a small size.
        if (at + rowSize * rows[table] > end)
        {
            error = At("metadata table runs past its stream", at);
            return false;
        }
        for (uint32_t row = 0; row < rows[table]; ++row)
        {
            for (uint8_t column : kColumns[table])
            {
                const int size = columnSize(column);
                const uint32_t value = size == 1 ? image.U8(at) : size == 2 ? image.U16(at) : image.U32(at);
                // Fixed-width columns pass whatever they hold. Heap offset 0 passes even for an
                // empty heap, hence the minimum of 1. GUID indexes count from 1 in units of 16
                // bytes, so a 16-byte heap allows 0 and 1. In a table of 3 rows, a simple index
                // may be 0 to 3 and a list index also 4.
                bool valid = true;
                if (column == kString)
                    valid = value < std::max<uint32_t>(heaps.strings, 1);
                else if (column == kBlob)
                    valid = value < std::max<uint32_t>(heaps.blob, 1);
                else if (column == kGuid)
                    valid = value <= heaps.guid / 16;
                else if (column >= kList)
                    valid = value <= rows[column - kList] + uint64_t(1);
                else if (column >= kTable)
                    valid = value <= rows[column - kTable];
                else if (column >= kCoded)
                {
                    const CodedIndex& coded = kCodedIndexes[column - kCoded];
                    const uint32_t tag = value & ((1u << coded.tagBits) - 1);
                    const uint32_t index = value >> coded.tagBits;
                    // The tag is tested first, as it can lie past the list: kTypeDefOrRef has
                    // three tables but two tag bits, so tag 3 is refused. kNone must be caught
                    // before the row count lookup, which 0xFF would overrun.
                    valid = tag < coded.tables.size() &&
                            (coded.tables[tag] == kNone ? index == 0 : index <= rows[coded.tables[tag]]);
                }
                if (!valid)
                {
                    error = At("metadata index out of range", at);
                    return false;
                }
                at += uint64_t(size);
            }
        }
    }
    return true;
}

bool CheckMetadataRoot(const ImageBytes& image, uint64_t root, uint32_t size, std::string& error)
{
    if (size < 20 || image.U32(root) != 0x424A5342) // "BSJB"
    {
        error = At("no metadata signature", root);
        return false;
    }
    const uint32_t versionLength = image.U32(root + 12);
    // The version text moves what follows it: with a length of 12, the stream count is at 30 and
    // the first stream header at 32, both counted from the root.
    if (versionLength > 255 || uint64_t(versionLength) + 20 > size)
    {
        error = At("bad metadata version length", root + 12);
        return false;
    }
    const uint32_t streamCount = image.U16(root + 18 + versionLength);
    uint64_t header = root + 20 + versionLength;
    const uint64_t end = root + size;
    Heaps heaps;
    for (uint32_t i = 0; i < streamCount; ++i)
    {
        if (header + 8 > end)
        {
            error = At("metadata stream headers run past the metadata", header);
            return false;
        }
        const uint32_t offset = image.U32(header);
        const uint32_t length = image.U32(header + 4);
        if (uint64_t(offset) + length > size)
        {
            error = At("metadata stream runs past the metadata", header);
            return false;
        }
        std::string name;
        uint64_t at = header + 8;
        // Reads at most 32 characters and tests the end before each one. The name counts only if
        // the loop stopped on a zero byte.
        while (at < end && at < header + 8 + 32 && image.U8(at) != 0)
            name += char(image.U8(at++));
        if (at >= end || image.U8(at) != 0)
        {
            error = At("unterminated metadata stream name", header + 8);
            return false;
        }
        if (name == "#~" || name == "#-")
        {
            // CheckTables reads the 24-byte stream header without a test, so a shorter stream must
            // be refused here.
            if (length < 24)
            {
                error = At("metadata table stream too short", header);
                return false;
            }
            heaps.tables = root + offset;
            heaps.tablesLength = length;
            heaps.hasTables = true;
        }
        else if (name == "#Strings")
        {
            heaps.strings = length;
            heaps.hasStrings = true;
        }
        else if (name == "#Blob")
            heaps.blob = length;
        else if (name == "#GUID")
            heaps.guid = length;
        header = ((at + 1) + 3) & ~uint64_t(3);
    }
    // Without a blob or GUID stream the length stays zero, and CheckTables then accepts only index
    // 0 for it. The table check waits until here because the streams may come in any order.
    if (!heaps.hasTables || !heaps.hasStrings)
    {
        error = At("metadata without its table or string stream", root);
        return false;
    }
    return CheckTables(image, heaps, error);
}

} // namespace

bool AssemblyFileReader::ReadFile(const std::string& path, std::vector<char>& bytes, std::string& error)
{
    // Cleared first, so a failure leaves no bytes from an earlier read.
    bytes.clear();
    std::string text;
    std::string reason;
    uint64_t size = 0;
    switch (ReadRegularFile(path, kMaxFileSize, text, reason, &size))
    {
    case kReadRegularFileDone:
        bytes.assign(text.begin(), text.end());
        return true;
    case kReadRegularFileMissing:
        error.clear();
        return false;
    case kReadRegularFileNotRegular:
        error = "not a regular file";
        return false;
    case kReadRegularFileTooLarge:
        error = "too large (" + std::to_string(size) + " bytes, at most " + std::to_string(kMaxFileSize) + ")";
        return false;
    default:
        error = reason;
        return false;
    }
}

bool AssemblyFileReader::CheckImage(const std::vector<char>& bytes, std::string& error)
{
    const ImageBytes image(bytes);
    if (!image.Has(0, 0x40) || image.U16(0) != 0x5A4D) // "MZ"
    {
        error = At("no DOS header", 0);
        return false;
    }
    const uint64_t pe = image.U32(0x3C);
    // 24 bytes are the signature and the 20-byte file header, which covers both fields read next.
    if (!image.Has(pe, 24) || image.U32(pe) != 0x00004550) // "PE\0\0"
    {
        error = At("no PE signature", 0x3C);
        return false;
    }
    const uint32_t sectionCount = image.U16(pe + 6);
    const uint32_t optionalSize = image.U16(pe + 20);
    const uint64_t optional = pe + 24;
    if (!image.Has(optional, optionalSize) || optionalSize < 2)
    {
        error = At("optional header runs past the file", pe + 20);
        return false;
    }
    const uint32_t magic = image.U16(optional);
    // The two header kinds differ in where the directories begin; their count is in the four bytes
    // just before.
    uint64_t directories = 0;
    uint64_t directoryCountAt = 0;
    if (magic == 0x10B)
    {
        directories = optional + 96;
        directoryCountAt = optional + 92;
    }
    else if (magic == 0x20B)
    {
        directories = optional + 112;
        directoryCountAt = optional + 108;
    }
    else
    {
        error = At("unknown optional header kind", optional);
        return false;
    }
    // The CLI header is data directory 14.
    const uint64_t cliDirectory = directories + 14 * 8;
    // The bounds test comes first, as it also proves that the count can be read. Entry 14 ends at
    // 96 + 112 + 8 = 216 bytes in the first kind of header and at 232 in the second, and needs a
    // count of at least 15.
    if (cliDirectory + 8 > optional + optionalSize || image.U32(directoryCountAt) < 15)
    {
        error = At("no CLI header directory", directoryCountAt);
        return false;
    }
    const uint64_t sectionTable = optional + optionalSize;
    // Must pass before the loop reads the 40-byte entries.
    if (sectionCount == 0 || sectionCount > 96 || !image.Has(sectionTable, uint64_t(sectionCount) * 40))
    {
        error = At("bad section table", pe + 6);
        return false;
    }
    std::vector<Section> sections;
    for (uint32_t i = 0; i < sectionCount; ++i)
    {
        const uint64_t entry = sectionTable + uint64_t(i) * 40;
        Section section{image.U32(entry + 12), image.U32(entry + 16), image.U32(entry + 20)};
        if (!image.Has(section.rawOffset, section.rawSize))
        {
            error = At("section data runs past the file", entry);
            return false;
        }
        sections.push_back(section);
    }

    uint64_t cli = 0;
    const uint32_t cliSize = image.U32(cliDirectory + 4);
    // Both the directory's size and the one in the header's own first field must reach 72, since
    // fields up to that length are read below.
    if (cliSize < 72 || !MapRange(sections, image.U32(cliDirectory), 72, cli) || image.U32(cli) < 72)
    {
        error = At("bad CLI header", cliDirectory);
        return false;
    }
    // Metadata, resources and strong-name signature: each within a section.
    const uint32_t metadataSize = image.U32(cli + 12);
    uint64_t metadata = 0;
    if (!MapRange(sections, image.U32(cli + 8), metadataSize, metadata))
    {
        error = At("metadata outside the image", cli + 8);
        return false;
    }
    // A range with both fields zero is absent and accepted; if either is set, it has to map. Only
    // the test matters, so the offset is dropped.
    for (uint32_t field : {24u, 32u})
    {
        uint64_t ignored = 0;
        const uint32_t rva = image.U32(cli + field);
        const uint32_t size = image.U32(cli + field + 4);
        if ((rva != 0 || size != 0) && !MapRange(sections, rva, size, ignored))
        {
            error = At("CLI header range outside the image", cli + field);
            return false;
        }
    }
    return CheckMetadataRoot(image, metadata, metadataSize, error);
}

} // namespace Mirel

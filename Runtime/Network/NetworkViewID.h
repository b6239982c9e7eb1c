#pragma once

// The name of one network view, the same on every peer of a session. Scene
// IDs belong to views saved in a level and carry the level prefix the level
// was loaded under; allocated IDs come from batches that the server hands
// out. On the wire an ID takes 16 or 32 bits (see Write).

#include <cstddef>
#include <cstdint>
#include <string>

namespace Mirel
{

class BitStream;

class NetworkViewID
{
public:
    enum Type : uint32_t
    {
        kAllocatedID = 0,
        kSceneID = 1,
    };

    NetworkViewID() {}
    NetworkViewID(uint32_t levelPrefix, uint32_t id, uint32_t type)
        : m_LevelPrefix(levelPrefix)
        , m_ID(id)
        , m_Type(type)
    {
    }
    static NetworkViewID Scene(uint32_t id) { return NetworkViewID(0, id, kSceneID); }
    static NetworkViewID Allocated(uint32_t id) { return NetworkViewID(0, id, kAllocatedID); }

    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }
    uint32_t GetIDValue() const { return m_ID; }
    uint32_t GetType() const { return m_Type; }
    bool IsSceneID() const { return m_Type == kSceneID; }

    bool operator==(const NetworkViewID& other) const
    {
        return m_LevelPrefix == other.m_LevelPrefix && m_ID == other.m_ID && m_Type == other.m_Type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }

    // "SceneID: <id> Level Prefix: <prefix>" or "AllocatedID: <id>".
    std::string ToString() const;

    // True when the ID has a compact form on the wire:
    //   scene, id < 1024 and prefix <= 15:   0, 0, prefix (4 bits), id (10 bits)
    //   scene, id <= 16383, prefix <= 32767: 1, 0, 0, prefix (15 bits), id (14 bits)
    //   allocated, id <= 16383:              0, 1, id (14 bits)
    //   allocated, id <= 536870911:          1, 0, 1, id (29 bits)
    // Numbers go out right-aligned from their little-endian bytes (the
    // stream's WriteBits).
    bool HasCompactForm() const;
    // Writes the compact form. An ID without one is an error: it is
    // reported, nothing is written and the stream is marked failed, so that
    // the message is never sent with its later fields shifted.
    bool Write(BitStream& stream) const;
    // Reads a compact form; false (the ID left unassigned) when fewer than
    // 16 bits remain or a long form lacks its bits.
    bool Read(BitStream& stream);

    static const char* GetTypeString() { return "NetworkViewID"; }
    // Where the three words sit, for the managed twin's layout check.
    static size_t OffsetOfLevelPrefix() { return offsetof(NetworkViewID, m_LevelPrefix); }
    static size_t OffsetOfID() { return offsetof(NetworkViewID, m_ID); }
    static size_t OffsetOfType() { return offsetof(NetworkViewID, m_Type); }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }

private:
    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = kAllocatedID;
};

} // namespace Mirel

#pragma once

// One ICMP echo round trip, measured on the network manager's ping thread.
// The record is shared between the thread that queued it and the worker:
// every field is read and written under its mutex, and the reference count
// keeps it alive until the last holder releases it.

#include "Runtime/Threads/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Mirel
{

class PingTime
{
public:
    // ip: dotted IPv4 text; refCount: the number of holders.
    PingTime(const std::string& ip, int refCount);
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    std::string GetIP();
    // Milliseconds; -1 while unknown or after a time-out.
    int GetTime();
    void SetTime(int milliseconds);
    bool GetIsDone();
    void SetIsDone(bool done);
    void Retain();
    // The last release destroys the record.
    void Release();

private:
    ~PingTime() {}

    int m_Time = -1;
    bool m_IsDone = false;
    std::string m_IP;
    int m_RefCount;
    Mutex m_Mutex;
};

// The ping thread's entry: pings the record's address once (a 1-second
// receive time-out), stores the round trip and marks the record done, then
// releases the worker's reference. A failure before the receive reports
// the system's error and leaves the record not done; a receive error or
// time-out marks it done with time -1. Returns null.
void* PingWorker(void* record);

constexpr size_t kEchoRequestBytes = 64;
// The echo request the worker sends: type 8, code 0, the RFC 1071 checksum,
// identifier and sequence 0, bytes 8 to 62 0x58 and a closing 0.
void BuildEchoRequest(uint8_t* out);
// The Internet checksum of the bytes (16-bit words, most significant byte
// first), ready to store most significant byte first.
uint16_t InternetChecksum(const uint8_t* bytes, size_t length);

// Opens the worker's socket; tests substitute one that fails. Null restores
// the system's. Returns the previous one (null for the system's).
typedef int (*PingSocketFunction)(int domain, int type, int protocol);
PingSocketFunction SetPingSocketFunction(PingSocketFunction function);

} // namespace Mirel

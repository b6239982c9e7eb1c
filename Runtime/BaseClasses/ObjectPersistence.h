#pragma once

namespace Mirel
{

class Object;

// What the object map asks of the persistent manager: loading objects on a
// lookup miss and mapping references between files and instance IDs. The
// persistent manager installs itself at creation; without one, nothing loads
// and references convert unchanged.
class ObjectPersistence
{
public:
    virtual ~ObjectPersistence() {}
    // Reads, registers and awakes a file object (main thread).
    virtual Object* ReadAndActivateObject(int instanceID) = 0;
    // Reads a file object on a loading thread without registering it.
    virtual Object* ReadObjectThreaded(int instanceID) = 0;
    virtual bool CanLoadObject(int instanceID) = 0;
    virtual void MakeObjectUnpersistent(int instanceID, int destroyMode) = 0;
    // Conversions for the file being read or written.
    virtual int ResolveFileAndPathID(int fileID, int pathID) = 0;
    virtual void MakeFileAndPathID(int instanceID, int& fileID, int& pathID) = 0;
};

void SetObjectPersistence(ObjectPersistence* persistence);
ObjectPersistence* GetObjectPersistence();

// A file object reference to and from an instance ID, through the persistent
// manager's current file.
int InstanceIDFromFileAndPathID(int fileID, int pathID);
void FileAndPathIDFromInstanceID(int instanceID, int& fileID, int& pathID);

} // namespace Mirel

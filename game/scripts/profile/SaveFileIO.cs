using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using MirelEngine;

namespace Vexil
{
    // The one binary file layer of the game: a single open stream at a time
    // (a file, a fixed memory buffer over given bytes or a growable one),
    // typed little-endian reads and writes, texts with a 7-bit length
    // prefix, a scrambled ASCII form for account texts, CRC-32 over a byte
    // range and a few file-system queries. Errors of the stream layer reach
    // the caller as exceptions. A script component like the other binding
    // classes, used only through its static members.
    public class SaveFileIO : MonoBehaviour
    {
        // Modes: 0 file written anew, 1 existing file read, 2 file written
        // anew that can be read back while open, 3 fixed memory buffer over
        // given bytes, 4 growable memory buffer. A file written anew replaces
        // the old one whole when it is closed.
        public const int kWrite = 0, kRead = 1, kReadWrite = 2, kMemory = 3, kGrowableMemory = 4;

        private static int mode;
        private static FileStream fileStream;
        private static MemoryStream memoryStream;
        private static BinaryReader reader;
        private static BinaryWriter writer;
        // A file opened for writing is written under a temporary name beside
        // it and takes its place only when Close has flushed it to disk, so
        // that a crash or a kill while saving leaves the old file or the new
        // one, never a cut one.
        private static string replacedPath;
        private static string temporaryPath;
        public static string scrambleKey;
        private static readonly uint[] crcTable = MakeCrcTable();

        // A missing file's times.
        private static readonly DateTime kDefaultTime = new DateTime(1601, 1, 1);

        public static int Mode
        {
            get { return mode; }
        }

        public static bool IsOpen
        {
            get { return fileStream != null || memoryStream != null; }
        }

        private static uint[] MakeCrcTable()
        {
            uint[] table = new uint[256];
            for (uint n = 0; n < 256; ++n)
            {
                uint c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                table[n] = c;
            }
            return table;
        }

        // Opening while a stream is open would leave that stream open and its
        // file locked until the collector finds it: the caller must close first.
        private static void RefuseWhileOpen()
        {
            if (IsOpen)
                throw new InvalidOperationException("SaveFileIO: a stream is already open; close it first");
        }

        public static void Open(string path, int openMode)
        {
            if (openMode < kWrite || openMode > kReadWrite)
                return;
            RefuseWhileOpen();
            UTF8Encoding utf8 = new UTF8Encoding(false, true);
            if (openMode == kRead)
            {
                // Read whole into memory, with read access only: a file the
                // player may read but not write is read all the same.
                memoryStream = new MemoryStream(ReadRegularFile(path, kMaxReadBytes, true), false);
                reader = new BinaryReader(memoryStream, utf8);
                mode = openMode;
                return;
            }
            // The file at path is left as it is until Close.
            string temporary = TemporaryPathOf(path);
            if (openMode == kWrite)
            {
                fileStream = new FileStream(temporary, FileMode.Create, FileAccess.Write);
                writer = new BinaryWriter(fileStream, utf8);
            }
            else
            {
                fileStream = new FileStream(temporary, FileMode.Create, FileAccess.ReadWrite, FileShare.None);
                reader = new BinaryReader(fileStream, utf8);
                writer = new BinaryWriter(fileStream, utf8);
            }
            // Before anything is written: the player's saves are theirs alone.
            MakeOwnerOnly(temporary, kOwnerReadWrite);
            replacedPath = path;
            temporaryPath = temporary;
            mode = openMode;
        }

        // Where a file being written lies until it is complete: in the same
        // folder (a rename never crosses file systems), under a name that a
        // later save of the same file reuses, so that what a killed save
        // left is written over rather than piling up.
        public static string TemporaryPathOf(string path)
        {
            return path + ".tmp";
        }

        // Writes bytes as the file at path, whole: into the temporary file
        // beside it (owner-only before anything is written), flushed to disk,
        // then renamed into place, as Close does for a file written anew. It
        // uses no stream of this class, so any thread may call it while the
        // main thread reads or writes other files.
        public static void WriteWholeFile(string path, byte[] bytes, int count)
        {
            string temporary = TemporaryPathOf(path);
            try
            {
                using (FileStream stream = new FileStream(temporary, FileMode.Create, FileAccess.Write, FileShare.None))
                {
                    MakeOwnerOnly(temporary, kOwnerReadWrite);
                    stream.Write(bytes, 0, count);
                    stream.Flush(true);
                }
                if (File.Exists(path))
                    File.Replace(temporary, path, null);
                else
                    File.Move(temporary, path);
            }
            catch (Exception)
            {
                DeleteQuietly(temporary);
                throw;
            }
        }

        public static void OpenMemory(byte[] data, int openMode)
        {
            if (openMode != kMemory && openMode != kGrowableMemory)
                return;
            RefuseWhileOpen();
            memoryStream = openMode == kMemory ? new MemoryStream(data, true) : new MemoryStream();
            UTF8Encoding utf8 = new UTF8Encoding(false, true);
            reader = new BinaryReader(memoryStream, utf8);
            writer = new BinaryWriter(memoryStream, utf8);
            mode = openMode;
        }

        // A file opened for writing is flushed to disk and then renamed over
        // the file at its path in one step. When that fails the temporary
        // file is removed, the old file stays as it was and the error reaches
        // the caller.
        public static void Close()
        {
            if (!IsOpen)
                throw new InvalidOperationException("SaveFileIO: nothing is open");
            string replaced = replacedPath, temporary = temporaryPath;
            BinaryWriter w = writer;
            Stream stream = Forget();
            if (replaced == null)
            {
                if (w != null)
                    w.Flush();
                stream.Close();
                return;
            }
            try
            {
                w.Flush();
                ((FileStream)stream).Flush(true);
                stream.Close();
                if (File.Exists(replaced))
                    File.Replace(temporary, replaced, null);
                else
                    File.Move(temporary, replaced);
            }
            catch (Exception)
            {
                DisposeQuietly(stream);
                DeleteQuietly(temporary);
                throw;
            }
        }

        // Closes what is open, as Close does, but a file being written is
        // dropped: the file at its path keeps what it held. For a caller
        // whose writing failed half-way. Nothing open is no error.
        public static void Discard()
        {
            if (!IsOpen)
                return;
            string temporary = temporaryPath;
            DisposeQuietly(Forget());
            if (temporary != null)
                DeleteQuietly(temporary);
        }

        // The open stream, with every reference to it and to its file
        // cleared; the mode keeps its value.
        private static Stream Forget()
        {
            Stream stream = CurrentStream();
            fileStream = null;
            memoryStream = null;
            reader = null;
            writer = null;
            replacedPath = null;
            temporaryPath = null;
            return stream;
        }

        // A stream given up on: what it still buffers may fail to reach its
        // file, which is dropped anyway.
        private static void DisposeQuietly(Stream stream)
        {
            try
            {
                stream.Dispose();
            }
            catch (Exception)
            {
            }
        }

        private static void DeleteQuietly(string path)
        {
            try
            {
                File.Delete(path);
            }
            catch (Exception)
            {
                // Left behind; the next save of the same file writes over it.
            }
        }

        private static Stream CurrentStream()
        {
            // One of the two at most is open (a file read is read into memory).
            Stream stream = fileStream != null ? (Stream)fileStream : memoryStream;
            if (stream == null)
                throw new InvalidOperationException("SaveFileIO: nothing is open");
            return stream;
        }

        private static BinaryReader Reader()
        {
            if (reader == null)
                throw new InvalidOperationException("SaveFileIO: the open stream cannot be read");
            return reader;
        }

        private static BinaryWriter Writer()
        {
            if (writer == null)
                throw new InvalidOperationException("SaveFileIO: the open stream cannot be written");
            return writer;
        }

        public static void WriteByte(byte value)
        {
            Writer().Write(value);
        }

        public static byte ReadByte()
        {
            return Reader().ReadByte();
        }

        public static void WriteBool(bool value)
        {
            Writer().Write(value);
        }

        public static bool ReadBool()
        {
            return Reader().ReadByte() != 0;
        }

        public static void WriteChar(char value)
        {
            Writer().Write(value);
        }

        public static char ReadChar()
        {
            return Reader().ReadChar();
        }

        public static void WriteInt(int value)
        {
            Writer().Write(value);
        }

        public static int ReadInt()
        {
            return Reader().ReadInt32();
        }

        public static void WriteLong(long value)
        {
            Writer().Write(value);
        }

        public static long ReadLong()
        {
            return Reader().ReadInt64();
        }

        public static void WriteFloat(float value)
        {
            Writer().Write(value);
        }

        public static float ReadFloat()
        {
            return Reader().ReadSingle();
        }

        public static void WriteDouble(double value)
        {
            Writer().Write(value);
        }

        public static double ReadDouble()
        {
            return Reader().ReadDouble();
        }

        // The UTF-8 byte count, 7 bits a byte lowest first, then the bytes.
        public static void WriteString(string text)
        {
            if (text == null)
                throw new ArgumentNullException("text");
            Writer().Write(text);
        }

        // A length prefix that promises more bytes than the stream holds is
        // an error, not a short text.
        public static string ReadString()
        {
            BinaryReader r = Reader();
            Stream stream = r.BaseStream;
            int length = ReadLengthPrefix(r);
            if (length > stream.Length - stream.Position)
                throw new EndOfStreamException("SaveFileIO: a text's length (" + length
                                               + ") runs past the end of the data");
            byte[] bytes = r.ReadBytes(length);
            return new UTF8Encoding(false, true).GetString(bytes);
        }

        private static int ReadLengthPrefix(BinaryReader r)
        {
            int value = 0;
            for (int shift = 0; shift < 35; shift += 7)
            {
                byte b = r.ReadByte();
                value |= (b & 0x7F) << shift;
                if ((b & 0x80) == 0)
                {
                    if (value < 0)
                        throw new FormatException("SaveFileIO: a text's length prefix is malformed");
                    return value;
                }
            }
            throw new FormatException("SaveFileIO: a text's length prefix is malformed");
        }

        private static byte[] KeyBytes()
        {
            if (string.IsNullOrEmpty(scrambleKey))
                throw new InvalidOperationException("SaveFileIO: the scramble key is not set");
            return AsciiBytes(scrambleKey);
        }

        // 7-bit ASCII: every character above 127 becomes '?'.
        private static byte[] AsciiBytes(string text)
        {
            byte[] bytes = new byte[text.Length];
            for (int i = 0; i < text.Length; ++i)
                bytes[i] = text[i] < 128 ? (byte)text[i] : (byte)'?';
            return bytes;
        }

        public static void WriteScrambledString(string text)
        {
            BinaryWriter w = Writer();
            if (text == null)
            {
                w.Write(0);
                return;
            }
            byte[] t = AsciiBytes(text);
            byte[] k = KeyBytes();
            for (int i = 0; i < t.Length; ++i)
                t[i] = (byte)(t[i] + k[i % k.Length]);
            w.Write(t.Length);
            w.Write(t);
        }

        public static string ReadScrambledString()
        {
            BinaryReader r = Reader();
            byte[] k = KeyBytes();
            int n = r.ReadInt32();
            if (n <= 0)
                return null;
            Stream stream = r.BaseStream;
            if (n > stream.Length - stream.Position)
                throw new EndOfStreamException("SaveFileIO: a scrambled text's length (" + n
                                               + ") runs past the end of the data");
            byte[] b = r.ReadBytes(n);
            char[] chars = new char[b.Length];
            for (int i = 0; i < b.Length; ++i)
            {
                byte plain = (byte)(b[i] - k[i % k.Length]);
                chars[i] = plain < 128 ? (char)plain : '?';
            }
            return new string(chars);
        }

        public static void WriteBytes(byte[] data, int count)
        {
            Writer().Write(data, 0, count);
        }

        public static byte[] ReadBytes(int count)
        {
            return Reader().ReadBytes(count);
        }

        public static void WriteStruct(object value)
        {
            int size = Marshal.SizeOf(value);
            byte[] bytes = new byte[size];
            GCHandle handle = GCHandle.Alloc(bytes, GCHandleType.Pinned);
            try
            {
                Marshal.StructureToPtr(value, handle.AddrOfPinnedObject(), false);
            }
            finally
            {
                handle.Free();
            }
            Writer().Write(bytes);
        }

        public static object ReadStruct(Type type)
        {
            int size = Marshal.SizeOf(type);
            byte[] bytes = Reader().ReadBytes(size);
            if (bytes.Length < size)
                return null;
            GCHandle handle = GCHandle.Alloc(bytes, GCHandleType.Pinned);
            try
            {
                return Marshal.PtrToStructure(handle.AddrOfPinnedObject(), type);
            }
            finally
            {
                handle.Free();
            }
        }

        public static void SeekFromStart(int offset)
        {
            Seek(offset, SeekOrigin.Begin);
        }

        public static void SeekFromCurrent(int offset)
        {
            Seek(offset, SeekOrigin.Current);
        }

        public static void SeekFromEnd(int offset)
        {
            Seek(offset, SeekOrigin.End);
        }

        private static void Seek(int offset, SeekOrigin origin)
        {
            if (writer != null)
                writer.Flush();
            CurrentStream().Seek(offset, origin);
        }

        public static int GetPosition()
        {
            if (writer != null)
                writer.Flush();
            return (int)CurrentStream().Position;
        }

        public static int ComputeCrc(int start, int end)
        {
            BinaryReader r = Reader();
            int position = GetPosition();
            SeekFromStart(start);
            byte[] bytes = r.ReadBytes(Math.Max(0, end - start));
            SeekFromStart(position);
            return (int)Crc32(bytes);
        }

        public static uint Crc32(byte[] data)
        {
            uint c = 0xFFFFFFFFu;
            for (int i = 0; i < data.Length; ++i)
                c = crcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
            return c ^ 0xFFFFFFFFu;
        }

        public static byte[] GetMemoryBytes()
        {
            if ((mode != kMemory && mode != kGrowableMemory) || memoryStream == null)
                return null;
            return memoryStream.ToArray();
        }

        // The file's length, measured on a descriptor of its own (nothing
        // open here moves); the recorded mode becomes 1 as after an open for
        // reading. Only a regular file of at most kMaxReadBytes has one: any
        // other is refused with an IOException.
        public static int GetFileLength(string path)
        {
            ReadRegularFile(path, kMaxReadBytes, false);
            if (!IsOpen)
                mode = kRead;
            return (int)s_MeasuredLength;
        }

        // A small file's bytes read whole, with a stream of its own (nothing
        // needs to be open here): null when there is no file; refused with an
        // IOException when it is a folder or no regular file or longer than
        // limit bytes.
        public static byte[] ReadWholeFile(string path, int limit)
        {
            if (!FileExists(path) && !Directory.Exists(path))
                return null;
            return ReadRegularFile(path, limit, true);
        }

        // The most a file read through this class may hold: far more than any
        // save of the game, far less than the memory it runs in.
        public const int kMaxReadBytes = 16 << 20;

        private const int O_RDONLY = 0, O_NONBLOCK = 0x800, O_CLOEXEC = 0x80000;
        private const int ENOENT = 2, EINTR = 4, EACCES = 13, ENOTDIR = 20;
        private const int AT_EMPTY_PATH = 0x1000;
        private const uint STATX_TYPE = 0x1, STATX_MODE = 0x2, STATX_SIZE = 0x200;
        private const uint S_IFMT = 0xF000, S_IFREG = 0x8000, S_IFDIR = 0x4000;

        [DllImport("libc", EntryPoint = "open", SetLastError = true)]
        private static extern int SystemOpen(string path, int flags);

        // statx's record is laid out alike on every architecture (fstat's is
        // not): the type and permission bits at 28 (16 bits), the size at 40.
        [DllImport("libc", EntryPoint = "statx", SetLastError = true)]
        private static extern int SystemStatx(int directory, string path, int flags, uint mask, byte[] status);

        [DllImport("libc", EntryPoint = "read", SetLastError = true)]
        private static extern IntPtr SystemRead(int fd, byte[] buffer, IntPtr count);

        [DllImport("libc", EntryPoint = "close")]
        private static extern int SystemClose(int fd);

        [DllImport("libc", EntryPoint = "access", SetLastError = true)]
        private static extern int SystemAccess(string path, int mode);

        // Whether the file or folder is not to be written: its owner's write
        // bit is off (the player's own say, which an administrator's run
        // honours too), or the system refuses to write it (a read-only file
        // system, another owner). A path that is not there is not read-only.
        public static bool IsReadOnly(string path)
        {
            const int AT_FDCWD = -100, W_OK = 2;
            const uint S_IWUSR = 0x80;
            if (string.IsNullOrEmpty(path))
                return false;
            byte[] status = new byte[256];
            try
            {
                if (SystemStatx(AT_FDCWD, path, 0, STATX_TYPE | STATX_MODE, status) != 0)
                    return false;
                return (BitConverter.ToUInt16(status, 28) & S_IWUSR) == 0 || SystemAccess(path, W_OK) != 0;
            }
            catch (EntryPointNotFoundException)
            {
                return false;
            }
        }

        // The size of the last file ReadRegularFile measured.
        private static long s_MeasuredLength;

        // The file at path, opened without blocking (a FIFO with no writer
        // does not hold the game up) and checked on that descriptor: only a
        // regular file of at most limit bytes is taken, and read whole when
        // read is true (else only measured). Missing: FileNotFoundException;
        // not readable: UnauthorizedAccessException; anything else refused:
        // IOException saying why.
        private static byte[] ReadRegularFile(string path, int limit, bool read)
        {
            if (string.IsNullOrEmpty(path) || path.IndexOf('\0') >= 0)
                throw new FileNotFoundException("no such file", path ?? "");
            int fd = SystemOpen(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
            {
                int error = Marshal.GetLastWin32Error();
                if (error == ENOENT || error == ENOTDIR)
                    throw new FileNotFoundException("Could not find file \"" + path + "\"", path);
                if (error == EACCES)
                    throw new UnauthorizedAccessException("Access to the path \"" + path + "\" is denied.");
                throw new IOException("it cannot be opened (error " + error + ")");
            }
            try
            {
                byte[] status = new byte[256];
                if (SystemStatx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE, status) != 0)
                    throw new IOException("it cannot be examined (error " + Marshal.GetLastWin32Error() + ")");
                uint fileMode = BitConverter.ToUInt16(status, 28);
                long size = BitConverter.ToInt64(status, 40);
                if ((fileMode & S_IFMT) == S_IFDIR)
                    throw new IOException("it is a folder");
                if ((fileMode & S_IFMT) != S_IFREG)
                    throw new IOException("it is no regular file");
                if (size > limit)
                    throw new IOException("it is " + size + " bytes long, more than such a file can be");
                s_MeasuredLength = size;
                if (!read)
                    return null;
                // One byte more than the bound: a file that grew is refused.
                byte[] buffer = new byte[Math.Min((long)limit + 1, size + 1)];
                int total = 0;
                while (true)
                {
                    if (total == buffer.Length)
                    {
                        if (buffer.Length > limit)
                            throw new IOException("it grew past what such a file can be");
                        Array.Resize(ref buffer, (int)Math.Min((long)limit + 1, buffer.Length * 2L));
                    }
                    byte[] piece = new byte[Math.Min(buffer.Length - total, 1 << 20)];
                    long got = (long)SystemRead(fd, piece, (IntPtr)piece.Length);
                    if (got < 0)
                    {
                        int error = Marshal.GetLastWin32Error();
                        if (error == EINTR)
                            continue;
                        throw new IOException("it cannot be read (error " + error + ")");
                    }
                    if (got == 0)
                        break;
                    Array.Copy(piece, 0, buffer, total, (int)got);
                    total += (int)got;
                }
                if (total > limit)
                    throw new IOException("it grew past what such a file can be");
                byte[] bytes = new byte[total];
                Array.Copy(buffer, bytes, total);
                return bytes;
            }
            finally
            {
                SystemClose(fd);
            }
        }

        public static bool FileExists(string path)
        {
            if (string.IsNullOrWhiteSpace(path))
                return false;
            try
            {
                return File.Exists(path);
            }
            catch (ArgumentException)
            {
                return false;
            }
        }

        public static void DeleteFile(string path)
        {
            File.Delete(path);
        }

        public static DateTime GetLastWriteTime(string path)
        {
            return File.Exists(path) ? File.GetLastWriteTime(path) : kDefaultTime;
        }

        public static DateTime GetCreationTime(string path)
        {
            return File.Exists(path) ? File.GetCreationTime(path) : kDefaultTime;
        }

        private const uint kOwnerReadWrite = 0x180;        // rw-------
        private const uint kOwnerReadWriteSearch = 0x1C0;  // rwx------

        [DllImport("libc", EntryPoint = "chmod", SetLastError = true)]
        private static extern int SystemChmod(string path, uint mode);

        // Gives the file or folder the permission bits; where the C library
        // offers no chmod the system's defaults stay.
        private static void MakeOwnerOnly(string path, uint bits)
        {
            try
            {
                SystemChmod(path, bits);
            }
            catch (DllNotFoundException)
            {
            }
            catch (EntryPointNotFoundException)
            {
            }
        }

        // Creates the folder (and the folders above it) when it is missing;
        // a folder it creates is the owner's alone. One that exists is left
        // as it is.
        public static void CreateOwnerOnlyFolder(string folder)
        {
            if (Directory.Exists(folder))
                return;
            Directory.CreateDirectory(folder);
            MakeOwnerOnly(folder, kOwnerReadWriteSearch);
        }

        public static void SetScrambleKey(string key)
        {
            scrambleKey = key;
        }
    }
}

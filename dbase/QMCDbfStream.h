// Byte streams under the dBase table engine: a do-nothing base and the file
// stream the tables and memo files are read and written through.
//
// The file stream writes straight through to the operating system (no write
// buffering), so the order in which the table engine issues its writes is the
// order in which they reach the file; that order is what keeps a table whole
// when the program dies in the middle of an operation. Reads go through a
// read-ahead buffer of the caller's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Watches every change the file streams make to files; only tests install
// one (to replay an operation cut off after any number of bytes).
class QMCDbfFileObserver {
public:
    virtual ~QMCDbfFileObserver() = default;
    // A file was created or emptied by opening it for writing.
    virtual void OnTruncate(const std::string& path) = 0;
    // Bytes are about to be written at an offset.
    virtual void OnWrite(const std::string& path, std::uint64_t offset, const void* data,
                         std::size_t size) = 0;
    // The file is about to be cut (or grown) to a length.
    virtual void OnSetLength(const std::string& path, std::uint64_t length) = 0;
    // A file is about to replace another by renaming.
    virtual void OnRename(const std::string& from, const std::string& to) = 0;
    // A file is about to be removed.
    virtual void OnRemove(const std::string& path) = 0;
};

class QMCDbfStream {
public:
    QMCDbfStream();
    virtual ~QMCDbfStream();
    QMCDbfStream(const QMCDbfStream&) = delete;
    QMCDbfStream& operator=(const QMCDbfStream&) = delete;

    virtual std::uint16_t Open(const char* name, const char* extension, int modeIndex,
                               std::uint32_t bufferSize);
    virtual std::uint16_t Read(void* buffer, std::uint32_t itemSize, std::uint32_t count);
    virtual std::uint16_t Write(const void* buffer, std::uint32_t itemSize, std::uint32_t count);
    virtual std::uint16_t Seek(std::uint64_t offset);
    virtual std::uint16_t Lock();
    virtual std::uint16_t Unlock();
    virtual std::uint16_t Flush();
    virtual std::uint16_t GetLength(std::uint64_t& length);
    virtual std::uint16_t SetLength(std::uint64_t length);
    virtual std::uint16_t Control(std::int32_t first, std::int32_t second);

    // The code of the stream's last failed step (0 when the last step worked).
    std::uint16_t GetError() const { return m_Error; }
    void ClearError() { m_Error = 0; }
    const std::string& GetName() const { return m_Name; }
    // 0 "rb", 1 "wb", 2 "rb+"; 9533 when the mode text is none of these.
    int GetMode() const;

protected:
    std::uint16_t m_Error = 0;
    std::string m_Name;
    char m_Mode[4] = {0, 0, 0, 0};
};

class QMCDbfFileStream : public QMCDbfStream {
public:
    QMCDbfFileStream();
    ~QMCDbfFileStream() override;

    // Opens name with its extension replaced by extension (mode 0 "rb",
    // 1 "wb", 2 "rb+"; a failed open is tried once more read-only). A null or
    // empty name makes a memory stream over a buffer of bufferSize bytes.
    std::uint16_t Open(const char* name, const char* extension, int modeIndex,
                       std::uint32_t bufferSize) override;
    // Opens exactly this path (no extension handling).
    std::uint16_t OpenPath(const std::string& path, int modeIndex, std::uint32_t bufferSize);
    // Creates a new file named prefix plus a unique ending, open for update
    // and locked (see RemoveIfAbandoned) until it is closed.
    std::uint16_t OpenUnique(const std::string& prefix, std::uint32_t bufferSize);
    // True when the open file is still the one the name leads to (no other
    // file was renamed over it since it was opened).
    bool IsCurrentFile() const;
    // Forgets the read-ahead window (another process may have written).
    void DropCache() { m_CacheLength = 0; }
    std::uint16_t Read(void* buffer, std::uint32_t itemSize, std::uint32_t count) override;
    std::uint16_t Write(const void* buffer, std::uint32_t itemSize, std::uint32_t count) override;
    std::uint16_t Seek(std::uint64_t offset) override;
    // Takes the file's advisory lock (exclusive when the file is open for
    // writing, shared when read-only), waiting for other holders; Unlock
    // gives it up. The lock belongs to this open file, so two streams on one
    // table exclude each other even inside one process.
    std::uint16_t Lock() override;
    std::uint16_t Unlock() override;
    std::uint16_t Flush() override;
    std::uint16_t GetLength(std::uint64_t& length) override;
    std::uint16_t SetLength(std::uint64_t length) override;

    // Closes the file (with flush set, a failed flush becomes the result).
    std::uint16_t Close(bool flush);
    // Opens the same file again with another mode; on failure the old one stays.
    std::uint16_t Reopen(int modeIndex);
    std::uint16_t ReadAt(std::uint64_t offset, void* buffer, std::uint32_t size);
    std::uint16_t WriteAt(std::uint64_t offset, const void* buffer, std::uint32_t size);
    // Forces written bytes to the disk.
    std::uint16_t Sync();
    // Renames the file of other over this stream's file and takes over
    // other's open file, which from then on is this stream's file.
    std::uint16_t ReplaceWith(QMCDbfFileStream& other);

    // Renames the open file to path, keeping it open (and its lock).
    std::uint16_t RenameTo(const std::string& path);
    // Takes over other's open file (other is left closed).
    void TakeOver(QMCDbfFileStream& other, std::uint32_t bufferSize);

    bool IsOpen() const { return m_Fd >= 0 || m_IsMemory; }
    // Opened read-only ("rb").
    bool IsReadOnly() const;
    // The open file may be written now: it was opened for writing and its
    // permissions as they are now (not as they were at the open) let this
    // process write it.
    bool IsWritable() const;
    // The file at path may be written by this process now.
    static bool CanWrite(const std::string& path);
    std::uint64_t GetPosition() const { return m_Position; }

    // 0 when the file exists and can be read.
    static std::uint16_t TestOpen(const char* name, const char* extension);
    // The name with its extension replaced (see Open); empty when the name is
    // too long.
    static std::string BuildFileName(const char* name, const char* extension);
    // The same, mapped to the Linux file it names when it is a program path
    // ("C:\\DATA\\USERS"); what Open and the table's rewrites use.
    static std::string NativeFileName(const char* name, const char* extension);
    // Removes a file made by OpenUnique whose maker is gone (nobody holds
    // its lock); answers true when it was removed.
    static bool RemoveIfAbandoned(const std::string& path);
    // Removes a file, telling the observer first; 0 when it is gone (or was
    // not there), else the failure's code.
    static std::uint16_t RemoveFile(const std::string& path);
    // Forces the folder holding path to the disk (after a rename or removal
    // in it); 0 or the failure's code.
    static std::uint16_t SyncFolder(const std::string& path);
    static void SetObserver(QMCDbfFileObserver* observer);
    static QMCDbfFileObserver* GetObserver();

private:
    std::uint16_t Fail(std::uint16_t code) {
        m_Error = code;
        return code;
    }
    void Reset();

    int m_Fd = -1;
    std::vector<std::uint8_t> m_Buffer;  // read-ahead window, or the memory stream's bytes
    std::uint64_t m_Position = 0;
    std::uint32_t m_BufferSize = 0;
    std::uint64_t m_CacheStart = 0;
    std::uint32_t m_CacheLength = 0;
    bool m_IsMemory = false;
};

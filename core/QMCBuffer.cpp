// Memory, file and stream byte buffers.
#include "core/QMCBuffer.h"

#include <cstring>
#include <new>

#include "core/QMCArchive.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCLibrary.h"
#include "core/QMCStream.h"
#include "platform/files.h"
#include "platform/paths.h"

QMCBuffer::~QMCBuffer() = default;

// ---------------------------------------------------------------------------
// QMCMemoryBuffer

QMCMemoryBuffer::~QMCMemoryBuffer() { Release(); }

void QMCMemoryBuffer::Release() {
    delete[] m_Base;
    m_Base = m_End = m_Current = nullptr;
    m_Size = 0;
}

bool QMCMemoryBuffer::Allocate(std::uint32_t size) {
    Release();
    m_Base = new (std::nothrow) std::uint8_t[size ? size : 1]();
    if (!m_Base) return false;
    m_Size = size;
    m_Current = m_Base;
    m_End = m_Base + size;
    return true;
}

QMCFlag QMCMemoryBuffer::Open(const char* fileName) {
    std::int32_t error = 0;
    plat::HFILE file = OpenDataFile(fileName, plat::OF_READ, &error);
    if (file == plat::HFILE_ERROR) return 0;
    return LoadFromFile(file, 1);
}

QMCFlag QMCMemoryBuffer::LoadFromFile(plat::HFILE file, QMCFlag close) {
    plat::LONG end = SeekFile(file, 0, 2);
    bool ok = end >= 0 && Allocate(static_cast<std::uint32_t>(end));
    if (ok) {
        SeekFile(file, 0, 0);
        plat::LONG n = end > 0 ? ReadFileHuge(file, m_Base, end) : 0;
        if (n != end) {
            Release();
            ok = false;
        }
    }
    // Closing on failure too mends a leak: the caller handed the file over
    // and never sees it again.
    if (close == 1) CloseFile(file);
    return ok ? 1 : 0;
}

QMCFlag QMCMemoryBuffer::LoadFromStream(QMCLibraryStream* stream) {
    if (!stream) return 0;
    std::uint32_t size = stream->GetLength();
    if (size > 0x7FFFFFFF || !Allocate(size)) return 0;
    stream->Seek(0, 0);
    if (stream->Read(m_Base, static_cast<std::int32_t>(size)) != static_cast<std::int32_t>(size)) {
        Release();
        return 0;
    }
    return 1;
}

std::int32_t QMCMemoryBuffer::GetByte() {
    if (!m_Current || m_Current >= m_End) return -1;
    return *m_Current++;
}

std::int32_t QMCMemoryBuffer::Read(void* buffer, std::int32_t count) {
    if (!m_Current || count <= 0) return 0;
    std::int64_t left = m_End - m_Current;
    std::int32_t n = count < left ? count : static_cast<std::int32_t>(left);
    if (n > 0) std::memcpy(buffer, m_Current, static_cast<std::size_t>(n));
    m_Current += n;
    return n;
}

std::int32_t QMCMemoryBuffer::ReadBlock(void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    std::int32_t n = Read(buffer, count);
    if (n < count) std::memset(static_cast<std::uint8_t*>(buffer) + n, 0, static_cast<std::size_t>(count - n));
    return count;
}

std::int32_t QMCMemoryBuffer::Seek(std::int32_t offset, std::int32_t origin) {
    if (!m_Base) return 0;
    std::int64_t base = origin == 1 ? (m_Current - m_Base) : origin == 2 ? static_cast<std::int64_t>(m_Size) : 0;
    std::int64_t target = base + offset;
    if (target < 0) target = 0;
    if (target > m_Size) target = m_Size;
    m_Current = m_Base + target;
    return 0;
}

// ---------------------------------------------------------------------------
// QMCFileBuffer

QMCFileBuffer::~QMCFileBuffer() = default;

QMCFlag QMCFileBuffer::Open(const char* fileName) {
    if (m_Stream.is_open()) m_Stream.close();
    m_Stream.clear();
    plat::NativePath native = plat::ResolvePath(fileName);
    if (!native.exists()) return 0;
    m_Stream.open(native.path, std::ios::in | std::ios::binary);
    return (m_Stream.is_open() && !m_Stream.fail() && !m_Stream.bad()) ? 1 : 0;
}

std::int32_t QMCFileBuffer::GetByte() {
    int c = m_Stream.get();
    return c == std::ifstream::traits_type::eof() ? -1 : c;
}

std::int32_t QMCFileBuffer::ReadBlock(void* buffer, std::int32_t count) {
    if (count > 0) m_Stream.read(static_cast<char*>(buffer), count);
    return count;
}

std::int32_t QMCFileBuffer::Read(void* buffer, std::int32_t count) {
    if (count <= 0) return 0;
    m_Stream.read(static_cast<char*>(buffer), count);
    return static_cast<std::int32_t>(m_Stream.gcount());
}

std::int32_t QMCFileBuffer::Seek(std::int32_t offset, std::int32_t origin) {
    if (!m_Stream.is_open()) return -1;
    m_Stream.clear();
    std::ios::seekdir dir = origin == 1 ? std::ios::cur : origin == 2 ? std::ios::end : std::ios::beg;
    m_Stream.seekg(offset, dir);
    if (m_Stream.fail()) {
        m_Stream.clear();
        return -1;
    }
    return static_cast<std::int32_t>(m_Stream.tellg());
}

// ---------------------------------------------------------------------------
// QMCStreamBuffer

QMCStreamBuffer::~QMCStreamBuffer() = default;

QMCFlag QMCStreamBuffer::Open(const char*) { return 0; }

QMCFlag QMCStreamBuffer::SetStream(QMCStream* stream) {
    m_Stream = stream;
    return stream ? 1 : 0;
}

std::int32_t QMCStreamBuffer::GetByte() {
    std::uint8_t byte = 0;
    if (!m_Stream || m_Stream->Read(&byte, 1) != 1) return 0;
    return byte;
}

std::int32_t QMCStreamBuffer::ReadBlock(void* buffer, std::int32_t count) {
    return m_Stream ? m_Stream->Read(buffer, count) : 0;
}

std::int32_t QMCStreamBuffer::Read(void* buffer, std::int32_t count) {
    return m_Stream ? m_Stream->Read(buffer, count) : 0;
}

std::int32_t QMCStreamBuffer::Seek(std::int32_t offset, std::int32_t origin) {
    if (!m_Stream) return -1;
    const std::int32_t position = m_Stream->Seek(offset, origin);
    // On a library entry the answer is where the entry starts in the library
    // file; other streams answer their own new position.
    if (const auto* entryStream = dynamic_cast<const QMCLibraryStream*>(m_Stream)) {
        if (const QMCLibraryEntry* entry = entryStream->GetEntry()) return static_cast<std::int32_t>(entry->m_Offset);
    }
    return position;
}

// ---------------------------------------------------------------------------

QMCString* MakeString(const char* text) { return new (std::nothrow) QMCString(text ? text : ""); }

QMCFlag StringElementsEqual(const QMCBaseString* a, const QMCBaseString* b) {
    if (a == b) return 1;
    if (!a || !b) return 0;
    return a->IsEqual(*b) ? 1 : 0;
}

QMCFlag ReadStringElement(QMCArchive& archive, QMCStringArray& array) {
    QMCString text;
    archive.ReadString(text);
    if (archive.Fail()) return 0;
    QMCString* element = MakeString(text.CStr());
    if (!element) return 0;
    if (array.Add(element) < 0) {
        delete element;
        return 0;
    }
    return 1;
}

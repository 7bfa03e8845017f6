// Multimedia file I/O over files of the path layer and over memory blocks.
#include "platform/mmio.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/byte_order.h"
#include "platform/files.h"

namespace plat {

// The record behind each handle: a memory file reads and writes `size` bytes at `data`, a disk
// file goes through `file`, and both keep their own `position`, so each disk read or write seeks
// to it first.
struct HMMIO__ {
    bool memory = false;
    HFILE file = HFILE_ERROR;
    char* data = nullptr;          // memory file: the block
    // Used only when a memory file is opened without a caller's block: it holds `cchBuffer` zero
    // bytes, `data` points into it, and it goes with the record on mmioClose.
    std::vector<char> owned;       // memory file without a caller's block
    std::int64_t size = 0;         // memory file: the block's size
    std::int64_t position = 0;
};

namespace {

// Holds every handle opened and not yet closed; Valid answers by membership, so a closed or
// unknown pointer is refused before anything is read through it.
std::set<HMMIO>& Live() {
    static std::set<HMMIO> live;
    return live;
}

bool Valid(HMMIO mmio) { return mmio && Live().count(mmio) != 0; }

// For a disk file the size is built from both halves; a low half of INVALID_FILE_SIZE counts as
// failure (answer -1) only when the last error is also set.
std::int64_t SizeOf(HMMIO m) {
    if (m->memory) return m->size;
    DWORD high = 0;
    DWORD low = GetFileSize(m->file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return -1;
    return (static_cast<std::int64_t>(high) << 32) | low;
}

// Reads up to count bytes at the current position; answers the count read.
std::int64_t ReadAt(HMMIO m, char* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    if (m->memory) {
        if (m->position >= m->size) return 0;
        std::int64_t n = std::min(count, m->size - m->position);
        std::memcpy(buffer, m->data + m->position, static_cast<size_t>(n));
        m->position += n;
        return n;
    }
    // The file is positioned from the record on every call rather than from its own pointer; a
    // position beyond what a LONG can carry fails with -1 instead of seeking wrongly.
    if (m->position > LONG_MAX || _llseek(m->file, static_cast<LONG>(m->position), FILE_BEGIN) != m->position)
        return -1;
    LONG n = _hread(m->file, buffer, static_cast<LONG>(std::min<std::int64_t>(count, LONG_MAX)));
    if (n < 0) return -1;
    m->position += n;
    return n;
}

std::int64_t WriteAt(HMMIO m, const char* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    if (m->memory) {
        // A memory file never grows: a write starting at or past its end answers -1, and one
        // crossing the end is cut short, e.g. size 10, position 8, count 4 writes 2 bytes and
        // answers 2.
        if (m->position >= m->size) return -1;
        std::int64_t n = std::min(count, m->size - m->position);
        std::memcpy(m->data + m->position, buffer, static_cast<size_t>(n));
        m->position += n;
        return n;
    }
    if (m->position > LONG_MAX || _llseek(m->file, static_cast<LONG>(m->position), FILE_BEGIN) != m->position)
        return -1;
    LONG n = _hwrite(m->file, buffer, static_cast<LONG>(std::min<std::int64_t>(count, LONG_MAX)));
    if (n < 0) return -1;
    m->position += n;
    return n;
}

// Any error code not listed here becomes MMIOERR_CANNOTOPEN.
UINT OpenErrorOf(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return MMIOERR_FILENOTFOUND;
    case ERROR_PATH_NOT_FOUND: return MMIOERR_PATHNOTFOUND;
    case ERROR_ACCESS_DENIED: return MMIOERR_ACCESSDENIED;
    default: return MMIOERR_CANNOTOPEN;
    }
}

}  // namespace

HMMIO mmioOpenA(LPSTR fileName, LPMMIOINFO info, DWORD flags) {
    // Cleared first so that a caller's record reads 0 after a successful open.
    if (info) info->wErrorRet = 0;
    auto fail = [&](UINT code) -> HMMIO {
        if (info) info->wErrorRet = code;
        return nullptr;
    };
    auto* m = new HMMIO__;
    // A FOURCC_MEM request opens a memory file of `cchBuffer` bytes; a negative size is refused.
    if (info && info->fccIOProc == FOURCC_MEM) {
        if (info->cchBuffer < 0) {
            delete m;
            return fail(MMIOERR_CANNOTOPEN);
        }
        m->memory = true;
        m->size = info->cchBuffer;
        // The caller's block is used in place, so it must stay alive until the handle is closed.
        if (info->pchBuffer) {
            m->data = info->pchBuffer;
        } else {
            m->owned.assign(static_cast<size_t>(info->cchBuffer), 0);
            m->data = m->owned.data();
        }
    } else {
        if (!fileName) {
            delete m;
            return fail(MMIOERR_CANNOTOPEN);
        }
        OFSTRUCT ofs;
        // MMIO_CREATE takes precedence over MMIO_READWRITE, which takes precedence over
        // MMIO_WRITE; with none of them the file opens read-only.
        UINT style = OF_READ;
        if (flags & MMIO_CREATE) style = OF_CREATE | OF_READWRITE;
        else if (flags & MMIO_READWRITE) style = OF_READWRITE;
        else if (flags & MMIO_WRITE) style = OF_WRITE;
        m->file = OpenFile(fileName, &ofs, style);
        if (m->file == HFILE_ERROR) {
            delete m;
            return fail(OpenErrorOf(ofs.nErrCode));
        }
    }
    // Only a fully opened handle is registered, so failed opens never reach Live.
    Live().insert(m);
    if (info) info->hmmio = m;
    return m;
}

MMRESULT mmioClose(HMMIO mmio, UINT) {
    // A handle already closed is no longer in Live, so closing it a second time answers
    // MMIOERR_CANNOTCLOSE.
    if (!Valid(mmio)) return MMIOERR_CANNOTCLOSE;
    Live().erase(mmio);
    if (!mmio->memory) _lclose(mmio->file);
    delete mmio;
    return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO mmio, char* buffer, LONG count) {
    if (!Valid(mmio) || count < 0 || (!buffer && count > 0)) return -1;
    return static_cast<LONG>(ReadAt(mmio, buffer, count));
}

LONG mmioWrite(HMMIO mmio, const char* buffer, LONG count) {
    if (!Valid(mmio) || count < 0 || (!buffer && count > 0)) return -1;
    return static_cast<LONG>(WriteAt(mmio, buffer, count));
}

LONG mmioSeek(HMMIO mmio, LONG offset, int origin) {
    if (!Valid(mmio)) return -1;
    std::int64_t base = 0;
    // Origin 0 is the start, 1 the current position, 2 the end, e.g. size 100 with offset -8 and
    // origin 2 gives 92; a target past the end is allowed, and reads there answer 0.
    if (origin == 1) {
        base = mmio->position;
    } else if (origin == 2) {
        base = SizeOf(mmio);
        if (base < 0) return -1;
    } else if (origin != 0) {
        return -1;
    }
    std::int64_t target = base + offset;
    if (target < 0 || target > LONG_MAX) return -1;
    mmio->position = target;
    return static_cast<LONG>(target);
}

MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags) {
    if (!Valid(mmio) || !chunk) return MMIOERR_CANNOTREAD;
    std::int64_t end = INT64_MAX;
    // With a parent, the search stops at the end of the parent's data, dwDataOffset plus cksize.
    if (parent) end = static_cast<std::int64_t>(parent->dwDataOffset) + parent->cksize;
    const FOURCC wantId = chunk->ckid;
    const FOURCC wantType = chunk->fccType;
    for (;;) {
        std::int64_t start = mmio->position;
        if (start + 8 > end) return MMIOERR_CHUNKNOTFOUND;
        unsigned char header[8];
        if (ReadAt(mmio, reinterpret_cast<char*>(header), 8) != 8) return MMIOERR_CHUNKNOTFOUND;
        FOURCC id = byte_order::ReadLE32(header);
        DWORD size = byte_order::ReadLE32(header, 4);
        std::int64_t dataOffset = start + 8;
        FOURCC type = 0;
        // RIFF and LIST chunks carry a form type after their 8-byte header, which the FIND flags
        // compare.
        bool isForm = id == FOURCC_RIFF || id == FOURCC_LIST;
        if (isForm) {
            unsigned char t[4];
            if (ReadAt(mmio, reinterpret_cast<char*>(t), 4) != 4) return MMIOERR_CHUNKNOTFOUND;
            type = byte_order::ReadLE32(t);
        }
        bool match;
        // MMIO_FINDRIFF and MMIO_FINDLIST need both id and form type, MMIO_FINDCHUNK only the id,
        // and no flag takes the next chunk whatever it is.
        if (flags & MMIO_FINDRIFF) match = id == FOURCC_RIFF && type == wantType;
        else if (flags & MMIO_FINDLIST) match = id == FOURCC_LIST && type == wantType;
        else if (flags & MMIO_FINDCHUNK) match = id == wantId;
        else match = true;
        if (match) {
            if (dataOffset > 0xFFFFFFFFll) return MMIOERR_CHUNKNOTFOUND;
            chunk->ckid = id;
            chunk->cksize = size;
            chunk->fccType = type;
            chunk->dwDataOffset = static_cast<DWORD>(dataOffset);
            chunk->dwFlags = 0;
            // Leaves the position at the first byte after the form type for RIFF or LIST, so a
            // nested descend reads the first subchunk, while dwDataOffset still points at the form
            // type.
            mmio->position = dataOffset + (isForm ? 4 : 0);
            return MMSYSERR_NOERROR;
        }
        // Skip the chunk and its pad byte; every step moves at least 8 bytes on.
        std::int64_t next = dataOffset + size + (size & 1);
        // E.g. a chunk whose header starts at 12 with size 5 has its data at 20, so the next
        // header is at 20 + 5 + 1 = 26.
        if (next > LONG_MAX) return MMIOERR_CHUNKNOTFOUND;
        mmio->position = next;
    }
}

MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT) {
    if (!Valid(mmio) || !chunk) return MMIOERR_CANNOTSEEK;
    // A chunk made by mmioCreateChunk gets its size from how far writing went, and the size is
    // patched into the header 4 bytes before dwDataOffset, e.g. data at 20 and position 27 give
    // size 7 and a pad byte written at 27.
    if (chunk->dwFlags & MMIO_DIRTY) {
        std::int64_t size = mmio->position - chunk->dwDataOffset;
        if (size < 0 || size > 0xFFFFFFFFll) return MMIOERR_CANNOTWRITE;
        std::int64_t endOfData = mmio->position;
        unsigned char bytes[4];
        byte_order::WriteLE32(bytes, 0, static_cast<DWORD>(size));
        mmio->position = static_cast<std::int64_t>(chunk->dwDataOffset) - 4;
        if (WriteAt(mmio, reinterpret_cast<char*>(bytes), 4) != 4) return MMIOERR_CANNOTWRITE;
        mmio->position = endOfData;
        if (size & 1) {
            char pad = 0;
            if (WriteAt(mmio, &pad, 1) != 1) return MMIOERR_CANNOTWRITE;
        }
        chunk->cksize = static_cast<DWORD>(size);
        chunk->dwFlags &= ~MMIO_DIRTY;
    }
    // After the data and its pad byte: with data at 20 and size 7, the position becomes 28.
    std::int64_t next = static_cast<std::int64_t>(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
    if (next > LONG_MAX) return MMIOERR_CANNOTSEEK;
    mmio->position = next;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioCreateChunk(HMMIO mmio, LPMMCKINFO chunk, UINT flags) {
    if (!Valid(mmio) || !chunk) return MMIOERR_CANNOTWRITE;
    // Without a create flag the caller's ckid is kept; the form type is written only for RIFF or
    // LIST, making a 12-byte header instead of 8.
    if (flags & MMIO_CREATERIFF) chunk->ckid = FOURCC_RIFF;
    else if (flags & MMIO_CREATELIST) chunk->ckid = FOURCC_LIST;
    bool isForm = (flags & (MMIO_CREATERIFF | MMIO_CREATELIST)) != 0;
    unsigned char header[12];
    byte_order::WriteLE32(header, 0, chunk->ckid);
    byte_order::WriteLE32(header, 4, chunk->cksize);
    byte_order::WriteLE32(header, 8, chunk->fccType);
    std::int64_t start = mmio->position;
    int length = isForm ? 12 : 8;
    if (WriteAt(mmio, reinterpret_cast<char*>(header), length) != length) return MMIOERR_CANNOTWRITE;
    // As in mmioDescend, a form's data offset points at its form type, so the size that mmioAscend
    // patches counts those 4 bytes.
    chunk->dwDataOffset = static_cast<DWORD>(start + 8);
    chunk->dwFlags = MMIO_DIRTY;
    return MMSYSERR_NOERROR;
}

FOURCC mmioStringToFOURCCA(LPCSTR text, UINT flags) {
    // Text shorter than four characters is padded with spaces, e.g. "fmt" becomes "fmt "; null
    // text gives four spaces.
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && text && text[i]; ++i) {
        c[i] = text[i];
        if (flags & MMIO_TOUPPER) c[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(c[i])));
    }
    return mmioFOURCC(c[0], c[1], c[2], c[3]);
}

}  // namespace plat

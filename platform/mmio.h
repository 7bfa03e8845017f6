// Multimedia file I/O: RIFF files read chunk by chunk, from a file (through
// the path layer) or from a block of memory (the "MEM " I/O procedure with
// the caller's buffer). Reads never go beyond the file or the memory block.
#pragma once

#include "platform/win_types.h"

namespace plat {

using FOURCC = DWORD;
using MMRESULT = UINT;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) | (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_DOS = mmioFOURCC('D', 'O', 'S', ' ');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

// Results (0 is success).
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMIOERR_BASE = 256;
constexpr MMRESULT MMIOERR_FILENOTFOUND = MMIOERR_BASE + 1;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = MMIOERR_BASE + 2;
constexpr MMRESULT MMIOERR_CANNOTOPEN = MMIOERR_BASE + 3;
constexpr MMRESULT MMIOERR_CANNOTCLOSE = MMIOERR_BASE + 4;
constexpr MMRESULT MMIOERR_CANNOTREAD = MMIOERR_BASE + 5;
constexpr MMRESULT MMIOERR_CANNOTWRITE = MMIOERR_BASE + 6;
constexpr MMRESULT MMIOERR_CANNOTSEEK = MMIOERR_BASE + 7;
constexpr MMRESULT MMIOERR_CANNOTEXPAND = MMIOERR_BASE + 8;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = MMIOERR_BASE + 9;
constexpr MMRESULT MMIOERR_UNBUFFERED = MMIOERR_BASE + 10;
constexpr MMRESULT MMIOERR_PATHNOTFOUND = MMIOERR_BASE + 11;
constexpr MMRESULT MMIOERR_ACCESSDENIED = MMIOERR_BASE + 12;
constexpr MMRESULT MMIOERR_INVALIDFILE = MMIOERR_BASE + 16;

// Open flags.
constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_PARSE = 0x00000100;
constexpr DWORD MMIO_DELETE = 0x00000200;
constexpr DWORD MMIO_CREATE = 0x00001000;
constexpr DWORD MMIO_EXIST = 0x00004000;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
// Descend flags.
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;
// Chunk flags.
constexpr DWORD MMIO_DIRTY = 0x10000000;

using LPMMIOPROC = LRESULT (*)(LPSTR, UINT, LPARAM, LPARAM);

// Open parameters. For a memory file: fccIOProc = FOURCC_MEM, pchBuffer and
// cchBuffer the block (not copied: it must outlive the handle), name null.
// wErrorRet receives the error of a failed open.
struct MMIOINFO {
    DWORD dwFlags = 0;
    FOURCC fccIOProc = 0;
    LPMMIOPROC pIOProc = nullptr;
    UINT wErrorRet = 0;
    HWND htask = nullptr;
    LONG cchBuffer = 0;
    char* pchBuffer = nullptr;
    char* pchNext = nullptr;
    char* pchEndRead = nullptr;
    char* pchEndWrite = nullptr;
    LONG lBufOffset = 0;
    LONG lDiskOffset = 0;
    DWORD adwInfo[3] = {};
    DWORD dwReserved1 = 0;
    DWORD dwReserved2 = 0;
    HMMIO hmmio = nullptr;
};
using LPMMIOINFO = MMIOINFO*;

// A chunk: its id, data size, form or list type (RIFF and LIST chunks), the
// file offset of its data (for RIFF and LIST: of the type field) and flags.
struct MMCKINFO {
    FOURCC ckid = 0;
    DWORD cksize = 0;
    FOURCC fccType = 0;
    DWORD dwDataOffset = 0;
    DWORD dwFlags = 0;
};
using LPMMCKINFO = MMCKINFO*;

// Opens a file (read only unless MMIO_WRITE / MMIO_READWRITE / MMIO_CREATE is
// given) or a memory block. Null on failure (the error in info->wErrorRet).
HMMIO mmioOpenA(LPSTR fileName, LPMMIOINFO info, DWORD flags);
// 0, or MMIOERR_CANNOTCLOSE for a handle that is not open.
MMRESULT mmioClose(HMMIO mmio, UINT flags);
// Bytes read (0 at the end), -1 on error.
LONG mmioRead(HMMIO mmio, char* buffer, LONG count);
// Bytes written, -1 on error (memory files do not grow).
LONG mmioWrite(HMMIO mmio, const char* buffer, LONG count);
// Origins 0 (SEEK_SET), 1 (SEEK_CUR), 2 (SEEK_END). New position or -1; a
// position beyond the end is allowed (reads there deliver 0 bytes).
LONG mmioSeek(HMMIO mmio, LONG offset, int origin);
// Reads the chunk header at the current position (flags 0), or searches from
// there for a chunk with the id (MMIO_FINDCHUNK), a RIFF form or a LIST of the
// type (MMIO_FINDRIFF, MMIO_FINDLIST), within the parent chunk when given.
// On success the position is at the chunk's data (after the type of a RIFF or
// LIST chunk). MMIOERR_CHUNKNOTFOUND when no such chunk lies before the end.
MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags);
// Moves to the end of the chunk (past its pad byte); a chunk created for
// writing (MMIO_DIRTY) gets its size written first.
MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT flags);
// Writes a chunk header (MMIO_CREATERIFF / MMIO_CREATELIST add the type).
constexpr UINT MMIO_CREATERIFF = 0x0020;
constexpr UINT MMIO_CREATELIST = 0x0040;
MMRESULT mmioCreateChunk(HMMIO mmio, LPMMCKINFO chunk, UINT flags);
// The four-character code of a text, up to 4 characters, blank-padded
// (upper-cased when flags has MMIO_TOUPPER).
constexpr UINT MMIO_TOUPPER = 0x0010;
FOURCC mmioStringToFOURCCA(LPCSTR text, UINT flags);

}  // namespace plat

// RIFF reading through the mmio calls, from files and from memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/mmio.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

// Values are appended little-endian; ids are four raw characters without terminator.
void Put32(std::vector<char>& v, std::uint32_t x) { byte_order::AppendLE32(v, x); }
void PutId(std::vector<char>& v, const char* id) { v.insert(v.end(), id, id + 4); }

// RIFF WAVE: "fmt " (16 bytes), LIST INFO with an odd-sized chunk and its pad
// byte, "data" of 5 bytes and a pad byte.
std::vector<char> SampleRiff() {
    // Offsets in the result: form type at 8, "fmt " header at 12, LIST at 36, INAM at 48, "data"
    // header at 60, total 74 bytes.
    std::vector<char> body;
    PutId(body, "WAVE");
    PutId(body, "fmt ");
    Put32(body, 16);
    for (int i = 0; i < 16; ++i) body.push_back(static_cast<char>(i));
    PutId(body, "LIST");
    // 16 = the "INFO" type, the INAM header, its 3 bytes and the pad byte.
    Put32(body, 4 + 8 + 3 + 1);
    PutId(body, "INFO");
    PutId(body, "INAM");
    Put32(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});
    PutId(body, "data");
    Put32(body, 5);
    body.insert(body.end(), {'1', '2', '3', '4', '5', 0});
    std::vector<char> file;
    PutId(file, "RIFF");
    // The RIFF size counts everything after the size field: 74 - 8 = 66.
    Put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The parameter picks the source: true reads the bytes from memory, false from a temporary file.
class MmioTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pw_mmio_XXXXXX";
        // mkdtemp fills in the XXXXXX in place; TearDown removes the directory and ignores errors.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Opens the bytes as a memory file (parameter true) or as a file.
    HMMIO Open(std::vector<char>& bytes) {
        if (GetParam()) {
            MMIOINFO info;
            info.fccIOProc = FOURCC_MEM;
            // The handle reads the vector's own buffer, so the bytes must outlive it; this is why
            // Open takes a non-const reference.
            info.pchBuffer = bytes.data();
            info.cchBuffer = static_cast<LONG>(bytes.size());
            return mmioOpenA(nullptr, &info, MMIO_READ);
        }
        std::string path = (dir_ / "s.wav").string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before mmioOpenA.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return mmioOpenA(path.data(), nullptr, MMIO_ALLOCBUF);
    }
    fs::path dir_;
};

TEST_P(MmioTest, DescendFindsChunksAndSkipsPadBytes) {
    std::vector<char> bytes = SampleRiff();
    HMMIO h = Open(bytes);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    // Finding the form leaves the position at 12, past the RIFF header and the form type;
    // dwDataOffset 8 is where the size-counted data starts.
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
    EXPECT_EQ(riff.ckid, FOURCC_RIFF);
    EXPECT_EQ(riff.dwDataOffset, 8u);
    EXPECT_EQ(riff.cksize, bytes.size() - 8);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 12);

    MMCKINFO fmt;
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK), 0u);
    EXPECT_EQ(fmt.cksize, 16u);
    char buf[32];
    EXPECT_EQ(mmioRead(h, buf, 4), 4);
    EXPECT_EQ(buf[3], 3);
    // Ascending moves to the chunk's end, 20 + 16 = 36, even though only 4 of its bytes were read.
    EXPECT_EQ(mmioAscend(h, &fmt, 0), 0u);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 36);

    // The next chunk without a search: the LIST with its type.
    MMCKINFO list;
    // Flags 0 take the next chunk at the current position; for a LIST it also reads the type.
    ASSERT_EQ(mmioDescend(h, &list, &riff, 0), 0u);
    EXPECT_EQ(list.ckid, FOURCC_LIST);
    EXPECT_EQ(list.fccType, mmioFOURCC('I', 'N', 'F', 'O'));
    MMCKINFO name;
    ASSERT_EQ(mmioDescend(h, &name, &list, 0), 0u);
    EXPECT_EQ(name.cksize, 3u);
    // INAM's 3 bytes end at 59; ascending skips the pad to 60, which is also the LIST's end, so
    // the next descend within the list fails.
    EXPECT_EQ(mmioAscend(h, &name, 0), 0u);
    MMCKINFO none;
    EXPECT_EQ(mmioDescend(h, &none, &list, 0), MMIOERR_CHUNKNOTFOUND);  // nothing more in the list

    // From the top of the form, "data" is found past the odd-sized chunk.
    ASSERT_EQ(mmioSeek(h, 12, SEEK_SET), 12);
    MMCKINFO data;
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    // The search steps over fmt and the odd-sized LIST by their sizes, landing on "data" at 60.
    ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), 0u);
    EXPECT_EQ(data.cksize, 5u);
    // The read is bounded by the end of the file, not the chunk, so it returns the 5 bytes and the
    // pad byte.
    EXPECT_EQ(mmioRead(h, buf, sizeof buf), 6);  // the data, its pad byte, then the end
    EXPECT_EQ(std::string(buf, 5), "12345");
    EXPECT_EQ(mmioRead(h, buf, sizeof buf), 0);
    EXPECT_EQ(mmioAscend(h, &data, 0), 0u);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), static_cast<LONG>(bytes.size()));

    // No such chunk in the form.
    ASSERT_EQ(mmioSeek(h, 12, SEEK_SET), 12);
    MMCKINFO fact;
    fact.ckid = mmioFOURCC('f', 'a', 'c', 't');
    // The failed search runs to the end of the form; a negative absolute seek is refused with -1.
    EXPECT_EQ(mmioDescend(h, &fact, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_END), static_cast<LONG>(bytes.size()));
    EXPECT_EQ(mmioSeek(h, -1, SEEK_SET), -1);
    EXPECT_EQ(mmioClose(h, 0), 0u);
    // Closing an already closed handle fails.
    EXPECT_EQ(mmioClose(h, 0), MMIOERR_CANNOTCLOSE);
}

TEST_P(MmioTest, HostileSizesNeverReadOutside) {
    // A chunk claiming 4 GB, a truncated header and a form whose chunk lies
    // past the form's own end.
    std::vector<char> bytes;
    PutId(bytes, "RIFF");
    // The form claims only 12 bytes, ending at offset 20, so the "data" chunk at 20 lies outside
    // it.
    Put32(bytes, 12);
    PutId(bytes, "WAVE");
    PutId(bytes, "junk");
    // A size near 4 GB must not wrap the position when the search skips past it.
    Put32(bytes, 0xFFFFFFFF);
    PutId(bytes, "data");
    Put32(bytes, 2);
    bytes.push_back('x');
    HMMIO h = Open(bytes);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
    MMCKINFO data;
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    EXPECT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(mmioSeek(h, 12, SEEK_SET), 12);
    // Without a parent the search still fails, because skipping "junk" goes past the end of the
    // bytes.
    EXPECT_EQ(mmioDescend(h, &data, nullptr, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    // Reads stop at the end of the bytes, also after a seek beyond it.
    char buf[64];
    // Seeking past the end succeeds, but reading there returns 0.
    EXPECT_EQ(mmioSeek(h, 2, SEEK_END), static_cast<LONG>(bytes.size() + 2));
    EXPECT_EQ(mmioRead(h, buf, 10), 0);
    EXPECT_EQ(mmioSeek(h, -3, SEEK_END), static_cast<LONG>(bytes.size() - 3));
    // From 3 before the end, 64 requested bytes yield only the last 3; a negative count gives -1.
    EXPECT_EQ(mmioRead(h, buf, 64), 3);
    EXPECT_EQ(mmioRead(h, buf, -1), -1);
    mmioClose(h, 0);

    // Shorter than one chunk header, so even an unsearched descend finds nothing.
    std::vector<char> tiny = {'R', 'I', 'F'};
    h = Open(tiny);
    ASSERT_NE(h, nullptr);
    MMCKINFO any;
    EXPECT_EQ(mmioDescend(h, &any, nullptr, 0), MMIOERR_CHUNKNOTFOUND);
    mmioClose(h, 0);
}

// Names each instance "Memory" or "File" after its parameter.
INSTANTIATE_TEST_SUITE_P(MemoryAndFile, MmioTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Memory" : "File"; });

TEST(Mmio, OpenFailuresAndFourCC) {
    MMIOINFO info;
    char name[] = "C:\\no\\such\\file.wav";
    // The error is left in wErrorRet even though the open fails: a path with backslashes reports
    // PATHNOTFOUND, an absent file FILENOTFOUND.
    EXPECT_EQ(mmioOpenA(name, &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_PATHNOTFOUND);
    char name2[] = "/tmp/pw-no-such-file.wav";
    EXPECT_EQ(mmioOpenA(name2, &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
    // The first character occupies the lowest byte.
    EXPECT_EQ(mmioFOURCC('R', 'I', 'F', 'F'), 0x46464952u);
    // A short string is padded with spaces; MMIO_TOUPPER capitalises it.
    EXPECT_EQ(mmioStringToFOURCCA("wav", MMIO_TOUPPER), mmioFOURCC('W', 'A', 'V', ' '));
    EXPECT_EQ(mmioRead(nullptr, nullptr, 0), -1);
}

// A file written with mmioCreateChunk and mmioAscend is a wave file that sox
// reads, and a wave file made by sox reads back through mmioDescend.
TEST(Mmio, WaveFilesAgreeWithSox) {
    if (std::system("sox --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox not installed";
    char tmpl[] = "/tmp/pw_mmio_sox_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    std::string ours = (dir / "ours.wav").string();

    HMMIO h = mmioOpenA(ours.data(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    // The RIFF header is written with the form type; its size is filled in when the form is
    // ascended.
    ASSERT_EQ(mmioCreateChunk(h, &riff, MMIO_CREATERIFF), 0u);
    MMCKINFO fmt;
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioCreateChunk(h, &fmt, 0), 0u);
    // PCM, mono, 8000 Hz, 8 bits.
    const unsigned char format[16] = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
    ASSERT_EQ(mmioWrite(h, reinterpret_cast<const char*>(format), 16), 16);
    ASSERT_EQ(mmioAscend(h, &fmt, 0), 0u);
    MMCKINFO data;
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioCreateChunk(h, &data, 0), 0u);
    // 801 one-byte mono samples; the count is odd, so by RIFF rules the chunk is followed by a pad
    // byte that soxi must not count.
    std::vector<char> samples(801, static_cast<char>(0x80));
    ASSERT_EQ(mmioWrite(h, samples.data(), 801), 801);
    ASSERT_EQ(mmioAscend(h, &data, 0), 0u);
    // The form is ascended last, after its chunks, so its size covers both of them.
    ASSERT_EQ(mmioAscend(h, &riff, 0), 0u);
    mmioClose(h, 0);
    // soxi -s prints the number of samples, which must equal the 801 written.
    std::string cmd = "soxi -s '" + ours + "' 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char out[64] = {};
    ASSERT_NE(std::fgets(out, sizeof out, p), nullptr);
    ::pclose(p);
    EXPECT_EQ(std::atoi(out), 801);

    std::string theirs = (dir / "theirs.wav").string();
    // sox writes 0.1 s of a 440 Hz sine at 11025 Hz, 16-bit stereo.
    ASSERT_EQ(std::system(("sox -n -r 11025 -b 16 -c 2 '" + theirs + "' synth 0.1 sine 440 2>/dev/null").c_str()), 0);
    h = mmioOpenA(theirs.data(), nullptr, MMIO_ALLOCBUF);
    ASSERT_NE(h, nullptr);
    MMCKINFO form;
    form.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(h, &form, nullptr, MMIO_FINDRIFF), 0u);
    MMCKINFO f2;
    f2.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioDescend(h, &f2, &form, MMIO_FINDCHUNK), 0u);
    unsigned char fmtBytes[16];
    ASSERT_EQ(mmioRead(h, reinterpret_cast<char*>(fmtBytes), 16), 16);
    // Channels are the low byte of the 16-bit field at offset 2; the sample rate is little-endian
    // at offset 4.
    EXPECT_EQ(fmtBytes[2], 2);                        // channels
    EXPECT_EQ(byte_order::ReadLE16(fmtBytes, 4), 11025);  // samples per second
    mmioAscend(h, &f2, 0);
    MMCKINFO d2;
    d2.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(h, &d2, &form, MMIO_FINDCHUNK), 0u);
    // 11025 × 0.1 = 1102.5 rounds up to 1103 samples, each 2 channels × 2 bytes = 4 bytes, 4412 in
    // all.
    EXPECT_EQ(d2.cksize, 1103u * 4);  // 0.1 s of 16-bit stereo, rounded up to whole samples
    mmioClose(h, 0);
    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

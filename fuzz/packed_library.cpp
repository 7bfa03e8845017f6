// Fuzz target: the packed data library's index over arbitrary file bytes;
// every entry it keeps is opened, read in pieces and sought within.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/QMCBuffer.h"
#include "core/QMCLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::string path = "/tmp/pw_fuzz_library_" + std::to_string(::getpid()) + ".mng";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        QMCLibrary library(path.c_str());
        std::vector<char> buffer(256);
        for (std::int32_t i = 0; i < library.GetEntryCount() && i < 64; ++i) {
            const QMCLibraryEntry* entry = library.GetEntry(i);
            if (library.FindEntry(entry->m_Name.CStr()) == nullptr) std::abort();
            std::int32_t handle = library.Open(entry->m_Name.CStr());
            if (!handle) continue;
            // Names may repeat: the length is that of the entry the look-up found.
            const std::uint32_t length = library.FindStream(handle)->GetLength();
            std::int32_t total = 0, n = 0;
            while ((n = library.Read(handle, buffer.data(), 7)) > 0) total += n;
            if (static_cast<std::uint32_t>(total) != length) std::abort();
            library.Seek(handle, static_cast<std::int32_t>(length / 2), 0);
            library.Seek(handle, -3, 2);
            library.Read(handle, buffer.data(), 256);
            library.Close(handle);

            QMCLibraryEntryStream stream(entry->m_Name.CStr(), &library);
            QMCMemoryBuffer whole;
            if (whole.LoadFromStream(&stream) && whole.GetSize() != stream.GetLength()) std::abort();
            while (whole.GetByte() >= 0) {
            }
        }
        library.Open("no such entry");
    }
    std::remove(path.c_str());
    return 0;
}

// Fuzz target: the big-endian archive over arbitrary bytes, in its memory
// form and its file form with a base offset. The bytes also steer which
// reads follow, the way the page data readers chain them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/QMCArchive.h"

namespace {

void Walk(QMCArchive& archive) {
    // Every pass reads at least one byte or stops, so this bound is enough.
    for (int step = 0; step < 4096 && archive.Good(); ++step) {
        std::uint8_t op = 0;
        archive.ReadByte(op);
        switch (op % 12) {
        case 0: {
            QMCString s;
            archive.ReadString(s);
            (void)s.GetLength();
            break;
        }
        case 1: {
            std::int16_t v;
            archive.ReadInt16(v);
            break;
        }
        case 2: {
            std::uint32_t count = 0;
            archive.ReadCount(count);
            // A counted list of strings, bounded by what the data can hold.
            if (count > archive.Remaining() / 2) count = archive.Remaining() / 2;
            for (std::uint32_t i = 0; i < count && archive.Good(); ++i) {
                QMCString s;
                archive.ReadString(s);
            }
            break;
        }
        case 3: {
            std::int64_t v;
            archive.ReadInt64(v);
            break;
        }
        case 4: {
            QMCRect r;
            QMCPoint p;
            QMCSize s;
            archive.ReadRect(r).ReadPoint(p).ReadSize(s);
            break;
        }
        case 5: {
            QMCColour c;
            archive >> c;
            break;
        }
        case 6: {
            QMCCellGridData grid;
            archive.ReadGrid(grid);
            break;
        }
        case 7: {
            std::int32_t to = 0;
            archive.ReadInt32(to);
            archive.Seek(to);
            (void)archive.Tell();
            break;
        }
        case 8: {
            std::uint8_t buffer[64];
            std::uint8_t n = 0;
            archive.ReadByte(n);
            archive.Read(buffer, n % 65);
            break;
        }
        case 9: {
            std::int16_t id;
            archive.ReadActionTypeId(id).ReadEventId(id).ReadObjectTypeId(id);
            break;
        }
        case 10: {
            double d;
            archive.ReadInt64(d);
            break;
        }
        default: {
            std::uint32_t v;
            archive.ReadUInt32(v);
            break;
        }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        QMCArchive memory(data, static_cast<std::uint32_t>(size));
        Walk(memory);
    }
    if (size == 0 || size > 65536) return 0;
    // The file form, with the first byte as the base offset.
    static const std::string path = "/tmp/pw_fuzz_archive_" + std::to_string(::getpid()) + ".bin";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        QMCArchive file(data[0] % 16, path.c_str());
        Walk(file);
        std::remove(path.c_str());
    }
    return 0;
}

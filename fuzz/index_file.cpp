// Fuzz target: list index files. The first byte chooses the form: the
// binary index file (entries, pool, targets checked against the file) with
// a maximum count from the second byte, or the text form; then every
// entry's text is read and looked up again by type-ahead.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/QMCArchive.h"
#include "core/QMCTextReader.h"
#include "stage/QMCIndexData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool text = (data[0] & 1) != 0;
    const std::uint32_t maximum = data[1];
    QMCIndexTable table;
    if (text) {
        QMCTextReader reader("fuzz.idx", data + 2, size - 2);
        table.ReadText(reader, maximum, 50000);
    } else {
        QMCArchive archive(data + 2, static_cast<std::uint32_t>(size - 2));
        table.ReadBinary(archive, maximum);
    }
    // Every text ends inside the pool.
    std::size_t total = 0;
    for (std::int32_t i = -1; i <= table.GetCount(); ++i) total += std::strlen(table.GetText(i));
    if (!text) {
        QMCIndexData source;
        QMCArchive archive(data + 2, static_cast<std::uint32_t>(size - 2));
        source.LoadTable(archive);
        for (std::int32_t i = 0; i < source.GetCount() && i < 64; ++i) {
            (void)source.FindItemByText(source.GetTable().GetText(i));
            (void)source.GetItemAtPosition(source.GetEndPosition(i) - 1);
        }
    }
    return total == static_cast<std::size_t>(-1) ? 1 : 0;
}

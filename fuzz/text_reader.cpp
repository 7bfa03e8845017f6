// Fuzz target: the line-counting text reader over arbitrary bytes, read the
// way the list index and table loaders read records, and the national
// collation over the fields it delivers.
#include <cstddef>
#include <cstdint>

#include "core/QMCAccentFolder.h"
#include "core/QMCLanguage.h"
#include "core/QMCTextReader.h"

namespace {

const char* const kCountries[] = {"US", "UK", "GE", "DE", "SW", "FI", "SP", "CZ", "PO", "TK", "GR", "NL", "BP", "IT", "FR", "NO", "SO", "JP"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses the language and the order of the reads.
    const std::uint8_t control = data[0];
    SetupLanguage(1033, kCountries[control % (sizeof kCountries / sizeof kCountries[0])]);
    SetupSortTables();

    QMCTextReader reader("fuzz.txt", data + 1, size - 1);
    QMCString previous;
    // Every step consumes at least one byte or ends a line, so this bound is
    // never reached by a reader that makes progress.
    const std::size_t maxSteps = 4 * size + 16;
    for (std::size_t step = 0; step < maxSteps && !reader.AtEnd(); ++step) {
        switch ((control >> 5) + step % 4) {
        case 0:
        case 4: {
            QMCString field = reader.ReadString();
            (void)CompareText(field.CStr(), previous.CStr());
            previous = field;
            reader.IsSeparator(1);
            break;
        }
        case 1:
        case 5: {
            std::uint16_t value = 0;
            reader.ReadUInt16(value);
            reader.IsSeparator(0);
            break;
        }
        case 2:
        case 6:
            reader.SkipToEndOfLine();
            reader.AtEndOfLine();
            break;
        default:
            reader.PeekEndOfLine();
            reader.SkipBlanks();
            if (!reader.AtEndOfLine()) {
                reader.GetChar();
            }
            break;
        }
    }
    SetupLanguage(1033, nullptr);
    return 0;
}

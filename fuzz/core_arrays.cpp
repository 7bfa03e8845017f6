// Fuzz target: the stored arrays (strings, records, cells, the heap string
// array) read from arbitrary bytes through a memory archive, the text stream
// form of a string, and the substring operations over what was read.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/QMCArrayArchive.h"
#include "core/QMCString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const std::uint8_t* body = data + 1;
    const std::uint32_t length = static_cast<std::uint32_t>(size - 1);

    QMCArchive archive(body, length);
    switch (control % 5) {
        case 0: {
            QMCStringArray strings;
            strings.SetOwnsElements(1);
            archive >> strings;
            for (std::int32_t k = 0; k + 1 < strings.GetCount(); ++k) {
                const QMCString& s = *strings[k];
                const QMCString& t = *strings[k + 1];
                (void)s.IsLess(t);
                (void)s.FindString(t.GetData());
                (void)s.Mid(t.GetLength() - 3, s.GetLength() + 3);
                (void)s.Span(s.FindChar('.'), -1);
                (void)(s + t).Right(t.GetLength());
            }
            break;
        }
        case 1: {
            QMCStringValueArray records;
            records.SetOwnsElements(1);
            archive >> records;
            break;
        }
        case 2: {
            QMCIntCellArray cells;
            cells.SetOwnsElements(1);
            archive >> cells;
            if (cells.GetCount() > 0) (void)cells.Find(cells[cells.GetCount() - 1]);
            break;
        }
        case 3: {
            QMCBaseStringArray strings;
            strings.SetOwnsStrings(1);
            archive >> strings;
            // removeAt takes strings out without deleting them.
            if (strings.GetCount() > 1) {
                QMCBaseString* first = strings[0];
                if (strings.removeAt(0, 1)) delete first;
            }
            break;
        }
        case 4: {
            // The text stream form: a decimal length, a separator, the text.
            std::istringstream in(std::string(reinterpret_cast<const char*>(body), length));
            for (int k = 0; k < 8 && in; ++k) {
                QMCString s;
                in >> s;
                (void)s.ToInteger();
                (void)s.Left(2).IsEqual(s.Right(2));
            }
            break;
        }
    }
    return 0;
}

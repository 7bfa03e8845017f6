// The program's resource pack, compiled in at build time (tools/gen/rescomp.py).
#pragma once

namespace plat::pack {

struct StringEntry {
    unsigned id;
    const char* text;   // NUL-terminated, in the ANSI code page
    unsigned length;
};

// A binary resource: type and name are each a text (upper case) or, when the
// text is null, a number.
struct BinaryEntry {
    const char* typeName;
    unsigned typeId;
    const char* name;
    unsigned id;
    const unsigned char* data;
    unsigned size;
};

// Sorted by id; terminated by an entry with a null text.
extern const StringEntry kStrings[];
extern const unsigned kStringCount;
extern const BinaryEntry kBinaries[];
extern const unsigned kBinaryCount;

}  // namespace plat::pack

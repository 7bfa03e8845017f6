// The generated data of the ANSI code pages (platform/codepage_tables.cpp,
// made by tools/gen/gen_text_tables.py). Only platform/codepages.cpp uses it.
#pragma once

namespace plat {
namespace cpdata {

struct CodePageData {
    unsigned codePage;
    int doubleByte;                  // 1 for the double-byte code pages
    const unsigned char* lead;       // 256 entries: 1 for a lead byte
    const unsigned char* upper;      // 256 entries: single-byte upper case
    const unsigned char* lower;      // 256 entries: single-byte lower case
    const unsigned short* pairsUp;   // sorted (code, upper code) pairs of
    int pairsUpCount;                //   double-byte characters
    const unsigned short* pairsLow;  // sorted (code, lower code) pairs
    int pairsLowCount;
};

extern const CodePageData kCodePages[];
extern const int kCodePageCount;

}  // namespace cpdata
}  // namespace plat

// What the fuzz targets share besides their set-up (fuzz_services.cpp).
#pragma once

#include <string>

// A folder of the process's own for a target's scratch files, made at the
// first call and removed at exit. It lies in memory (/dev/shm) where the
// system has such a folder: the table and settings code syncs every file it
// writes, which on a disk makes a run ten to fifty times slower.
const std::string& FuzzScratchFolder();

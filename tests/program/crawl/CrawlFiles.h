// The files the title's records ask for, found by the program's own
// readers: see RecordFiles.
#pragma once

#include <string>
#include <vector>

namespace crawl {

// A file a record asks for: its name as asked, lower case with '/' between
// folders and without its extension, from the data folder on ("one",
// "trek/photo/photo1w"), and what asks for it ("4:four/1.3", "4:four
// action").
struct AskedFile {
    std::string name;
    std::string by;
};

// Loads every page of the title as the program does, in a copy of the
// process (the running title is left as it was), makes each object of
// each panel as a page's window makes it (its pictures, its animation, a
// list's pictures) and reads each action's media names (sounds, movies,
// animations), noting each file name asked of the file layer. Answers the
// names asked that name no file of the title's folder, whatever their
// extension. `scratch` is a file the copy writes its names to.
std::vector<AskedFile> MissingRecordFiles(const std::string& scratch);

}  // namespace crawl

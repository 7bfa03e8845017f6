// The files the title's records ask for, found by the program's own
// readers: see RecordFiles.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace crawl {

// A file's name as the crawl names what is missing: lower case, '/'
// between folders, from the data folder on, without its extension.
std::string FileKey(std::string name);

// The title's files (the working folder's, below it), lower case, with and
// without their extension.
class TitleFiles {
public:
    TitleFiles();
    // Whether one of them ends in the name, from a folder's '/' on (a name
    // without its extension may have any).
    bool Holds(const std::string& name) const;

private:
    std::set<std::string> files_;
};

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
// extension among the title's `files`. `scratch` is a file the copy
// writes its names to.
std::vector<AskedFile> MissingRecordFiles(const std::string& scratch, const TitleFiles& files);

}  // namespace crawl

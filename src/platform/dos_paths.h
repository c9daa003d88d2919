// The DOS path layer shared by the stand-in's file streams and directory
// search: drive map, DOS path syntax, host folders listed with their DOS
// names. Not for the system's own code, which calls dos.h.
#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dos::paths {

char upper(char c);

// An entry of a host folder with its DOS name.
struct Entry {
    std::string host;  // name in the host folder
    std::string dos;   // the DOS name: 8.3, upper case
    bool dir = false;
    bool file = false;
    bool readonly = false;
    long long size = 0;
};

// The visible entries of a host folder in sorted host-name order, each with
// its DOS name (8.3, or a NAME~N.EXT alias). Dot files count as hidden.
// Without `details` the sizes and read-only flags are left out, which
// spares a file status for every entry whose type the folder tells.
std::vector<Entry> list_dir(const std::string& folder, bool details = true);

struct DosPath {
    std::string root;                 // host folder of the drive
    std::vector<std::string> parts;   // components below the root, ".." applied
};

// Splits a DOS path into its drive's host folder and its components; false
// (errno set) for a null path or a drive without a folder.
bool parse_path(const char* path, DosPath* out);
// The host folders listed so far (list_dir without details), for looking
// up several paths in one folder with one listing.
using Listings = std::map<std::string, std::vector<Entry>>;

// Host folder of the first `count` components of a parsed path; with
// `listings`, the folders listed there before are not listed again.
bool resolve_dir(const DosPath& dp, size_t count, std::string* host, Listings* listings = nullptr);
// Host path of a DOS file path: an existing file, or (when `create`) a new
// name in an existing folder.
bool resolve_file(const char* path, bool create, std::string* host, Listings* listings = nullptr);

// A path given to map_file or hold_file: the host file, or the bytes held.
struct MappedFile {
    std::string host;
    std::shared_ptr<const std::string> held;  // null when mapped to a host file
};
// The mapping of `path`, or null when it has none.
const MappedFile* mapped_file(const char* path);

}  // namespace dos::paths

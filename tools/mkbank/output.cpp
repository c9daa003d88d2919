#include "output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace mkbank {
namespace {

// The absolute path without a trailing separator, links followed where the
// path exists.
fs::path resolved(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec).lexically_normal();
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    const fs::path r = fs::weakly_canonical(p, ec);
    return ec ? p : r;
}

bool inside(const fs::path& path, const fs::path& folder) {
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return a == b || fs::equivalent(a, b, ec);
}

std::string reason(const fs::path& path, const char* what, int err) {
    return path.string() + ": " + what + " (" + std::strerror(err) + ")";
}

// Writes the whole of `bytes` to a new file and flushes it to the disk.
bool write_synced(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

bool write_file(const fs::path& path, const std::vector<u8>& bytes, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = reason(path, "cannot write the file", errno);
        return false;
    }
    const bool ok = write_synced(fd, bytes.data(), bytes.size());
    const int err = errno;
    if (::close(fd) != 0 || !ok) {
        *error = reason(path, "cannot write the file", ok ? errno : err);
        return false;
    }
    return true;
}

void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The entry list: its count, then the numbers 2, 3, ...; at most 999.
std::string entry_list(std::size_t count) {
    if (count > 999) count = 999;
    std::string text = std::to_string(count) + "\n";
    for (std::size_t k = 0; k < count; ++k) text += std::to_string(k + 2) + "\n";
    return text;
}

// A temporary file beside `path` holding `text`, flushed; "" on failure.
std::string temporary_copy(const fs::path& path, const std::string& text, std::string* error) {
    std::string name = path.string() + ".tmp-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        *error = reason(path, "cannot write the file", errno);
        return "";
    }
    const bool ok = write_synced(fd, text.data(), text.size());
    const int err = errno;
    if (::close(fd) != 0 || !ok) {
        *error = reason(path, "cannot write the file", ok ? errno : err);
        ::unlink(name.c_str());
        return "";
    }
    return name;
}

// Puts folder `fresh` in the place of `target`; `*old` gets the folder that
// now holds the previous bank ("" when there was none). On failure the
// target is as it was.
bool swap_in(const fs::path& fresh, const fs::path& target, fs::path* old, std::string* error) {
    old->clear();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec))) {
        if (::rename(fresh.c_str(), target.c_str()) == 0) return true;
        *error = reason(target, "cannot create the bank folder", errno);
        return false;
    }
    if (!fs::is_directory(target, ec)) {
        *error = target.string() + ": exists and is not a folder";
        return false;
    }
    // One exchange of the two names where the system has it: the bank's name
    // never stands empty. `fresh` then holds the old bank.
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        *old = fresh;
        return true;
    }
    // Else the old bank moves aside into an empty folder of its own, which
    // the rename replaces, then the new one takes its name.
    std::string aside = target.string() + ".old-XXXXXX";
    if (!::mkdtemp(aside.data())) {
        *error = reason(target, "cannot move the old bank aside", errno);
        return false;
    }
    if (::rename(target.c_str(), aside.c_str()) != 0) {
        *error = reason(target, "cannot move the old bank aside", errno);
        ::rmdir(aside.c_str());
        return false;
    }
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        *error = reason(target, "cannot put the new bank in place", errno);
        ::rename(aside.c_str(), target.c_str());
        return false;
    }
    *old = aside;
    return true;
}

}  // namespace

std::string output_clash(const std::string& out, const std::string& nom, const std::vector<std::string>& inputs) {
    const fs::path folder = resolved(out);
    const fs::path list = nom.empty() ? fs::path() : resolved(nom);
    if (!nom.empty() && inside(list, folder))
        return "the entry list " + nom + " lies in the bank folder " + out + ", which is written anew";
    for (const std::string& input : inputs) {
        const fs::path in = resolved(input);
        if (inside(in, folder))
            return "the input " + input + " lies in the bank folder " + out + ", which is written anew";
        if (!nom.empty() && same_file(list, in)) return "the entry list " + nom + " is the input " + input;
    }
    return "";
}

bool write_bank(const std::string& out, const std::vector<bankwrite::File>& files, const std::string& nom,
                std::size_t count, std::string* error) {
    const fs::path target = resolved(out);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::string name = target.string() + ".new-XXXXXX";
    if (!::mkdtemp(name.data())) {
        *error = reason(target.parent_path(), "cannot create a folder", errno);
        return false;
    }
    const fs::path fresh = name;
    auto give_up = [&] {
        fs::remove_all(fresh, ec);
        return false;
    };
    for (const bankwrite::File& f : files)
        if (!write_file(fresh / f.name, f.bytes, error)) return give_up();
    sync_folder(fresh);

    std::string list_copy;
    if (!nom.empty() && (list_copy = temporary_copy(resolved(nom), entry_list(count), error)).empty())
        return give_up();
    fs::path old;
    if (!swap_in(fresh, target, &old, error)) {
        if (!list_copy.empty()) ::unlink(list_copy.c_str());
        return give_up();
    }
    if (!list_copy.empty() && ::rename(list_copy.c_str(), resolved(nom).c_str()) != 0) {
        *error = reason(nom, "cannot write the file", errno);
        ::unlink(list_copy.c_str());
        // The list stays as it was, so the old bank goes back too.
        if (old.empty()) {
            fs::remove_all(target, ec);
        } else if (::renameat2(AT_FDCWD, old.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0 &&
                   ::rename(target.c_str(), fresh.c_str()) == 0) {
            ::rename(old.c_str(), target.c_str());
        }
        if (!old.empty()) fs::remove_all(old, ec);
        return give_up();
    }
    sync_folder(target.parent_path());
    if (!old.empty()) fs::remove_all(old, ec);
    return true;
}

}  // namespace mkbank

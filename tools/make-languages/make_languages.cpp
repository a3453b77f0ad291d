// Packs language files (and flag pictures) into a ZIP archive, the same bytes for the same inputs:
// entries sorted by name, fixed time stamps and owners, deflated.
//
// Usage: make-languages OUTPUT FILE...   (each file is stored under its own name, without folders)
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// 2024-01-01 00:00:00 UTC: every entry carries this time, so rebuilding changes nothing.
constexpr time_t fixedTime = 1704067200;

struct InputFile {
    std::string name;
    std::string path;
    std::string bytes;
};

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeArchive(const std::string& output, const std::vector<InputFile>& files) {
    archive* writer = archive_write_new();
    if (!writer) return false;
    bool ok = archive_write_set_format_zip(writer) == ARCHIVE_OK &&
              archive_write_set_options(writer, "zip:compression=deflate") == ARCHIVE_OK &&
              archive_write_open_filename(writer, output.c_str()) == ARCHIVE_OK;
    for (size_t i = 0; ok && i < files.size(); ++i) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, files[i].name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(files[i].bytes.size()));
        archive_entry_set_mtime(entry, fixedTime, 0);
        archive_entry_set_uid(entry, 0);
        archive_entry_set_gid(entry, 0);
        ok = archive_write_header(writer, entry) == ARCHIVE_OK &&
             (files[i].bytes.empty() || archive_write_data(writer, files[i].bytes.data(), files[i].bytes.size()) ==
                                            static_cast<la_ssize_t>(files[i].bytes.size()));
        archive_entry_free(entry);
    }
    if (ok) {
        ok = archive_write_close(writer) == ARCHIVE_OK;
    } else {
        std::fprintf(stderr, "make-languages: %s\n",
                     archive_error_string(writer) ? archive_error_string(writer) : "write failed");
    }
    archive_write_free(writer);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-languages OUTPUT FILE...\n");
        return 2;
    }
    // ZIP keeps local times: pin the zone so every machine writes the same bytes.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string output = argv[1];
    std::vector<InputFile> files;
    for (int i = 2; i < argc; ++i) {
        InputFile file;
        file.path = argv[i];
        file.name = baseName(file.path);
        if (!readFile(file.path, file.bytes)) {
            std::fprintf(stderr, "make-languages: cannot read %s\n", file.path.c_str());
            return 1;
        }
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), [](const InputFile& a, const InputFile& b) { return a.name < b.name; });
    for (size_t i = 1; i < files.size(); ++i) {
        if (files[i].name == files[i - 1].name) {
            std::fprintf(stderr, "make-languages: two inputs named %s\n", files[i].name.c_str());
            return 1;
        }
    }
    // Written beside the output and renamed, so an interrupted build leaves no half archive behind.
    const std::string partial = output + ".partial";
    if (!writeArchive(partial, files) || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::remove(partial.c_str());
        std::fprintf(stderr, "make-languages: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

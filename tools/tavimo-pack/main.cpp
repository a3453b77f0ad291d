// tavimo-pack: lists, extracts and creates the game's data packs from the command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pack/pack.h"
#include "tools/tavimo-pack/pack_writer.h"

namespace {

// Parses the command line into a job and runs it against a data pack. Listing and extracting open
// the pack and walk its entries; creating reads the source files into memory, has buildPack
// assemble the whole pack there, and only then writes to disk. Extraction passes each name through
// safeElements before writeEntryBelow turns the elements into directories and a file. Results
// travel back as exit statuses: 0 for success, 1 for a pack or file problem, 2 for a malformed
// command line.
const char* const usageText =
    "usage: tavimo-pack list PACK\n"
    "       tavimo-pack extract PACK DIR [NAME...]\n"
    "       tavimo-pack create PACK [--version 1|2] [--level 0..7] [--stored] FILE...\n"
    "       tavimo-pack --help | --version\n";

// A usage error: what was wrong, then the usage, on standard error, status 2 (1 is a pack or a
// file that cannot be read or written).
int usage(const std::string& problem) {
    fprintf(stderr, "tavimo-pack: %s\n", problem.c_str());
    fputs(usageText, stderr);
    return 2;
}

// An answer on standard output is the whole job: output that cannot be written is a failure.
int finishAnswer() {
    // Standard output is buffered, so a full disk may show up only at the flush; ferror also
    // catches a failure from an earlier write.
    if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
    fputs("tavimo-pack: cannot write to standard output\n", stderr);
    return 1;
}

// Asked for: the usage and what each command does on standard output, status 0.
int help() {
    fputs(usageText, stdout);
    fputs(
        "\n"
        "Lists, extracts and creates Tavimo data packs (Tavimo.data).\n"
        "  list      prints one line per entry: name, size and stored size, separated by tabs\n"
        "  extract   writes every entry, or the named ones, into DIR (created when missing)\n"
        "  create    packs the FILEs under their base names: --version chooses the pack format (default 2),\n"
        "            --level the compression level and block length (default 0), --stored keeps the\n"
        "            entries uncompressed\n"
        "\n"
        "Report bugs to: tavimo@vostrand.example\n",
        stdout);
    return finishAnswer();
}

// Replaces bytes with the file's content. The vector is cleared only after the open succeeds, and
// a read error can leave it partly filled, so use it only when the result is true.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell them
    // apart.
    const bool ok = !ferror(file);
    fclose(file);
    return ok;
}

// Loops because write may accept fewer bytes than asked: if 4096 of 10000 go out, the next call
// starts 4096 bytes further on with 5904 left. A zero length succeeds without a call, so an empty
// entry becomes an empty file.
bool writeAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 counts as failure too, since repeating the call could loop forever.
        if (n <= 0) return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

// Splits an entry name into path elements, refusing anything that could land outside the
// target directory: empty or absolute names, empty, "." or ".." elements, NUL bytes.
bool safeElements(const std::string& name, std::vector<std::string>& elements) {
    elements.clear();
    // Later calls pass the elements through c_str(), which stops at a NUL: "..\0x" would differ
    // from ".." in the comparison below, yet name the parent directory when opened.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (true) {
        // "gfx/ui.png" yields "gfx" and "ui.png". A doubled or trailing slash, as in "gfx/", gives
        // an empty element and the name is refused.
        const size_t slash = name.find('/', start);
        const std::string element = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (element.empty() || element == "." || element == "..") return false;
        elements.push_back(element);
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// Writes one entry below the directory descriptor, never following a symbolic link on the way.
bool writeEntryBelow(int directory, const std::vector<std::string>& elements, const std::vector<uint8_t>& data) {
    // Works on a duplicate so that each step can close the descriptor it leaves while the caller's
    // stays open for the next entry. elements must not be empty, which holds whenever safeElements
    // returned true.
    int current = dup(directory);
    if (current < 0) return false;
    for (size_t i = 0; i + 1 < elements.size(); ++i) {
        // EEXIST is accepted because entries may share directories; whether the existing thing
        // really is a directory is settled by the openat below.
        if (mkdirat(current, elements[i].c_str(), 0755) != 0 && errno != EEXIST) {
            close(current);
            return false;
        }
        const int next = openat(current, elements[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(current);
        if (next < 0) return false;
        current = next;
    }
    const char* leaf = elements.back().c_str();
    const int fd = openat(current, leaf, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        close(current);
        return false;
    }
    const bool written = writeAll(fd, data.data(), data.size());
    // Some file systems report a failed write only at close, so its result counts as well.
    const bool closed = close(fd) == 0;
    if (!written || !closed) unlinkat(current, leaf, 0);  // no half-written entries
    close(current);
    return written && closed;
}

int listPack(const std::string& path) {
    PackHandle pack = openPack(path);
    if (!pack) {
        fprintf(stderr, "tavimo-pack: %s: not a readable pack\n", path.c_str());
        return 1;
    }
    examinePack(pack);
    while (nextEntry(pack))
        printf("%s\t%lld\t%lld\n", entryName(pack).c_str(), (long long)entrySize(pack, 0),
               (long long)entrySize(pack, 1));
    if (fflush(stdout) != 0) {
        fprintf(stderr, "tavimo-pack: cannot write the listing\n");
        return 1;
    }
    return 0;
}

// An entry that fails is reported and skipped, and the remaining ones are still extracted; the
// status is 1 if any of them failed. mkdir makes one level only, so the parent of directory must
// exist.
int extractPack(const std::string& path, const std::string& directory, const std::vector<std::string>& names) {
    PackHandle pack = openPack(path);
    if (!pack) {
        fprintf(stderr, "tavimo-pack: %s: not a readable pack\n", path.c_str());
        return 1;
    }
    if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "tavimo-pack: %s: cannot create directory: %s\n", directory.c_str(), strerror(errno));
        return 1;
    }
    // O_NOFOLLOW is absent here, so DIR itself may be a symbolic link, unlike the elements below
    // it.
    const int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) {
        fprintf(stderr, "tavimo-pack: %s: cannot open directory: %s\n", directory.c_str(), strerror(errno));
        return 1;
    }
    std::vector<std::string> wanted = names;
    // The names are all collected before the first extraction, so the walk over the entries is not
    // interleaved with reading them.
    if (wanted.empty()) {
        examinePack(pack);
        while (nextEntry(pack)) wanted.push_back(entryName(pack));
    }
    bool failed = false;
    std::vector<std::string> elements;
    std::vector<uint8_t> data;
    for (const std::string& name : wanted) {
        if (!safeElements(name, elements)) {
            fprintf(stderr, "tavimo-pack: refusing entry name \"%s\": it would land outside %s\n", name.c_str(),
                    directory.c_str());
            failed = true;
            continue;
        }
        if (!extractEntryToMemory(pack, name, data)) {
            fprintf(stderr, "tavimo-pack: %s: entry missing or corrupt\n", name.c_str());
            failed = true;
            continue;
        }
        if (!writeEntryBelow(directoryFd, elements, data)) {
            fprintf(stderr, "tavimo-pack: %s: cannot write into %s: %s\n", name.c_str(), directory.c_str(),
                    strerror(errno));
            failed = true;
        }
    }
    close(directoryFd);
    return failed ? 1 : 0;
}

// Trailing slashes go first, so "art/icons/" gives "icons" rather than an empty name. The size
// check keeps a lone "/" from being stripped, though the part after its slash is still empty.
std::string baseName(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Accepts a decimal number between low and high inclusive that uses up the whole text: "3x" and ""
// are refused. value is left alone on failure, so a default in it survives.
bool parseNumber(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    // strtol does not reset errno on success, so a stale value would look like a range error.
    errno = 0;
    const long number = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || number < low || number > high) return false;
    value = int(number);
    return true;
}

// Options and files may be mixed in any order, and a repeated option overrides the earlier one. An
// argument with a single dash, such as "-x", is taken as a file.
int createPack(const std::string& path, const std::vector<std::string>& arguments) {
    int version = 2, level = 0;
    bool stored = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--version" || argument == "--level") {
            if (i + 1 >= arguments.size()) return usage(argument + " needs a value");
            const bool isVersion = argument == "--version";
            int& target = isVersion ? version : level;
            // ++i steps onto the value, so the loop does not see it again as a file; argument
            // still refers to the option itself.
            if (!parseNumber(arguments[++i].c_str(), isVersion ? 1 : 0, isVersion ? 2 : packMaxLevel, target))
                return usage("bad value for " + argument + ": " + arguments[i]);
        } else if (argument == "--stored") {
            stored = true;
        } else if (argument.size() > 1 && argument[0] == '-' && argument[1] == '-') {
            return usage("unknown option '" + argument + "'");
        } else {
            files.push_back(argument);
        }
    }
    std::vector<PackSource> sources;
    for (const std::string& file : files) {
        PackSource source;
        source.name = baseName(file);
        // Entries are stored under base names, so "a/x.png" and "b/x.png" would collide although
        // their paths differ.
        for (const PackSource& earlier : sources)
            if (earlier.name == source.name) {
                fprintf(stderr, "tavimo-pack: two files named %s\n", source.name.c_str());
                return 1;
            }
        if (!readFile(file, source.content)) {
            fprintf(stderr, "tavimo-pack: %s: cannot read: %s\n", file.c_str(), strerror(errno));
            return 1;
        }
        sources.push_back(std::move(source));
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!buildPack(sources, version, level, stored, bytes, error)) {
        fprintf(stderr, "tavimo-pack: %s\n", error.c_str());
        return 1;
    }
    // Write beside the target and rename over it, so a failed run never leaves a broken pack.
    std::string temporary = path + ".XXXXXX";
    // mkstemp replaces the six X characters in place, so temporary holds the real name afterwards,
    // as rename and unlink need.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        fprintf(stderr, "tavimo-pack: %s: cannot create a temporary file: %s\n", path.c_str(), strerror(errno));
        return 1;
    }
    // mkstemp creates the file readable by its owner only, hence the fchmod. fsync comes before
    // the rename so that the new name does not appear ahead of its data.
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    // close stands first in the condition so that it runs even when an earlier step failed.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "tavimo-pack: %s: cannot write: %s\n", path.c_str(), strerror(errno));
        unlink(temporary.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("no command given");
    const std::string command = argv[1];
    // As the first argument --version asks for the tool's own version; after create it selects the
    // pack format.
    if (command == "--help" || command == "-h" || command == "--version" || command == "-V") {
        if (argc > 2) return usage(command + " takes no arguments");
        if (command == "--help" || command == "-h") return help();
        printf("tavimo-pack (Tavimo) %s\n", TAVIMO_VERSION);
        return finishAnswer();
    }
    // Checked before the argument count, so a mistyped command is reported as such and not as a
    // missing PACK.
    if (command != "list" && command != "extract" && command != "create")
        return usage("unknown command '" + command + "'");
    if (argc < 3) return usage(command + " needs a PACK");
    const std::string pack = argv[2];
    std::vector<std::string> rest(argv + 3, argv + argc);
    if (command == "list") {
        if (!rest.empty()) return usage("list takes only a PACK");
        return listPack(pack);
    }
    if (command == "extract") {
        if (rest.empty()) return usage("extract needs a DIR after the PACK");
        const std::string directory = rest.front();
        rest.erase(rest.begin());
        return extractPack(pack, directory, rest);
    }
    return createPack(pack, rest);
}

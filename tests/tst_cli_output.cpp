// vantile-lines --output FILE as a build or a script meets it: links, other users'
// files, folders it may not write, long names, hard links, power cuts, signals and
// runs side by side. FILE is whole or untouched, and keeps what `>` keeps but a hard link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "tests/support/png_writer.h"
#include "cli_run.h"

using namespace clitest;

namespace {

const std::string kCodes = "-1229782942255939584\n-1\n";

std::string FreshFolder(const std::string& name, mode_t mode = 0755) {
    const std::string folder = TempPath(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), mode);
    return folder;
}

struct stat Stat(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
    return info;
}

bool IsLink(const std::string& path) { return S_ISLNK(Stat(path).st_mode); }

// An input that another user may read too.
std::string SharedInput() {
    const std::string file = TwoRowFile();
    ::chmod(file.c_str(), 0644);
    return file;
}

struct User {
    uid_t uid;
    gid_t gid;
};

User Nobody() {
    const passwd* user = ::getpwnam("nobody");
    return user ? User{user->pw_uid, user->pw_gid} : User{65534, 65534};
}

// A shell prefix that runs the rest as nobody, without root's groups.
std::string AsNobody() { return "setpriv --reuid=nobody --regid=" + std::to_string(Nobody().gid) + " --clear-groups -- "; }

#define NEEDS_ROOT() \
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make files of other users"

// The shim that stands for a file system without unnamed files; ASan wants to be
// first in the preloaded list without the option.
std::string WithoutTmpfile() {
    return "ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" LD_PRELOAD=" + Quoted(NO_TMPFILE_SHIM) + " ";
}

// A dangling link is followed to the file it names, which is made; chains are
// followed link by link, each relative one from its own folder; every link stays.
TEST(CliOutputFile, LinksAreFollowedAndKept) {
    const std::string folder = FreshFolder("links");
    std::filesystem::create_directory(folder + "/sub");
    std::filesystem::create_directory(folder + "/deep");
    const std::string good = Quoted(TwoRowFile());
    ::symlink("made.h", (folder + "/dangling.h").c_str());
    ::symlink("sub/next.h", (folder + "/chain.h").c_str());
    ::symlink("../deep/end.h", (folder + "/sub/next.h").c_str());  // from sub/, not from the first link's folder
    ::symlink((folder + "/absolute_made.h").c_str(), (folder + "/absolute.h").c_str());
    ::symlink("old.h", (folder + "/to_old.h").c_str());
    std::ofstream(folder + "/old.h") << "old\n";
    struct Case {
        std::string link, made;
    };
    const std::vector<Case> cases = {
        {"dangling.h", "made.h"},
        {"chain.h", "deep/end.h"},
        {"absolute.h", "absolute_made.h"},
        {"to_old.h", "old.h"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunCommand("--output " + Quoted(folder + "/" + c.link) + " " + good);
        EXPECT_EQ(run.status, 0) << c.link << ": " << run.err;
        EXPECT_TRUE(IsLink(folder + "/" + c.link)) << c.link;
        EXPECT_EQ(Slurp(folder + "/" + c.made), kCodes) << c.link;
    }
    EXPECT_TRUE(IsLink(folder + "/sub/next.h"));
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"absolute.h", "absolute_made.h", "chain.h", "dangling.h",
                                                         "deep", "made.h", "old.h", "sub", "to_old.h"}));
    EXPECT_EQ(FilesIn(folder + "/deep"), std::vector<std::string>{"end.h"});

    // What `>` refuses is refused, naming FILE as given; the links stay.
    ::symlink("loop_b.h", (folder + "/loop_a.h").c_str());
    ::symlink("loop_a.h", (folder + "/loop_b.h").c_str());
    ::symlink("none/lines.h", (folder + "/nowhere.h").c_str());
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"loop_a.h", "Too many levels of symbolic links"},
        {"nowhere.h", "No such file or directory"},
    };
    for (const auto& [link, reason] : refused) {
        const Outcome run = RunCommand("--output " + Quoted(folder + "/" + link) + " " + good);
        EXPECT_EQ(run.status, 1) << link;
        EXPECT_EQ(run.err, "vantile-lines: cannot write output: " + folder + "/" + link + ": " + reason + "\n");
        EXPECT_TRUE(IsLink(folder + "/" + link));
    }
    std::filesystem::remove_all(folder);
}

// Over another user's file, run as root: the owner, the group and the permission
// bits stay; the set-id and sticky bits go, or the text would be a new root program.
TEST(CliOutputFile, ReplacedFileKeepsOwnerAndModeButNoSetIdBits) {
    NEEDS_ROOT();
    const std::string folder = FreshFolder("owners");
    const std::string good = Quoted(TwoRowFile());
    const User nobody = Nobody();
    for (const mode_t mode : {04755u, 02755u, 06711u, 01644u, 0640u}) {
        const std::string file = folder + "/lines.h";
        std::ofstream(file) << "old\n";
        ASSERT_EQ(::chown(file.c_str(), nobody.uid, nobody.gid), 0);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        const Outcome run = RunCommand("--output " + Quoted(file) + " " + good);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Slurp(file), kCodes);
        const struct stat info = Stat(file);
        EXPECT_EQ(info.st_mode & 07777, mode & 0777) << std::oct << mode;
        EXPECT_EQ(info.st_uid, nobody.uid) << std::oct << mode;
        EXPECT_EQ(info.st_gid, nobody.gid) << std::oct << mode;
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"lines.h"});
    }
    std::filesystem::remove_all(folder);
}

// A file the user may write in a folder the user may not (or, sticky, may not
// replace others' files in) is written as `>` writes it, in place, once the whole
// output is ready: a failing run leaves it untouched. A new file there is refused.
TEST(CliOutputFile, WritableFileInAFolderTheUserMayNotWrite) {
    NEEDS_ROOT();
    const std::string good = Quoted(SharedInput());
    const std::string broken = Quoted(WriteText("unwritable_broken.png", "not a png"));
    ::chmod(TempPath("unwritable_broken.png").c_str(), 0644);
    const User nobody = Nobody();
    struct Case {
        const char* what;
        mode_t folder_mode;
        bool file_of_nobody;  // else root's, open to all
        std::string tmpdir;
    };
    const std::vector<Case> cases = {
        {"root's folder", 0755, true, ""},
        {"copy kept in memory", 0755, true, "TMPDIR=/nonexistent "},
        {"sticky folder", 01777, false, ""},
    };
    for (const Case& c : cases) {
        const std::string folder = FreshFolder("unwritable", c.folder_mode);
        const std::string file = folder + "/lines.h";
        std::ofstream(file) << "old\n";
        if (c.file_of_nobody) {
            ASSERT_EQ(::chown(file.c_str(), nobody.uid, nobody.gid), 0);
        } else {
            ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        }
        const ino_t inode = Stat(file).st_ino;
        const std::string command = c.tmpdir + AsNobody() + Lines() + " --output " + Quoted(file);
        const Outcome failed = RunScript(command + " --format c " + good + " " + broken);
        EXPECT_EQ(failed.status, 1) << c.what;
        EXPECT_EQ(Slurp(file), "old\n") << c.what;
        const Outcome run = RunScript(command + " " + good);
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_EQ(Slurp(file), kCodes) << c.what;
        EXPECT_EQ(Stat(file).st_ino, inode) << c.what;
        EXPECT_EQ(Stat(file).st_uid, c.file_of_nobody ? nobody.uid : 0) << c.what;
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"lines.h"}) << c.what;
    }
    const std::string folder = FreshFolder("unwritable");
    const Outcome made = RunScript(AsNobody() + Lines() + " --output " + Quoted(folder + "/new.h") + " " + good);
    EXPECT_EQ(made.status, 1);
    EXPECT_EQ(made.err, "vantile-lines: cannot write output: " + folder + "/new.h: Permission denied\n");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
    std::filesystem::remove_all(folder);
}

// Names up to the file system's limit work, with unnamed temporaries and named
// ones, whose names are cut to fit (never inside a UTF-8 sequence).
TEST(CliOutputFile, NamesUpToTheLimit) {
    const std::string folder = FreshFolder("long_names");
    const std::string good = Quoted(TwoRowFile());
    std::vector<std::string> names = {std::string(249, 'a'), std::string(250, 'b'), std::string(255, 'c'),
                                      std::string(245, 'd') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"};
    for (const std::string& shim : {std::string(), WithoutTmpfile()}) {
        for (const std::string& name : names) {
            const Outcome run = RunScript(shim + Lines() + " --output " + Quoted(folder + "/" + name) + " " + good);
            EXPECT_EQ(run.status, 0) << name.size() << shim << ": " << run.err;
            EXPECT_EQ(Slurp(folder + "/" + name), kCodes) << name.size();
            EXPECT_EQ(FilesIn(folder), std::vector<std::string>{name}) << name.size() << shim;
            std::filesystem::remove(folder + "/" + name);
        }
    }
    const std::string too_long = folder + "/" + std::string(256, 'e');
    const Outcome run = RunCommand("--output " + Quoted(too_long) + " " + good);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vantile-lines: cannot write output: " + too_long + ": File name too long\n");
    std::filesystem::remove_all(folder);
}

// What a power cut may leave: the new text reaches the disk before its name, and
// the name before the command ends; a file written in place is synced after its bytes.
TEST(CliOutputFile, SyncedBeforeTheRenameAndItsFolderAfter) {
    if (std::system("command -v strace >/dev/null") != 0) GTEST_SKIP() << "needs strace";
    const std::string folder = FreshFolder("synced");
    const std::string file = folder + "/lines.h";
    const std::string good = Quoted(SharedInput());
    const std::string log = TempPath("strace.log");
    // Each traced call as "name path", the path of its first descriptor or name.
    // LeakSanitizer cannot run under a tracer.
    const auto calls = [&](const std::string& preload, const std::string& runner) {
        const Outcome run = RunScript("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0:verify_asan_link_order=0\" " +
                                      preload + "strace -f -qq -y -o " + Quoted(log) +
                                      " -e trace=fsync,fdatasync,rename,renameat,renameat2,pwrite64 " + runner +
                                      Lines() + " --output " + Quoted(file) + " " + good);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> seen;
        std::ifstream in(log);
        const std::regex call(R"re(^(?:\d+ +)?(\w+)\((?:\d+<([^>]*)>|AT_FDCWD, "([^"]*)"))re");
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, call)) seen.push_back(m[1].str() + " " + m[2].str() + m[3].str());
        }
        return seen;
    };
    const auto position = [](const std::vector<std::string>& seen, const std::regex& pattern) {
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (std::regex_match(seen[i], pattern)) return static_cast<int>(i);
        return -1;
    };
    const std::string in_folder = std::regex_replace(folder, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    for (const std::string& preload : {std::string(), "LD_PRELOAD=" + Quoted(NO_TMPFILE_SHIM) + " "}) {
        const std::vector<std::string> seen = calls(preload, "");
        std::string all;
        for (const std::string& s : seen) all += s + "\n";
        const int synced = position(seen, std::regex("f(data)?sync " + in_folder + "/.+"));
        const int renamed = position(seen, std::regex("rename(at2?)? " + in_folder + ".*"));
        const int folder_synced = position(seen, std::regex("fsync " + in_folder));
        EXPECT_GE(synced, 0) << all;
        EXPECT_GT(renamed, synced) << all;
        EXPECT_GT(folder_synced, renamed) << all;
        EXPECT_EQ(Slurp(file), kCodes);
    }
    if (::geteuid() != 0) return;
    // In a folder nobody may write, so written in place: synced after its last write.
    ASSERT_EQ(::chown(file.c_str(), Nobody().uid, Nobody().gid), 0);
    const std::vector<std::string> seen = calls("", AsNobody());
    const int written = position(seen, std::regex("pwrite64 " + in_folder + "/lines.h"));
    int synced = -1;
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (seen[i] == "fsync " + file) synced = static_cast<int>(i);
    EXPECT_GE(written, 0);
    EXPECT_GT(synced, written);
    std::filesystem::remove_all(folder);
}

// A hard-linked FILE is replaced like any other, never written in place: its other
// names keep the old text, as a cache or a backup that shares it needs.
TEST(CliOutputFile, HardLinkIsSplit) {
    const std::string folder = FreshFolder("hard_links");
    const std::string file = folder + "/lines.h", other = folder + "/copy.h";
    std::ofstream(file) << "old\n";
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    const Outcome run = RunCommand("--output " + Quoted(file) + " " + Quoted(TwoRowFile()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(file), kCodes);
    EXPECT_EQ(Slurp(other), "old\n");
    EXPECT_EQ(Stat(other).st_nlink, 1u);
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"copy.h", "lines.h"}));
    std::filesystem::remove_all(folder);
}

// 20 runs at once onto one FILE, each with output of its own length: FILE ends as
// exactly one run's whole output, replaced or (by nobody, in root's folder)
// written in place.
TEST(CliOutputFile, RunsSideBySideLeaveOneWholeOutput) {
    const std::string folder = FreshFolder("side_by_side");
    const std::string file = folder + "/lines.h";
    std::vector<std::string> inputs;
    std::set<std::string> outputs;
    for (std::uint32_t i = 1; i <= 20; ++i) {
        inputs.push_back(WriteFile("side_" + std::to_string(i) + ".png",
                                   pngtest::MakePng(pngtest::RgbImage(16, 500 * i, [i](std::uint32_t x, std::uint32_t y) {
                                       return (x * 7 + y * i) % 3 == 0 ? 0xFF0000u : 0x00FF00u;
                                   }))));
        ::chmod(inputs.back().c_str(), 0644);
        outputs.insert(RunCommand(Quoted(inputs.back())).out);
    }
    ASSERT_EQ(outputs.size(), 20u);
    std::vector<std::string> runners = {""};
    if (::geteuid() == 0) runners.push_back(AsNobody());
    for (const std::string& runner : runners) {
        std::ofstream(file) << "old\n";
        ::chown(file.c_str(), Nobody().uid, Nobody().gid);
        std::string script;
        for (const std::string& input : inputs)
            script += runner + Lines() + " --output " + Quoted(file) + " " + Quoted(input) + " & ";
        const Outcome run = RunScript(script + "wait");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(outputs.count(Slurp(file)), 1u) << runner << ": " << Slurp(file).size() << " bytes";
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"lines.h"}) << runner;
    }
    std::filesystem::remove_all(folder);
}

// Starts the command on `args`, with the shim or without, as nobody or not; its pid.
pid_t Start(const std::vector<std::string>& args, bool without_tmpfile, bool as_nobody) {
    std::vector<char*> argv{const_cast<char*>(VANTILE_LINES)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (without_tmpfile) {
            ::setenv("LD_PRELOAD", NO_TMPFILE_SHIM, 1);
            const char* asan = std::getenv("ASAN_OPTIONS");
            ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
        }
        for (int signal : {SIGTERM, SIGHUP, SIGINT}) std::signal(signal, SIG_DFL);
        if (as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(Nobody().gid) != 0 || ::setuid(Nobody().uid) != 0))
            ::_exit(126);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// True once `pid` waits in an open: of the named pipe, its second input, so
// its output is open and the first file's text written.
bool WaitsInOpen(pid_t pid) {
    const std::string prefix = std::to_string(SYS_openat) + " ";
    for (int tries = 0; tries < 2000; ++tries) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
        std::string now;
        std::getline(in, now);
        if (now.starts_with(prefix)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A run ended by a signal while it writes leaves FILE as it was and no temporary:
// SIGTERM, SIGHUP and SIGINT remove a named one, and with unnamed temporaries even
// SIGKILL leaves nothing. The signal still ends the command (the shell's 128 + it).
TEST(CliOutputFile, SignalsLeaveNoTemporary) {
    const std::string folder = FreshFolder("signals");
    const std::string pipes = FreshFolder("signal_pipes");
    const std::string file = folder + "/lines.h", fifo = pipes + "/never.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string good = SharedInput();
    struct Case {
        int signal;
        bool without_tmpfile;
        bool in_place;  // by nobody, in root's folder
    };
    std::vector<Case> cases = {
        {SIGTERM, true, false},  {SIGHUP, true, false}, {SIGINT, true, false},
        {SIGTERM, false, false}, {SIGKILL, false, false},
    };
    if (::geteuid() == 0) cases.insert(cases.end(), {{SIGKILL, false, true}, {SIGTERM, true, true}});
    for (const Case& c : cases) {
        const std::string what = std::string(strsignal(c.signal)) + (c.without_tmpfile ? ", named" : "") +
                                 (c.in_place ? ", in place" : "");
        std::ofstream(file) << "old\n";
        if (c.in_place) {
            ASSERT_EQ(::chown(file.c_str(), Nobody().uid, Nobody().gid), 0);
        }
        const std::vector<std::string> before = FilesIn(folder);
        const pid_t pid = Start({"--output", file, good, fifo}, c.without_tmpfile, c.in_place);
        ASSERT_TRUE(WaitsInOpen(pid)) << what;
        // The case is real: a named temporary is there to be left.
        if (c.without_tmpfile && !c.in_place) {
            EXPECT_EQ(FilesIn(folder).size(), 2u) << what;
        }
        ::kill(pid, c.signal);
        int raw = 0;
        ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == c.signal) << what;
        EXPECT_EQ(FilesIn(folder), before) << what;
        EXPECT_EQ(Slurp(file), "old\n") << what;
    }
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(pipes);
}

}  // namespace

/*
 * Exercises plat::ShellExecute end to end by starting real shell scripts. Each started program
 * writes what it sees into a FIFO, and the fixture's Report reads that text back so a test can
 * compare it exactly. The fixture puts its own folder first on PATH, and that folder's xdg-open
 * script echoes its arguments, so requests meant for the desktop's default handler are observed
 * the same way. NoChildLeft checks after a start that no child process, running or finished, is
 * left to reap. TearDown restores PATH and clears any handler set with SetShellHandler, so one
 * test's changes do not reach the next.
 */
#include "platform/system/Shell.h"

#include "platform/system/SingleInstance.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test gets a folder with a FIFO that the started programs write their report into, and a PATH
// whose only default handler is a script of ours standing in for the desktop's xdg-open.
class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        Fifo = Folder.Path / "report";
        ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
        std::filesystem::create_directories(Folder.Path / "desktop");
        // The script writes the word xdg-open and all its arguments as one line, so a test sees
        // exactly what the handler was asked to open.
        WriteScript(Folder.Path / "desktop" / "xdg-open", "echo \"xdg-open $*\" > " + Fifo.string());
        const char* path = std::getenv("PATH");
        // An unset PATH is saved as empty, so TearDown sets PATH to an empty value rather than
        // unsetting it.
        SavedPath = path ? path : "";
        ::setenv("PATH", ((Folder.Path / "desktop").string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", SavedPath.c_str(), 1);
        // An empty handler gives ShellExecute back its own way of starting programs.
        plat::SetShellHandler({});
    }

    static void WriteScript(const std::filesystem::path& file, const std::string& body,
                            bool executable = true) {
        // The temporary stream is flushed and closed at the end of this statement, before chmod
        // runs.
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        ::chmod(file.c_str(), executable ? 0755 : 0644);
    }

    // What a started program wrote into the FIFO, waiting for it at most ten seconds.
    std::string Report() {
        // O_NONBLOCK lets this open succeed before any writer exists. A program's "> fifo"
        // redirection blocks until this read end is open, so the program cannot finish writing
        // before Report runs.
        int fd = ::open(Fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        std::string text;
        if (fd < 0)
            return "cannot open the report";
        while (true) {
            pollfd ready{fd, POLLIN, 0};
            // Stops after ten seconds without data or on an error; poll returns 0 on the timeout.
            if (::poll(&ready, 1, 10000) <= 0)
                break;
            char buffer[512];
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A read of 0 means every writer has closed the FIFO, which ends the report.
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return text;
    }

    // waitpid with -1 and WNOHANG fails with ECHILD only when this process has no child at all. A
    // started program still running as a child, or one not yet reaped, makes this false.
    static bool NoChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

    TempFolder Folder;
    std::filesystem::path Fifo;
    std::string SavedPath;
};

TEST_F(Shell, StartsAProgramDetachedInItsFolder) {
    std::filesystem::create_directories(Folder.Path / "work" / "bin");
    // The script prints its working folder, then each argument in brackets, then its blocked and
    // ignored signal masks. It prints leader when field 6 of /proc/$$/stat, the session id, equals
    // its own pid, and ends with the targets of its open descriptors, descriptor 0 first.
    WriteScript(Folder.Path / "work" / "bin" / "tool.sh",
                "{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; "
                // Read by the shell itself: a forked reader could catch the shell's mask while it forks.
                "while read -r k v; do case $k in SigBlk:|SigIgn:) printf '%s\\t%s\\n' $k $v;; esac; done"
                " < /proc/$$/status;"
                " [ \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ ] && echo leader; readlink /proc/$$/fd/*; } > " +
                    Fifo.string());
    // Held while the program starts: it must not inherit the lock (or a restarted client would wait).
    plat::SingleInstance instance(Folder.Path);
    auto acquired = instance.TryAcquire();
    // This process holds the lock while ShellExecute runs, so a lock descriptor leaking into the
    // child would appear in the descriptor list that the last check searches for ".lock".
    ASSERT_TRUE(acquired && *acquired);

    // The backslash in bin\\tool.sh is taken as a folder separator under the work folder. The
    // parameters split as a shell would: a "b c"  d gives the three arguments a, b c and d, the
    // quotes grouping two words and the double space adding nothing.
    ASSERT_TRUE(plat::ShellExecute("open", "bin\\tool.sh", "a \"b c\"  d", Folder.Path / "work",
                                   plat::ShowCommand::Normal));
    // This is checked before Report, while the program is still blocked opening the FIFO, yet it
    // is already no child of this process.
    EXPECT_TRUE(NoChildLeft());
    std::string report = Report();
    // Its own session, no blocked or ignored signal, standard input from /dev/null.
    std::string expected =
        (Folder.Path / "work").string() +
        "\n[a]\n[b c]\n[d]\nSigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\nleader\n/dev/null\n";
    // Only the start is compared, since the descriptor list continues with the FIFO and whatever
    // else the shell holds open.
    EXPECT_EQ(report.substr(0, expected.size()), expected);
    EXPECT_EQ(report.find(".lock"), std::string::npos) << report;
}

TEST_F(Shell, ProgramsFoundAlongThePath) {
    WriteScript(Folder.Path / "desktop" / "helper", "echo \"helper $1\" > " + Fifo.string());
    // An empty verb and an empty folder are accepted, and a bare name is looked up along PATH.
    ASSERT_TRUE(plat::ShellExecute("", "helper", "x", {}, plat::ShowCommand::Show));
    EXPECT_EQ(Report(), "helper x\n");
}

TEST_F(Shell, AddressesAndDocumentsGoToTheDefaultHandler) {
    // Not executable, so it is a document for the handler and is never run.
    WriteScript(Folder.Path / "notes.txt", "not run", /*executable=*/false);
    // Each pair is a request and the exact line xdg-open must write. iexplore, in any letter case,
    // passes its parameter rather than its own name. A relative document is resolved against the
    // request's folder to a full path.
    const std::pair<plat::ShellRequest, std::string> cases[] = {
        {{"open", "http://example.com/a?b=1&c=2", "", {}, plat::ShowCommand::Normal},
         "xdg-open http://example.com/a?b=1&c=2\n"},
        {{"open", "iexplore", "https://example.com/x?v=1", {}, plat::ShowCommand::Normal},
         "xdg-open https://example.com/x?v=1\n"},
        {{"open", "IEXPLORE.EXE", "https://example.com/y", {}, plat::ShowCommand::Maximized},
         "xdg-open https://example.com/y\n"},
        {{"open", "notes.txt", "", Folder.Path, plat::ShowCommand::Show},
         "xdg-open " + (Folder.Path / "notes.txt").string() + "\n"},
        {{"explore", Folder.Path.string(), "", {}, plat::ShowCommand::Normal},
         "xdg-open " + Folder.Path.string() + "\n"},
    };
    for (const auto& [request, expected] : cases) {
        ASSERT_TRUE(plat::ShellExecute(request)) << request.File;
        // Each report is read before the next request, so every start is matched with its own
        // line.
        EXPECT_EQ(Report(), expected);
    }
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(Shell, FailuresAreReported) {
    // The file is made executable first and then overwritten in place. The new content keeps mode
    // 0755 but names an interpreter that does not exist.
    WriteScript(Folder.Path / "broken.sh", "");
    std::ofstream(Folder.Path / "broken.sh") << "#!/no/such/interpreter\n";
    // Each request must fail: a name not on PATH, a missing file, the verb print, iexplore with no
    // address, a folder that does not exist, and a script that starts but cannot be executed.
    const plat::ShellRequest cases[] = {
        {"open", "no-such-program", "", {}, plat::ShowCommand::Normal},
        {"open", Folder.Path.string() + "/missing.sh", "", {}, plat::ShowCommand::Normal},
        {"print", "/bin/true", "", {}, plat::ShowCommand::Normal},
        {"open", "iexplore", "", {}, plat::ShowCommand::Normal},
        {"open", "/bin/true", "", Folder.Path / "no-such-folder", plat::ShowCommand::Normal},
        {"open", "\xFF", "", {}, plat::ShowCommand::Normal},
        {"open", "broken.sh", "", Folder.Path, plat::ShowCommand::Normal}, // the exec itself fails
    };
    for (const plat::ShellRequest& request : cases)
        EXPECT_FALSE(plat::ShellExecute(request)) << request.Verb << " " << request.File;

    ::setenv("PATH", "/nonexistent", 1); // a desktop without a default handler
    // An address needs xdg-open; with PATH pointing nowhere it cannot be found, and ShellExecute
    // reports that as failure.
    EXPECT_FALSE(plat::ShellExecute("open", "http://example.com/", "", {}, plat::ShowCommand::Normal));
    // None of the failed starts leaves a child behind.
    EXPECT_TRUE(NoChildLeft());
}

TEST_F(Shell, ReplacedHandlerSeesTheRequestInstead) {
    std::vector<plat::ShellRequest> seen;
    // The handler receives the request as given and its Status becomes ShellExecute's result;
    // nothing is started.
    plat::SetShellHandler([&](const plat::ShellRequest& request) -> plat::Status {
        seen.push_back(request);
        return plat::Ok{};
    });
    ASSERT_TRUE(
        plat::ShellExecute("open", "iexplore", "http://example.com/", "/tmp", plat::ShowCommand::Normal));
    ASSERT_EQ(seen.size(), 1u);
    // File is still iexplore: the request is not rewritten into an address before the handler sees
    // it.
    EXPECT_EQ(seen[0].File, "iexplore");
    EXPECT_EQ(seen[0].Parameters, "http://example.com/");
    EXPECT_EQ(seen[0].Directory, "/tmp");

    // Clearing the handler brings back real starts, shown by the helper script's report.
    plat::SetShellHandler({});
    WriteScript(Folder.Path / "desktop" / "helper", "echo real > " + Fifo.string());
    ASSERT_TRUE(plat::ShellExecute("open", "helper", "", {}, plat::ShowCommand::Normal));
    EXPECT_EQ(Report(), "real\n");
}

} // namespace

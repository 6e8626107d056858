/*
 * Starts a program in a child process with redirected streams in a process group of its own;
 * runProcess polls it, kills the group at a deadline stretched by testSeconds, and then reads back
 * what it wrote to stdout and stderr from files in a temporary directory.
 */
#include "tests/support/subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

static std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

pid_t startProcess(const std::vector<std::string>& args, const std::string& cwd,
                   const std::vector<std::string>& environment, const std::string& outPath,
                   const std::string& errPath)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        setpgid(0, 0);  // its own group, so a timeout kills everything it started
        // Exit code 126 means the directory could not be entered and 127 that execvp failed, both
        // seen by the caller as exitCode.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        for (const std::string& e : environment) {
            const auto eq = e.find('=');
            const std::string name = e.substr(0, eq);
            const std::string value = e.substr(eq + 1);
            // An empty value after '=' removes the variable instead of setting it to "".
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    setpgid(pid, pid);  // also here, so a kill right after the fork reaches the group
    return pid;
}

double testSeconds(double seconds)
{
    // The deadline is multiplied by BRINKHOEF_TEST_TIME_SCALE, so 60 s with a scale of 10 waits
    // 600 s.
    return seconds * BRINKHOEF_TEST_TIME_SCALE;
}

ProcessResult runProcess(const std::vector<std::string>& args, const std::string& cwd,
                         const std::vector<std::string>& environment, double timeoutSeconds)
{
    TempDir capture;
    const std::string outPath = capture.path + "/out";
    const std::string errPath = capture.path + "/err";
    const pid_t pid = startProcess(args, cwd, environment, outPath, errPath);

    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(testSeconds(timeoutSeconds));
    int status = 0;
    for (;;) {
        // WNOHANG lets the loop check the deadline between polls, 5 ms apart.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            // The group is killed so programs the child started go too, then the child itself; the
            // blocking waitpid reaps it so status holds the kill.
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal or the timeout leaves exitCode at -1 and sets signal instead.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    // The output files are read only after the child has ended, so they hold all it wrote.
    result.out = readAll(outPath);
    result.err = readAll(errPath);
    return result;
}

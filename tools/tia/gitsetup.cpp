// tia git-setup: the attributes and the repository settings that make git diff and merge archives with tia.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>

#include "files.h"
#include "team.h"

extern char** environ;

namespace {

// Runs git with the words; its exit status and standard output (without the last newline).
std::pair<int, std::string> Git(const std::vector<std::string>& words) {
    std::vector<char*> argv = {const_cast<char*>("git")};
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) throw TUsageError("git: cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    // What git says when this is no repository; tia says it in its own words.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "git", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
    ::close(pipe[0]);
    if (spawned != 0) throw TUsageError("git-setup: cannot start git; is it installed?");
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The program as a shell word: git starts the drivers through the shell.
std::string ShellWord(const std::string& word) {
    if (word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
        std::string::npos)
        return word;
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

// The lines for .gitattributes and the settings, as the manual and the README show them.
const char* const AttributeLines[] = {"*.TIA diff=tia merge=tia", "*.tia diff=tia merge=tia"};

int RunGitSetup(const TTeamArgs& args, std::ostream& out, std::ostream&) {
    const auto [status, top] = Git({"rev-parse", "--show-toplevel"});
    if (status != 0 || top.empty()) throw TUsageError("git-setup: this is not in a git work tree");
    const std::string program = ShellWord(args.Program);
    const std::pair<std::string, std::string> settings[] = {
        {"diff.tia.textconv", program + " show"},
        {"merge.tia.name", "tia: tile archives, tile by tile"},
        {"merge.tia.driver", program + " merge %O %A %B"},
    };

    // Each attribute line once; the file's own lines are kept as they are.
    const std::string attributes = top + "/.gitattributes";
    std::string text;
    if (::access(attributes.c_str(), F_OK) == 0) text = OnFile(attributes, [&] { return ReadWholeFile(attributes); });
    std::string added;
    for (const char* line : AttributeLines) {
        const std::string wanted = line;
        const bool present = text == wanted || text.starts_with(wanted + "\n") ||
                             text.find("\n" + wanted + "\n") != std::string::npos || (text.ends_with("\n" + wanted));
        if (present) continue;
        added += wanted + "\n";
        out << attributes << ": added " << wanted << "\n";
    }
    if (!added.empty()) {
        if (!text.empty() && text.back() != '\n') text += "\n";
        text += added;
        TOutputs outputs;
        outputs.Add(attributes, text.data(), text.size());
        outputs.Commit();
    }
    for (const auto& [key, value] : settings) {
        if (Git({"config", "--local", "--get", key}) == std::pair{0, value}) continue;
        if (Git({"config", "--local", key, value}).first != 0)
            throw TUsageError("git-setup: git config " + key + " failed");
        out << "git config " << key << " \"" << value << "\"\n";
    }
    return 0;
}

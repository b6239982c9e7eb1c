#pragma once

// vexil-server as a child process for tests: started on 127.0.0.1 with a
// port the kernel picks, a database and a configuration file (with the
// given secret) in the test's scratch folder; stopped with SIGTERM when it
// goes, or by the test with any signal. VEXIL_SERVER_PATH names the
// program.

#include "support/ScratchFolder.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace Mirel
{

class GameServerProcess
{
public:
    GameServerProcess(const ScratchFolder& folder, const std::string& secret, std::vector<std::string> extraArgs = {})
    {
        const std::string config = folder.File("server.conf");
        std::ofstream(config) << "# test server\nsecret = " << secret << "\n";
        int out[2];
        if (pipe(out) != 0)
            std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {VEXIL_SERVER_PATH,       "--listen", "127.0.0.1:0", "--database",
                                         folder.File("games.db"), "--config", config};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_Pid, VEXIL_SERVER_PATH, &actions, nullptr, argv.data(), environ) != 0)
            std::abort();
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // "vexil-server: listening on 127.0.0.1:PORT (http)"
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            m_Line.push_back(c);
        close(out[0]);
        std::smatch match;
        if (std::regex_search(m_Line, match, std::regex(":([0-9]+) \\((https?)\\)$")))
            m_Port = std::stoi(match[1]);
    }
    ~GameServerProcess() { Stop(SIGTERM); }
    GameServerProcess(const GameServerProcess&) = delete;
    GameServerProcess& operator=(const GameServerProcess&) = delete;

    // The wait status of the stopped process.
    int Stop(int signal)
    {
        if (m_Pid <= 0)
            return -1;
        kill(m_Pid, signal);
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
        return status;
    }
    // 0 when the server did not start.
    int Port() const { return m_Port; }
    // The line it printed on start-up.
    const std::string& Line() const { return m_Line; }

private:
    pid_t m_Pid = -1;
    int m_Port = 0;
    std::string m_Line;
};

} // namespace Mirel

// A throw-away PostgreSQL server for tests: initdb and pg_ctl of the newest version under
// /usr/lib/postgresql, a cluster in a temporary folder, listening on a unix socket in that folder
// only (no TCP port). Started on first use in a test process, stopped and removed at its end.
// As root (CI, containers) the server runs as the "postgres" system user, since it refuses root.
#pragma once

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <string>
#include <unistd.h>

class PostgresServer {
public:
    // The process's server; check binaries_found() and error() before use.
    static PostgresServer& shared()
    {
        static PostgresServer server;
        return server;
    }

    // False only when no PostgreSQL server programs are installed at all (the tests skip then).
    bool binaries_found() const { return !bin_.empty(); }
    // Why the server is not running although its programs exist; empty when it runs.
    const std::string& error() const { return error_; }
    bool running() const { return running_; }

    // A new empty database on the server, as a connection URI; empty (and error() set) on failure.
    std::string new_database()
    {
        const std::string name = "library_" + std::to_string(++databases_);
        PGconn* c = PQconnectdb(uri("postgres").c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            error_ = std::string("cannot connect: ") + PQerrorMessage(c);
            PQfinish(c);
            return {};
        }
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!made)
            error_ = std::string("CREATE DATABASE failed: ") + PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        return made ? uri(name) : std::string();
    }

    // The URI of a database by name.
    std::string uri(const std::string& database) const
    {
        return "postgresql:///" + database + "?host=" + folder_ + "&user=postgres";
    }

    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    ~PostgresServer()
    {
        if (running_)
            run(pg("pg_ctl") + " -D " + data() + " -m immediate -w stop");
        if (!folder_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
        }
    }

private:
    PostgresServer()
    {
        bin_ = newest_bin();
        if (bin_.empty())
            return;
        char pattern[] = "/tmp/tintrack-pg-XXXXXX";
        if (!mkdtemp(pattern)) {
            error_ = "cannot make a temporary folder";
            return;
        }
        folder_ = pattern;
        if (geteuid() == 0) {
            const passwd* pw = getpwnam("postgres");
            if (!pw) {
                error_ = "running as root and there is no \"postgres\" user to run the server as";
                return;
            }
            if (chown(folder_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                error_ = "cannot hand the temporary folder to the postgres user";
                return;
            }
            as_user_ = "runuser -u postgres -- ";
        }
        if (!run(pg("initdb") + " -D " + data() + " -U postgres -A trust --no-sync -E UTF8 --locale=C")) {
            error_ = "initdb failed: " + log_text();
            return;
        }
        running_ = run(pg("pg_ctl") + " -D " + data() + " -l " + folder_ + "/server.log -w -t 60 -o \"-c " +
                       "listen_addresses='' -k " + folder_ + " -c fsync=off\" start");
        if (!running_)
            error_ = "the server did not start: " + log_text();
    }

    static std::string newest_bin()
    {
        std::error_code ec;
        std::string best;
        int best_version = -1;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            const std::string version = entry.path().filename().string();
            const int number = std::atoi(version.c_str());
            if (number > best_version && std::filesystem::exists(entry.path() / "bin" / "initdb", ec) &&
                std::filesystem::exists(entry.path() / "bin" / "pg_ctl", ec)) {
                best_version = number;
                best = (entry.path() / "bin").string();
            }
        }
        return best;
    }

    std::string pg(const char* program) const { return as_user_ + bin_ + "/" + program; }
    std::string data() const { return folder_ + "/data"; }

    bool run(const std::string& command) const
    {
        const std::string line = "cd " + folder_ + " && " + command + " >>" + folder_ + "/commands.log 2>&1";
        return std::system(line.c_str()) == 0;
    }

    std::string log_text() const
    {
        std::ostringstream text;
        for (const char* name : {"/commands.log", "/server.log"}) {
            std::ifstream in(folder_ + name);
            text << in.rdbuf();
        }
        return text.str();
    }

    std::string bin_;
    std::string folder_;
    std::string as_user_;
    std::string error_;
    bool running_ = false;
    int databases_ = 0;
};

#pragma once
// The commands of pendencias-server as an operator runs them: the real
// binary on a database of its own per test, with what it prints and leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ServerArguments.h"
#include "ServerFixture.h"
#include "TChildProcess.h"
#include "TTempDir.h"
#include "store/TSqliteConnection.h"
#include "store/TStore.h"

namespace servertest {

// The rows of a table a command printed, each cut into its columns (which
// are two or more blanks apart; a name may hold single blanks).
inline std::vector<std::vector<std::string>> Table(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    const std::regex gap("  +");
    for (std::string line; std::getline(lines, line);)
        rows.emplace_back(std::sregex_token_iterator(line.begin(), line.end(), gap, -1), std::sregex_token_iterator());
    return rows;
}

struct TCommandResult {
    int Exit = -1;
    std::string Out, Err;
};

class AdminCommandsTest : public ::testing::Test {
protected:
    // Runs the server binary with args, input as its standard input (a pipe,
    // not a terminal, so passwords come from it).
    TCommandResult Run(const std::vector<std::string>& args, const std::string& input = "") {
        TChildProcess command(PM_SERVER_BIN, ServerArguments(args), input);
        const auto code = command.Wait(std::chrono::seconds(60));
        EXPECT_TRUE(code) << args.at(0) << " did not finish";
        return {code.value_or(-1), command.Out(), command.Err()};
    }

    // Runs a command on the test's database (--db added) that must succeed.
    TCommandResult Ok(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin() + 1, {"--db", Db()});
        TCommandResult result = Run(args, input);
        EXPECT_EQ(result.Exit, 0) << args[0] << ": " << result.Err;
        return result;
    }

    // Runs a command on the test's database that must fail; its message.
    std::string Refused(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin() + 1, {"--db", Db()});
        const TCommandResult result = Run(args, input);
        EXPECT_NE(result.Exit, 0) << args[0] << " succeeded: " << result.Out;
        return result.Err;
    }

    std::string Db() const { return (dir.Path() / "admin.db").string(); }

    std::int64_t Count(const std::string& sql) {
        server::TSqliteConnection db(Db(), server::TSqliteConnection::TMode::OpenExisting, 1000);
        auto query = db.Query(sql);
        query.Step();
        return query.Integer(0);
    }

    // What no command makes (notes, conclusions), made through the store.
    void WithStore(const std::function<void(server::TStore&)>& work) {
        server::TStore store({Db(), false});
        work(store);
    }

    void Init() { ASSERT_EQ(Run({"init", "--db", Db(), "--password-iterations", "1000"}).Exit, 0); }

    TTempDir dir;
};

}  // namespace servertest

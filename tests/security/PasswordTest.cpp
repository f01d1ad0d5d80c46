// The console's operator proves the password it has: on standard input or in $MFG_PASSWORD, the
// default administrator included; only an operator without a password yet acts without one.
#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "Database.h"
#include "host/Users.h"

namespace mfg::test {
namespace {

class Passwords : public ConsoleTest {};

TEST_F(Passwords, AnOperatorWithAPasswordMustGiveIt)
{
    AddOperator("zhao", "Secret#1", {2047});
    const std::vector<std::string> tree{"--user", "zhao", "bom", "tree", "3001"};

    // Each refusal follows a success, so that none of them waits.
    auto without = Mfg(tree);
    EXPECT_NE(without.exitCode, 0);
    EXPECT_TRUE(without.out.empty()) << without.out;
    EXPECT_NE(without.err.find("口令不正确"), std::string::npos) << without.err;

    auto onInput = Mfg(tree, "Secret#1\n");
    EXPECT_EQ(onInput.exitCode, 0) << onInput.err;
    EXPECT_NE(onInput.out.find("山地自行车"), std::string::npos) << onInput.out;

    auto wrong = Mfg(tree, "", {"MFG_PASSWORD=guess"});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_TRUE(wrong.out.empty()) << wrong.out;

    auto inEnvironment = Mfg(tree, "", {"MFG_PASSWORD=Secret#1"});
    EXPECT_EQ(inEnvironment.exitCode, 0) << inEnvironment.err;

    // The demo's planner has no password yet and acts without one.
    EXPECT_EQ(Mfg({"--user", "jhy", "bom", "tree", "3001"}).exitCode, 0);
}

TEST_F(Passwords, TheDefaultAdministratorProvesItsPasswordOnceItHasOne)
{
    const std::vector<std::string> write{"sql", "update L_Goods set Name = 'x' where Code = '3001'"};
    {
        auto db = OpenDatabase(url);
        Users(*db).SetPassword(1, "Admin#1");
    }
    const TableHashes before = HashTables(url);
    auto without = Mfg(write);
    EXPECT_NE(without.exitCode, 0);
    EXPECT_TRUE(ChangedTables(before, HashTables(url)).empty()) << "a write without the administrator's password";

    auto proven = Mfg(write, "Admin#1\n");
    EXPECT_EQ(proven.exitCode, 0) << proven.err;
    auto asAdmin = Mfg({"--user", "admin", "bom", "check", "3001"});
    EXPECT_NE(asAdmin.exitCode, 0) << "naming the administrator changes nothing";
    auto name = Mfg({"sql", "select Name from L_Goods where Code = '3001'", "--json"}, "", {"MFG_PASSWORD=Admin#1"});
    EXPECT_NE(name.out.find("\"Name\": \"x\""), std::string::npos) << name.out;
}

TEST_F(Passwords, UserAddRefusesAnAccountWithoutAPassword)
{
    for (const std::string& input : {std::string(), std::string("\n")}) {
        auto added = Mfg({"user", "add", "empty", "--password-stdin"}, input);
        EXPECT_NE(added.exitCode, 0);
        EXPECT_NE(added.err.find("口令"), std::string::npos) << added.err;
    }
    auto count = Mfg({"sql", "select count(*) as n from m_operator where Code = 'empty'", "--json"});
    EXPECT_NE(count.out.find("\"n\": 0"), std::string::npos) << count.out;

    auto added = Mfg({"user", "add", "full", "--password-stdin"}, "Full#1\n");
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(Mfg({"login", "full"}, "Full#1\n").exitCode, 0);
}

TEST(DatabaseUrl, APasswordInTheUrlIsNeverShown)
{
    EXPECT_EQ(UrlWithoutPassword("postgresql://mfg:s3cret@db.example:5432/erp?schema=a"),
              "postgresql://mfg@db.example:5432/erp?schema=a");
    EXPECT_EQ(UrlWithoutPassword("postgres://mfg@db/erp?password=s3cret&sslmode=require"),
              "postgres://mfg@db/erp?sslmode=require");
    EXPECT_EQ(UrlWithoutPassword("postgresql://db:5432/erp"), "postgresql://db:5432/erp");
    EXPECT_EQ(UrlWithoutPassword("/data/mfg.db"), "/data/mfg.db");

    auto refused = RunConsole({"--db", "postgresql://mfg:s3cret@127.0.0.1:1/erp?password=s3cret", "sql", "select 1"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_FALSE(refused.err.empty());
    EXPECT_EQ(refused.err.find("s3cret"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace mfg::test

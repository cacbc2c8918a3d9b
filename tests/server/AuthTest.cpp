#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "auth/TPasswordAuthenticator.h"
#include "contract/EServerError.h"
#include "protocol/AuthorizedOperations.h"

using namespace server;
using namespace servertest;

// The stored form is plain PBKDF2-HMAC-SHA256, so hashes made elsewhere
// (this one by Python's hashlib) verify, and a database stays readable by
// other tools.
TEST(PasswordHash, IsPbkdf2HmacSha256OverTheStoredSaltAndCount) {
    TPasswordHash stored;
    stored.Iterations = 1000;
    // The salt is these sixteen characters as they stand, not bytes spelled in hex.
    const std::string salt = "0123456789abcdef";
    std::copy(salt.begin(), salt.end(), stored.Salt.begin());
    const char* hex = "2ba8cb3bec1b3eaf659eac10cf4a89d7e622fc9e27e292c64f75d727f6149744";
    // Two hex digits make one byte, byte i from digits 2*i and 2*i + 1, so the 64 digits give the
    // 32 bytes of a SHA-256 output.
    for (std::size_t i = 0; i < stored.Hash.size(); ++i)
        stored.Hash[i] = static_cast<std::uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    EXPECT_TRUE(VerifyPassword("senha secreta", stored));
    // A trailing blank makes a different password; nothing is trimmed before hashing.
    EXPECT_FALSE(VerifyPassword("senha secreta ", stored));
    EXPECT_FALSE(VerifyPassword("", stored));
    stored.Iterations = 1001;
    EXPECT_FALSE(VerifyPassword("senha secreta", stored)) << "the count is part of the hash";
}

// Two hashes of one password differ because their salts do, yet both verify, since the salt is
// kept beside the hash.
TEST(PasswordHash, EachHashHasItsOwnSalt) {
    const TPasswordHash a = HashPassword("same", kTestIterations), b = HashPassword("same", kTestIterations);
    EXPECT_NE(a.Salt, b.Salt);
    EXPECT_NE(a.Hash, b.Hash);
    EXPECT_TRUE(VerifyPassword("same", a));
    EXPECT_TRUE(VerifyPassword("same", b));
    EXPECT_FALSE(VerifyPassword("Same", a));
}

TEST(PasswordHash, AFailedHashIsTheServersFaultNotAReplyText) {
    const TPasswordHash unusable;  // no iterations
    // The EServerError handler stands first so that such an error fails the test even if its type
    // derives from std::runtime_error; any other runtime_error goes on to the check of its text.
    try {
        VerifyPassword("secret", unusable);
        ADD_FAILURE() << "verified against a hash of no iterations";
    } catch (const EServerError& e) {
        ADD_FAILURE() << "its text would reach the client: " << e.what();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("PBKDF2 with 0 iterations"), std::string::npos) << e.what();
    }
}

class AuthenticatorTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        AddOperator("ana", true, true, "ana's secret");
        AddOperator("bia", true, false, "bia's secret");
        AddOperator("cid", false, false, "cid's secret");
    }
    TPasswordAuthenticator& Auth() { return *(auth = std::make_unique<TPasswordAuthenticator>(*store)); }
    std::unique_ptr<TPasswordAuthenticator> auth;
};

INSTANTIATE_TEST_SUITE_P(Engines, AuthenticatorTest, kEngines, EngineName);

TEST_P(AuthenticatorTest, AuthenticatesByLoginAndPasswordWithTheStoredRights) {
    const auto ana = Auth().Authenticate("ana", "ana's secret");
    ASSERT_TRUE(ana);
    EXPECT_EQ(ana->Login, "ana");
    EXPECT_TRUE(ana->MayOpenScreen);
    EXPECT_TRUE(ana->MayConclude);
    const auto cid = Auth().Authenticate("cid", "cid's secret");
    ASSERT_TRUE(cid);
    EXPECT_FALSE(cid->MayOpenScreen);
    EXPECT_FALSE(cid->MayConclude);
    for (auto [login, password] :
         {std::pair{"ana", "bia's secret"}, {"ana", ""}, {"ANA", "ana's secret"}, {"nobody", "ana's secret"}, {"", ""}})
        EXPECT_FALSE(Auth().Authenticate(login, password)) << login << " / " << password;
}

TEST_P(AuthenticatorTest, AuthorizesAnOperationForTheCallersOwnPasswordAndRight) {
    const TOperator ana{"ana", true, true}, bia{"bia", true, false};
    EXPECT_TRUE(Auth().Authorize(ana, "ana's secret", "OP_DEVE_AUTENTICADA"));
    EXPECT_FALSE(Auth().Authorize(ana, "bia's secret", "OP_DEVE_AUTENTICADA")) << "someone else's password";
    EXPECT_FALSE(Auth().Authorize(ana, "", "OP_DEVE_AUTENTICADA"));
    EXPECT_FALSE(Auth().Authorize(bia, "bia's secret", "OP_DEVE_AUTENTICADA")) << "no right to conclude";
    EXPECT_FALSE(Auth().Authorize(ana, "ana's secret", "OP_OUTRA")) << "unknown operation";
    EXPECT_FALSE(Auth().Authorize(ana, "ana's secret", "op_deve_autenticada"));
    // The rights are those of the store, not those the session was told.
    const TOperator claimsMore{"bia", true, true};
    EXPECT_FALSE(Auth().Authorize(claimsMore, "bia's secret", "OP_DEVE_AUTENTICADA"));
    EXPECT_FALSE(Auth().Authorize({"ghost", true, true}, "x", "OP_DEVE_AUTENTICADA"));
}

// Each operation asks for its own right: to conclude, or to manifest.
TEST_P(AuthenticatorTest, EachOperationNeedsItsOwnRight) {
    TOperatorRecord dan{"dan", HashPassword("dan's secret", kTestIterations), true, false};
    dan.MayManifest = true;
    store->AddOperator(dan);
    const TOperator ana{"ana", true, true}, danCaller{"dan", true, false};
    const struct {
        const TOperator& caller;
        std::string password;
        std::string_view operation;
        bool authorized;
    } cases[] = {
        {danCaller, "dan's secret", protocol::kManifestOperation, true},
        {danCaller, "dan's secret", protocol::kConcludeOperation, false},
        {ana, "ana's secret", protocol::kConcludeOperation, true},
        {ana, "ana's secret", protocol::kManifestOperation, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Auth().Authorize(c.caller, c.password, c.operation), c.authorized)
            << c.caller.Login << " " << c.operation;
}

TEST_P(AuthenticatorTest, ADisabledOperatorIsRefusedUntilEnabledAgain) {
    const TOperator ana{"ana", true, true};
    store->ChangeOperator("ana", {.Enabled = false});
    EXPECT_FALSE(Auth().Authenticate("ana", "ana's secret"));
    EXPECT_FALSE(Auth().Authorize(ana, "ana's secret", "OP_DEVE_AUTENTICADA"));
    store->ChangeOperator("ana", {.Enabled = true});
    EXPECT_TRUE(Auth().Authenticate("ana", "ana's secret"));
    EXPECT_TRUE(Auth().Authorize(ana, "ana's secret", "OP_DEVE_AUTENTICADA"));
}

TEST_P(AuthenticatorTest, AResetPasswordReplacesTheOldOneAndKeepsTheRights) {
    store->ChangeOperator("bia", {.Password = HashPassword("bia's new secret", kTestIterations)});
    EXPECT_FALSE(Auth().Authenticate("bia", "bia's secret"));
    const auto bia = Auth().Authenticate("bia", "bia's new secret");
    ASSERT_TRUE(bia);
    EXPECT_TRUE(bia->MayOpenScreen);
    EXPECT_FALSE(bia->MayConclude);
}

// Raising the count strengthens the passwords in use: each accepted login
// with an older count leaves a hash of the current one, and nothing else
// does.
TEST_P(AuthenticatorTest, AnAcceptedLoginWithAnOlderCountIsHashedAgainAtTheCurrentOne) {
    store->ChangeOperator("cid", {.Enabled = false});
    store->SetPasswordIterations(2 * kTestIterations);
    const auto iterations = [&](const char* login) { return store->FindOperator(login)->Password.Iterations; };
    EXPECT_FALSE(Auth().Authenticate("ana", "wrong"));
    EXPECT_FALSE(Auth().Authenticate("cid", "cid's secret")) << "disabled";
    EXPECT_EQ(iterations("ana"), kTestIterations);
    EXPECT_EQ(iterations("cid"), kTestIterations);

    ASSERT_TRUE(Auth().Authenticate("ana", "ana's secret"));
    EXPECT_EQ(iterations("ana"), 2 * kTestIterations);
    EXPECT_TRUE(VerifyPassword("ana's secret", store->FindOperator("ana")->Password));
    EXPECT_TRUE(Auth().Authenticate("ana", "ana's secret")) << "the new hash lets her in again";
    EXPECT_EQ(iterations("bia"), kTestIterations) << "only the one who logged in";

    // A password set between the login's read and its new hash stays.
    const TPasswordHash before = store->FindOperator("bia")->Password;
    store->ChangeOperator("bia", {.Password = HashPassword("bia's new secret", kTestIterations)});
    store->ReplacePasswordHash("bia", before, HashPassword("bia's secret", 2 * kTestIterations));
    EXPECT_TRUE(Auth().Authenticate("bia", "bia's new secret"));
    EXPECT_FALSE(Auth().Authenticate("bia", "bia's secret"));
}

TEST_P(StoreTest, OperatorsRefuseBadLoginsDuplicatesAndTooFewIterations) {
    AddOperator("ana", true, true);
    EXPECT_THROW(AddOperator("ana", false, false), EServerError);
    EXPECT_THROW(AddOperator("", false, false), EServerError);
    EXPECT_THROW(AddOperator(std::string(65, 'x'), false, false), EServerError);
    EXPECT_NO_THROW(AddOperator(std::string(64, 'x'), false, false));
    EXPECT_THROW(store->SetPasswordIterations(kMinPasswordIterations - 1), EServerError);
    EXPECT_EQ(store->PasswordIterations(), kTestIterations);
    const auto ana = store->FindOperator("ana");
    ASSERT_TRUE(ana);
    EXPECT_EQ(ana->Password.Iterations, kTestIterations);
    EXPECT_TRUE(VerifyPassword("secret", ana->Password)) << "salt and hash survive the round trip";
    EXPECT_EQ(Count("SELECT count(*) FROM operators WHERE password_hash LIKE '%secret%'"), 0);
}

// Logins no operator can have are refused like unknown ones, on both engines
// (PostgreSQL could not even be asked about them).
TEST_P(AuthenticatorTest, ALoginThatIsNoTextOfTheStoreIsRefusedLikeAnUnknownOne) {
    using namespace std::string_literals;
    for (const std::string& login : {"ana\0x"s, "an\xC3"s, "\xFF"s})
        EXPECT_FALSE(Auth().Authenticate(login, "ana's secret")) << login;
}

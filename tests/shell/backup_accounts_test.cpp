/*
 * Tests BackupAccounts, which keeps one SMS and one MMS backup account per user in
 * Parameter/Backup.ini, enciphered with a ProxySecret. Each read goes through Loaded, which builds
 * a new object and calls Load with a user; Save succeeds only after such a Load. SaveFor sets both
 * accounts for one user and saves them. The tests check per-user round trips, and that no account,
 * password or user name appears in the file bytes. They also check owner-only permissions, that a
 * file written under another key reads as unset, and the byte limits SetSms applies.
 */
#include "shell/backup_accounts.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

#include "shell/proxy_secret.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

using test::ProgramFolder;

// Two distinct 16-byte keys: values saved under one must not read back under the other.
constexpr std::array<std::uint8_t, 16> kKey = {1, 2,  3,  4,  5,  6,  7,  8,
                                               9, 10, 11, 12, 13, 14, 15, 16};
constexpr std::array<std::uint8_t, 16> kOtherKey = {16, 15, 14, 13, 12, 11, 10, 9,
                                                    8,  7,  6,  5,  4,  3,  2,  1};

class BackupAccountsTest : public ::testing::Test {
protected:
    // Each call makes a new object, so a read after a save sees what is on disk rather than state
    // held in memory.
    std::unique_ptr<BackupAccounts> Loaded(const std::string& user, const ProxySecret& secret) {
        auto accounts = std::make_unique<BackupAccounts>(folder.File("Parameter"), secret);
        accounts->Load(user);
        return accounts;
    }
    // Saving needs a loaded user, so the accounts are set on an object from Loaded; ASSERT_TRUE
    // stops the test if the save fails.
    void SaveFor(const std::string& user, const BackupAccount& sms, const BackupAccount& mms) {
        const auto accounts = Loaded(user, secret);
        accounts->SetSms(sms);
        accounts->SetMms(mms);
        ASSERT_TRUE(accounts->Save());
    }

    ProgramFolder folder;
    ProxySecret secret{kKey};
    // The SMS account mixes ASCII and multibyte text, so the enciphering and the byte limits meet
    // non-ASCII bytes.
    const BackupAccount sms{"C03-备用短信", "s3cretSms", "0123"};
    const BackupAccount mms{"C02-corp-mmsacct", "s3cretMms", "77"};
};

TEST_F(BackupAccountsTest, RoundTripPerUserWithNamesThatDifferOnlyInCase) {
    SaveFor("gus", sms, mms);
    // The two names differ only in letter case, and the test expects two separate entries.
    SaveFor("Gus", {"C05-other", "pw", ""}, {});
    const auto gus = Loaded("gus", secret);
    EXPECT_EQ(gus->Sms(), sms);
    EXPECT_EQ(gus->Mms(), mms);
    const auto other = Loaded("Gus", secret);
    EXPECT_EQ(other->Sms(), (BackupAccount{"C05-other", "pw", ""}));
    EXPECT_FALSE(other->Mms().IsSet());
    // A user who never set one, and a name that needs no section of its own to be safe.
    EXPECT_FALSE(Loaded("ann", secret)->Sms().IsSet());
    // A name made of ']', '=' and ';' must not break the file's structure; the earlier user's
    // entry still reads back afterwards.
    SaveFor("a]b=c;", sms, {});
    EXPECT_EQ(Loaded("a]b=c;", secret)->Sms(), sms);
    EXPECT_EQ(Loaded("gus", secret)->Sms(), sms);
}

TEST_F(BackupAccountsTest, NothingReadableOnDiskAndOwnerOnly) {
    SaveFor("gus", sms, mms);
    const std::string bytes = folder.Read("Parameter/Backup.ini");
    for (const BackupAccount* a : {&sms, &mms})
        for (const std::string* value : {&a->account, &a->password})
            EXPECT_EQ(bytes.find(*value), std::string::npos) << *value;
    // The user name is absent too, so the file does not key its entries by the plain name.
    EXPECT_EQ(bytes.find("gus"), std::string::npos);
    // The extensions are digits that hexadecimal may hold by chance: every value is enciphered.
    for (const char* key :
         {"SmsAccount", "SmsPassword", "SmsExt", "MmsAccount", "MmsPassword", "MmsExt"})
        EXPECT_NE(bytes.find(std::string("\r\n") + key + "=DES3:"), std::string::npos) << key;
    // Only the permission bits are compared: read and write for the owner, nothing for group or
    // others.
    const auto perms = std::filesystem::status(folder.File("Parameter/Backup.ini")).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(BackupAccountsTest, OldInstallationAndForeignKeyReadAsNoBackup) {
    // The folder exists but holds no Backup.ini, as in an installation that never saved a backup.
    std::filesystem::create_directories(folder.File("Parameter"));
    const auto none = Loaded("gus", secret);
    EXPECT_FALSE(none->Sms().IsSet());
    EXPECT_FALSE(none->Mms().IsSet());
    // Reading makes no file.
    EXPECT_FALSE(std::filesystem::exists(folder.File("Parameter/Backup.ini")));

    // A file copied from another installation: its values never decipher here.
    const ProxySecret other{kOtherKey};
    const auto foreign = Loaded("gus", other);
    foreign->SetSms(sms);
    ASSERT_TRUE(foreign->Save());
    // A value enciphered under kOtherKey reads as unset under kKey rather than as garbage, and the
    // same file still reads back under the key that wrote it.
    EXPECT_FALSE(Loaded("gus", secret)->Sms().IsSet());
    EXPECT_EQ(Loaded("gus", other)->Sms(), sms);
}

TEST_F(BackupAccountsTest, FieldsAreCutToThePageLimitsAndNeedALoadedUser) {
    // 30 ASCII bytes and a double-byte character: the account keeps 30, never half of it.
    const BackupAccount typed{std::string(30, 'a') + "短", std::string(20, 'p'), "123456789"};
    const auto accounts = Loaded("gus", secret);
    accounts->SetSms(typed);
    // Traced: the 30 'a' bytes fill the account limit, so the multibyte character is dropped
    // whole; the password keeps 15 of 20 bytes and the extension 8 of 9 digits.
    EXPECT_EQ(accounts->Sms(),
              (BackupAccount{std::string(30, 'a'), std::string(15, 'p'), "12345678"}));
    ASSERT_TRUE(accounts->Save());
    // The cut values, not the typed ones, are what is saved and read back.
    EXPECT_EQ(Loaded("gus", secret)->Sms(), accounts->Sms());

    // Never loaded with a user, so Save returns false even with an account set.
    BackupAccounts nobody(folder.File("Parameter"), secret);
    nobody.SetSms(sms);
    EXPECT_FALSE(nobody.Save());
}

}  // namespace
}  // namespace mervane

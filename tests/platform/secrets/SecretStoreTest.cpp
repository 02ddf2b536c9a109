// The keyring through libsecret, against a private bus and gnome-keyring
// started by the tests: store, find, replace and delete, seen from outside
// by secret-tool; and a bus without a keyring reported as no service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/secrets/CLibSecretStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivateKeyring.h"

namespace {

constexpr const char* kSecretStoreTestService = "Plexar FTP";

std::string SecretStoreTestLookup(const std::string& account) {
  const std::string command = "DBUS_SESSION_BUS_ADDRESS=" + private_keyring::Session::Instance().BusAddress() +
                              " secret-tool lookup service '" + kSecretStoreTestService + "' account '" + account +
                              "' 2>/dev/null";
  return child_process::Capture(command);
}

TEST(SecretStore, StoreFindReplaceDeleteThroughTheKeyring) {
  if (private_keyring::Session::BusOnly()) GTEST_SKIP() << "this process runs without a keyring";
  private_keyring::Session& session = private_keyring::Session::Instance();
  if (!session.HasKeyring()) GTEST_SKIP() << "no keyring could run: " << session.WhyNot();
  CLibSecretStore store;
  CString found;
  EXPECT_EQ(store.FindSecret(kSecretStoreTestService, "home", &found), SecretStatus::NotFound);
  EXPECT_EQ(store.DeleteSecret(kSecretStoreTestService, "home"), SecretStatus::NotFound);

  ASSERT_EQ(store.StoreSecret(kSecretStoreTestService, "home", "FTP bookmark home", "first pass"), SecretStatus::Done);
  ASSERT_EQ(store.FindSecret(kSecretStoreTestService, "home", &found), SecretStatus::Done);
  EXPECT_STREQ(found, "first pass");
  if (child_process::HaveTool("secret-tool")) EXPECT_EQ(SecretStoreTestLookup("home"), "first pass");

  // Replacing keeps one item; a second account is apart; a password in the
  // program's code page (é in 1252) crosses the bus as UTF-8 and comes back.
  ASSERT_EQ(store.StoreSecret(kSecretStoreTestService, "home", "FTP bookmark home", "caf\xe9 2"), SecretStatus::Done);
  ASSERT_EQ(store.StoreSecret(kSecretStoreTestService, "work", "FTP bookmark work", "other"), SecretStatus::Done);
  ASSERT_EQ(store.FindSecret(kSecretStoreTestService, "home", &found), SecretStatus::Done);
  EXPECT_STREQ(found, "caf\xe9 2");
  if (child_process::HaveTool("secret-tool")) EXPECT_EQ(SecretStoreTestLookup("home"), "caf\xc3\xa9 2");

  EXPECT_EQ(store.DeleteSecret(kSecretStoreTestService, "home"), SecretStatus::Done);
  EXPECT_EQ(store.FindSecret(kSecretStoreTestService, "home", &found), SecretStatus::NotFound);
  if (child_process::HaveTool("secret-tool")) EXPECT_EQ(SecretStoreTestLookup("home"), "");
  ASSERT_EQ(store.FindSecret(kSecretStoreTestService, "work", &found), SecretStatus::Done);
  EXPECT_STREQ(found, "other");
  EXPECT_EQ(store.DeleteSecret(kSecretStoreTestService, "work"), SecretStatus::Done);
}

// libsecret keeps its first bus for the process's life, so a bus without a
// keyring is tried in a child run of this program.
TEST(SecretStore, ABusWithoutAKeyringIsNoServiceNotAnEmptyPassword) {
  if (private_keyring::Session::BusOnly()) {
    ASSERT_FALSE(private_keyring::Session::Instance().BusAddress().empty())
        << private_keyring::Session::Instance().WhyNot();
    CLibSecretStore store;
    CString found = "unchanged";
    EXPECT_EQ(store.FindSecret(kSecretStoreTestService, "home", &found), SecretStatus::NoService);
    EXPECT_STREQ(found, "unchanged");
    EXPECT_EQ(store.StoreSecret(kSecretStoreTestService, "home", "label", "pass"), SecretStatus::NoService);
    EXPECT_EQ(store.DeleteSecret(kSecretStoreTestService, "home"), SecretStatus::NoService);
    return;
  }
  if (!child_process::HaveTool("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
  child_process::Child child({"/proc/self/exe", "--gtest_filter=SecretStore.ABusWithoutAKeyringIsNoServiceNotAnEmptyPassword"},
                             {{"TESSIVO_KEYRING_BUS_ONLY", "1"}, {"GTEST_TOTAL_SHARDS", "1"}, {"GTEST_SHARD_INDEX", "0"}});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(std::chrono::seconds(120)), 0);
}

}  // namespace

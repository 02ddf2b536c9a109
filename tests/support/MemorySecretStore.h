// The tests' fallback secret store, used only where no keyring can run
// (the tests that need the real one are then skipped), and a store that
// answers "no service" to everything.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/shell/SecretStore.h"

class CMemorySecretStore : public ISecretStore {
 public:
  SecretStatus StoreSecret(const char* service, const char* account, const char*, const CString& secret) override {
    m_secrets[{service, account}] = std::string(secret);
    return SecretStatus::Done;
  }
  SecretStatus FindSecret(const char* service, const char* account, CString* secret) override {
    const auto found = m_secrets.find({service, account});
    if (found == m_secrets.end()) return SecretStatus::NotFound;
    *secret = found->second.c_str();
    return SecretStatus::Done;
  }
  SecretStatus DeleteSecret(const char* service, const char* account) override {
    return m_secrets.erase({service, account}) > 0 ? SecretStatus::Done : SecretStatus::NotFound;
  }

 private:
  std::map<std::pair<std::string, std::string>, std::string> m_secrets;
};

class CNoSecretService : public ISecretStore {
 public:
  SecretStatus StoreSecret(const char*, const char*, const char*, const CString&) override {
    return SecretStatus::NoService;
  }
  SecretStatus FindSecret(const char*, const char*, CString*) override { return SecretStatus::NoService; }
  SecretStatus DeleteSecret(const char*, const char*) override { return SecretStatus::NoService; }
};

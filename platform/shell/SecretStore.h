// The system's store of secrets (saved passwords), reached through one
// registered service: the program installs the desktop's keyring at start,
// and code that keeps a password asks for it here. Nothing is kept when no
// store is installed; the caller hears so and tells the user.
#pragma once

#include "platform/base/CString.h"

enum class SecretStatus {
  Done,
  NotFound,   // nothing stored under that service and account
  NoService,  // no secret service runs: nothing can be kept
  Failed,     // the service refused (a locked keyring the user left locked, ...)
};

class ISecretStore {
 public:
  virtual ~ISecretStore() = default;
  // Stores or replaces the secret kept under service and account; label is
  // what the desktop's keyring manager shows for it.
  virtual SecretStatus StoreSecret(const char* service, const char* account, const char* label,
                                   const CString& secret) = 0;
  // Finds the secret; *secret is set only when the answer is Done.
  virtual SecretStatus FindSecret(const char* service, const char* account, CString* secret) = 0;
  // Deletes the secret; NotFound when there was none.
  virtual SecretStatus DeleteSecret(const char* service, const char* account) = 0;
};

// The installed store, or null when none is.
ISecretStore* GetSecretStore();
// Installs store (null for none) and answers the one installed before.
ISecretStore* SetSecretStore(ISecretStore* store);

// The desktop's keyring (any Secret Service: GNOME Keyring, KWallet's
// bridge, KeePassXC) through libsecret's synchronous calls. Secrets are kept
// under the schema "org.brightfold.Plexar.Secret" with the attributes
// "service" and "account", so that `secret-tool lookup service S account A`
// finds them. Texts cross the bus as UTF-8 and come back in the program's
// code page.
#pragma once

#include "platform/shell/SecretStore.h"

class CLibSecretStore : public ISecretStore {
 public:
  SecretStatus StoreSecret(const char* service, const char* account, const char* label,
                           const CString& secret) override;
  SecretStatus FindSecret(const char* service, const char* account, CString* secret) override;
  SecretStatus DeleteSecret(const char* service, const char* account) override;
};

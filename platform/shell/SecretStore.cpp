// The registered secret store.
#include "platform/shell/SecretStore.h"

#include <atomic>

namespace {
// Holds the registered store in one atomic pointer; replacing it returns the previous store,
// undeleted.
std::atomic<ISecretStore*> g_secretStore{nullptr};
}  // namespace

ISecretStore* GetSecretStore() { return g_secretStore.load(); }

ISecretStore* SetSecretStore(ISecretStore* store) { return g_secretStore.exchange(store); }

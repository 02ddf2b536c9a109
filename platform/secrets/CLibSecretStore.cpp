// The keyring over libsecret.
#include "platform/secrets/CLibSecretStore.h"

#include <libsecret/secret.h>
#include <string.h>

#include <atomic>
#include <string>

#include "platform/base/CodePage.h"

namespace {

// Stores, finds and deletes secrets in the desktop's Secret Service through libsecret, each filed
// under a service and an account. Every operation first sees to it that losing the session bus
// does not end the process, then converts its text from the ANSI code page to UTF-8, makes a call
// that blocks until the service answers, and turns the outcome into a SecretStatus. Text that came
// from the keyring goes back through the code page before the caller gets it.
const SecretSchema* LibSecretSchema() {
  // With SECRET_SCHEMA_NONE the schema's name takes part in the match, so changing it would leave
  // secrets already stored unfound. The attribute names must agree with those passed in the calls
  // below; the null entry ends the list.
  static const SecretSchema schema = {"org.brightfold.Plexar.Secret",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

std::string LibSecretUtf8(const char* text) { return CodePageToUtf8(text != nullptr ? text : "", CP_ACP); }

// The session bus's connection ends the process when the bus goes away, by
// GLib's default; a keyring that quits must not take the program with it.
void LibSecretKeepProcessOnBusLoss() {
  // Set only after success, so when there is no bus yet the next operation tries again. Two
  // threads may both get past the check, which merely makes the same setting twice.
  static std::atomic<bool> done{false};
  if (done.load()) return;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return;
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  g_object_unref(bus);
  done.store(true);
}

// Uses explicit_bzero because a compiler may drop a plain memset on memory that is not read again.
// The wipe has to precede clear(), after which size() is 0.
void LibSecretWipe(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

// No session bus, or no Secret Service on it (and none that the bus could
// start): nothing can be kept. Anything else is the service refusing.
SecretStatus LibSecretStatusOf(GError* error) {
  if (error == nullptr) return SecretStatus::Done;
  SecretStatus status = SecretStatus::Failed;
  // An I/O error counts as no service whatever its code, a bus error only for the codes listed:
  // G_DBUS_ERROR_ACCESS_DENIED, for one, stays Failed, as do errors of other domains.
  if (error->domain == G_IO_ERROR) {
    status = SecretStatus::NoService;
  } else if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_FILE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FORK_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_NO_MEMORY:
        status = SecretStatus::NoService;
        break;
      default:
        break;
    }
  }
  // The error is consumed here, so callers must not use or free it afterwards.
  g_error_free(error);
  return status;
}

}  // namespace

SecretStatus CLibSecretStore::StoreSecret(const char* service, const char* account, const char* label,
                                          const CString& secret) {
  LibSecretKeepProcessOnBusLoss();
  const std::string serviceText = LibSecretUtf8(service);
  const std::string accountText = LibSecretUtf8(account);
  const std::string labelText = LibSecretUtf8(label);
  // Not const like its neighbours, because it is overwritten once the call is over, whether or not
  // that succeeded.
  std::string secretText = CodePageToUtf8(std::string_view(secret, static_cast<size_t>(secret.GetLength())), CP_ACP);
  GError* error = nullptr;
  // An item with the same service and account is replaced, so storing again changes the secret.
  // The label is not part of the match.
  secret_password_store_sync(LibSecretSchema(), SECRET_COLLECTION_DEFAULT, labelText.c_str(), secretText.c_str(),
                             nullptr, &error, "service", serviceText.c_str(), "account", accountText.c_str(),
                             nullptr);
  LibSecretWipe(secretText);
  return LibSecretStatusOf(error);
}

SecretStatus CLibSecretStore::FindSecret(const char* service, const char* account, CString* secret) {
  LibSecretKeepProcessOnBusLoss();
  const std::string serviceText = LibSecretUtf8(service);
  const std::string accountText = LibSecretUtf8(account);
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(LibSecretSchema(), nullptr, &error, "service", serviceText.c_str(),
                                             "account", accountText.c_str(), nullptr);
  // Checked first because a null result alone is no failure: with an error it means NoService or
  // Failed, without one NotFound. Only Done writes to *secret.
  if (error != nullptr) {
    if (found != nullptr) secret_password_free(found);
    return LibSecretStatusOf(error);
  }
  if (found == nullptr) return SecretStatus::NotFound;
  std::string text = Utf8ToCodePage(found, CP_ACP);
  secret_password_free(found);  // wipes libsecret's copy
  *secret = CString(text.c_str());
  LibSecretWipe(text);
  return SecretStatus::Done;
}

SecretStatus CLibSecretStore::DeleteSecret(const char* service, const char* account) {
  LibSecretKeepProcessOnBusLoss();
  const std::string serviceText = LibSecretUtf8(service);
  const std::string accountText = LibSecretUtf8(account);
  GError* error = nullptr;
  const gboolean removed = secret_password_clear_sync(LibSecretSchema(), nullptr, &error, "service",
                                                      serviceText.c_str(), "account", accountText.c_str(), nullptr);
  // The call returns FALSE both when it fails and when nothing matched; only the error tells them
  // apart.
  if (error != nullptr) return LibSecretStatusOf(error);
  return removed ? SecretStatus::Done : SecretStatus::NotFound;
}

// Installs a registry store for the length of a scope, so each test works on
// its own.
#pragma once

#include "platform/shell/RegistryStore.h"

class InstallRegistryStore {
 public:
  explicit InstallRegistryStore(CRegistryStore& store) : m_previous(AfxSetRegistryStore(&store)) {}
  ~InstallRegistryStore() { AfxSetRegistryStore(m_previous); }
  InstallRegistryStore(const InstallRegistryStore&) = delete;
  InstallRegistryStore& operator=(const InstallRegistryStore&) = delete;

 private:
  CRegistryStore* m_previous;
};

// A fresh in-memory store, installed.
class ScopedRegistryStore {
 public:
  CRegistryStore& Store() { return m_store; }

 private:
  CRegistryStore m_store;
  InstallRegistryStore m_install{m_store};
};

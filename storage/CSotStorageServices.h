// CSotStorageServices: the storage layer's makers of temporary storages and streams for data-exchange values.
#pragma once

#include "storage/CDataStorageServices.h"

class CSotStorageServices : public CDataStorageServices {
public:
  CDataStorage* CreateTemporaryStorage() override;
  CDataExchangeStream* CreateTemporaryStream() override;
  CDataStorage* OpenStorage(CBinaryStream* stream, bool takeOwnership) override;

  // Registers the one instance with the data-exchange values.
  static void Install();
};

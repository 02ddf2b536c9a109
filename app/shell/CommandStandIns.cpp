// The stand-ins of the later layers' dialogs and importers.
#include "app/shell/CommandStandIns.h"


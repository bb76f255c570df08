#pragma once

#include "deviceconfig.h"
#include "deviceheader.h"

// Interprets a header: fields and values from the PIC18 settings list where there is one,
// otherwise from the symbol names. Throws OrvexError when no setting can be placed in a register.
DeviceConfig buildDeviceConfig(const DeviceHeader &header);

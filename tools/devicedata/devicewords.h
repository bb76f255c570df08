#pragma once

#include "configwords.h"
#include "deviceconfig.h"
#include "deviceheader.h"
#include "gpasmtable.h"

// The device's configuration words for its words file: each register's address, implemented
// bits and default from gpasm's table (found by the directives it holds, else by the header's
// address symbol), each field's bits, and each option's value with all its symbols. Without a
// table word, a register's mask is its fields' bits and its default the erased state.
// Throws OrvexError when a register has no address.
ConfigWords deviceWords(const DeviceConfig &device, const DeviceHeader &header,
                        const QList<GpasmTable::TableWord> &table);

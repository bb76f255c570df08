#pragma once

#include "packlibrary.h"

#include <QList>
#include <QStringList>

// The packs the device commands read: those in the default places (ORVEX_PACKS included), then
// those --packs names. Found once per run, on first use; a first read of a pack that takes over a
// second reports its progress on stderr.
const QList<PackInfo> &cliPacks();

// The device folders of cliPacks(), in order.
QStringList cliPackFolders();

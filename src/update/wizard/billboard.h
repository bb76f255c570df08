#pragma once

#include <QPixmap>
#include <QSize>

// The picture at the left of the update wizard, drawn by the program: a globe with a download
// arrow on a blue gradient.
QPixmap drawUpdateBillboard(QSize size = QSize(116, 201));

// The banner at the top of the server login dialog, drawn the same way.
QPixmap drawLoginBanner(QSize size = QSize(320, 60));

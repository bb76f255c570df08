#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

struct ControlFile;
class PublisherKeys;

// Whether a control file is the publisher's and new enough to act on: `signature` (the bytes of
// its ".sig" file) must verify `bytes` (the whole file as fetched) with one of the keys, every file
// it names must carry a digest, since the signature vouches for them only through it, and its
// serial must not be older than `newestAccepted`, so an old signed file cannot roll a user back.
// Returns the file's serial when it is accepted, nothing when it is refused.
std::optional<qint64> acceptedControlFileSerial(const PublisherKeys &keys, const QByteArray &bytes,
                                                const QByteArray &signature,
                                                const ControlFile &control,
                                                std::optional<qint64> newestAccepted);

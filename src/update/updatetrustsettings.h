#pragma once

#include <QString>
#include <optional>

// What the settings say about signed updates, under Software\Tarnwell\Orvex\Update: the
// publisher keys (value PublisherKeys) and the serial of the newest signed control file accepted
// so far (value LastSerial), which an older one may not go back behind.
class UpdateTrustSettings {
public:
    explicit UpdateTrustSettings(QString registryFile);

    QString publisherKeys() const;
    // Nothing before the first signed control file was accepted.
    std::optional<qint64> lastSerial() const;
    void setLastSerial(qint64 serial);

    static const QString keyPath;

private:
    QString m_file;
};

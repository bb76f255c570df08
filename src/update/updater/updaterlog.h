#pragma once

#include <QString>

// The updater's lines in the update log: "dd/mm/yyyy hh:nn:ss : [000] " + text, appended one line
// at a time. A log that is switched off writes nothing.
class UpdaterLog {
public:
    void open(const QString &path, bool enabled);
    bool enabled() const { return m_enabled; }
    void write(const QString &text) const;

private:
    QString m_path;
    bool m_enabled = false;
};

#pragma once

#include "filedescription.h"
#include "profilefile.h"

#include <QList>
#include <QString>

// The update control file's entries as plain values, defaults filled in. Path macros are not
// expanded here: the update component does that with its own folders.
struct ControlFile {
    struct Update {
        QString signature;
        QString descr;
        QString date;
        QString time;
        QString localVersion;
        QString unconditional;
        QString newVersion;
        int newSize = 0;
        int newChecksum = -1;
        // Orders signed control files: one older than the newest accepted is refused.
        QString serial;
    };
    struct Application {
        bool appUpdate = false;
        QString appName;
        QString appParam;
        QString appComps;
        bool silentRestart = false;
    };
    struct Action {
        QString msg; // "\n" already turned into line breaks (CR)
        QString htmlDlg;
        QString runBefore;
        QString runBeforeParam;
        QString showUrl;
        QString query; // "\n" already turned into line breaks (CR)
        QString updateUrl;
        QString runAfter;
        QString runAfterParam;
    };
    struct Custom {
        QString validateMsg;
        QString validateParam;
        QString processMsg;
        QString processParam;
    };
    struct Dialogs {
        QString whatsNewFile;
        QString eulaFile;
        QString whatsNewCaption = QStringLiteral("What's new");
        QString whatsNewOk = QStringLiteral("Ok");
        QString whatsNewCancel = QStringLiteral("Cancel");
        QString eulaCaption;
        QString eulaOk = QStringLiteral("Ok");
        QString eulaAccept = QStringLiteral("I accept");
        QString eulaNotAccept = QStringLiteral("I do not accept");
    };

    Update update;
    Application application;
    int fileCount = 0;
    // file1 .. file<count>, missing sections as empty items; target folders as written.
    QList<TFileDescription> files;
    Action action;
    Custom custom;
    Dialogs dialogs;

    // More file sections than this are not read: a hostile count would otherwise exhaust memory.
    static constexpr int maxFiles = 4096;

    // languageId is the suffix of the whatsnew and eula section names.
    static ControlFile read(const ProfileFile &profile, const QString &languageId = {});
    static QString convertLineBreaks(QString text);
};

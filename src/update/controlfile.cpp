/*
 * Reads the update control file through ProfileFile into a ControlFile, section by section:
 * update, application, files, action, custom, whatsnew and eula. Every entry has a default for
 * when it is absent. Flags are integers, and only the value 1 counts as true. File sections are
 * numbered from 1 and read up to maxFiles. The whatsnew and eula file names come from sections
 * named with the language suffix; captions and buttons come from the plain sections.
 */
#include "controlfile.h"

QString ControlFile::convertLineBreaks(QString text)
{
    // Turns the two characters backslash and n into a CR, so "a\nb" becomes a, CR, b;
    // ConsoleUpdatePrompts writes it back as the two characters.
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\r"));
}

ControlFile ControlFile::read(const ProfileFile &p, const QString &languageId)
{
    ControlFile c;
    const QString u = QStringLiteral("update");
    c.update.signature = p.readString(u, QStringLiteral("signature"));
    c.update.descr = p.readString(u, QStringLiteral("descr"));
    c.update.date = p.readString(u, QStringLiteral("date"));
    c.update.time = p.readString(u, QStringLiteral("time"));
    c.update.localVersion = p.readString(u, QStringLiteral("localversion"));
    c.update.unconditional = p.readString(u, QStringLiteral("unconditional"));
    c.update.newVersion = p.readString(u, QStringLiteral("newversion"));
    c.update.newSize = p.readInteger(u, QStringLiteral("newsize"), 0);
    // When absent, newchecksum reads as -1 and newsize as 0, as for each file below.
    c.update.newChecksum = p.readInteger(u, QStringLiteral("newchecksum"), -1);
    c.update.serial = p.readString(u, QStringLiteral("serial"));

    const QString a = QStringLiteral("application");
    // Only the value 1 sets a flag; 2 or any other number reads as false.
    c.application.appUpdate = p.readInteger(a, QStringLiteral("appupdate"), 0) == 1;
    c.application.appName = p.readString(a, QStringLiteral("appname"));
    c.application.appParam = p.readString(a, QStringLiteral("appparam"));
    c.application.appComps = p.readString(a, QStringLiteral("appcomps"));
    c.application.silentRestart = p.readInteger(a, QStringLiteral("silentrestart"), 0) == 1;

    // fileCount keeps the count as written, even when it is above maxFiles; only the loop is
    // bounded.
    c.fileCount = p.readInteger(QStringLiteral("files"), QStringLiteral("count"), 0);
    // A count of 10000 reads file1 to file4096, so files then has fewer entries than fileCount; a
    // zero or negative count reads no section.
    const int count = qMin(c.fileCount, maxFiles);
    for (int n = 1; n <= count; ++n) {
        const QString s = QStringLiteral("file%1").arg(n);
        TFileDescription d;
        d.URL = p.readString(s, QStringLiteral("url"));
        d.LocalVersion = p.readString(s, QStringLiteral("localversion"));
        d.NewVersion = p.readString(s, QStringLiteral("newversion"));
        d.NewSize = p.readInteger(s, QStringLiteral("newsize"), 0);
        d.NewCheckSum = p.readInteger(s, QStringLiteral("newchecksum"), -1);
        d.NewCustomVer = p.readString(s, QStringLiteral("customversion"));
        d.NewDate = p.readString(s, QStringLiteral("date"));
        d.NewTime = p.readString(s, QStringLiteral("time"));
        d.Description = p.readString(s, QStringLiteral("descr"));
        d.TargetDir = p.readString(s, QStringLiteral("targetdir"));
        d.Compressed = p.readInteger(s, QStringLiteral("compressed"), 0) == 1;
        d.FileSize = p.readInteger(s, QStringLiteral("filesize"), 0);
        d.Mandatory = p.readInteger(s, QStringLiteral("mandatory"), 0) == 1;
        // Preselect is the one flag that defaults to on: a file is preselected unless its section
        // sets another value.
        d.Preselect = p.readInteger(s, QStringLiteral("preselect"), 1) == 1;
        d.Hidden = p.readInteger(s, QStringLiteral("hidden"), 0) == 1;
        d.Sha256 = p.readString(s, QStringLiteral("sha256"));
        c.files.append(d);
    }

    const QString ac = QStringLiteral("action");
    // Only msg and query get their backslash-n converted; htmldlg, the URLs and the run entries
    // are kept as written.
    c.action.msg = convertLineBreaks(p.readString(ac, QStringLiteral("msg")));
    c.action.htmlDlg = p.readString(ac, QStringLiteral("htmldlg"));
    c.action.runBefore = p.readString(ac, QStringLiteral("runbefore"));
    c.action.runBeforeParam = p.readString(ac, QStringLiteral("runbeforeparam"));
    c.action.showUrl = p.readString(ac, QStringLiteral("showURL"));
    c.action.query = convertLineBreaks(p.readString(ac, QStringLiteral("query")));
    c.action.updateUrl = p.readString(ac, QStringLiteral("updateURL"));
    c.action.runAfter = p.readString(ac, QStringLiteral("runafter"));
    c.action.runAfterParam = p.readString(ac, QStringLiteral("runafterparam"));

    const QString cu = QStringLiteral("custom");
    c.custom.validateMsg = p.readString(cu, QStringLiteral("validatemsg"));
    c.custom.validateParam = p.readString(cu, QStringLiteral("validateparam"));
    c.custom.processMsg = p.readString(cu, QStringLiteral("processmsg"));
    c.custom.processParam = p.readString(cu, QStringLiteral("processparam"));

    const QString wn = QStringLiteral("whatsnew");
    const QString eu = QStringLiteral("eula");
    // File names are read only from the suffixed sections: languageId "X" reads "whatsnewX", and
    // an empty languageId reads the plain section.
    c.dialogs.whatsNewFile = p.readString(wn + languageId, QStringLiteral("file"));
    c.dialogs.eulaFile = p.readString(eu + languageId, QStringLiteral("file"));
    // The struct's own defaults are passed, so an absent caption or button keeps "What's new",
    // "Ok" or "Cancel".
    c.dialogs.whatsNewCaption =
        p.readString(wn, QStringLiteral("caption"), c.dialogs.whatsNewCaption);
    c.dialogs.whatsNewOk = p.readString(wn, QStringLiteral("okbtn"), c.dialogs.whatsNewOk);
    c.dialogs.whatsNewCancel =
        p.readString(wn, QStringLiteral("cancelbtn"), c.dialogs.whatsNewCancel);
    // Unlike the other dialog texts, eulaCaption has no default and is empty when absent.
    c.dialogs.eulaCaption = p.readString(eu, QStringLiteral("caption"));
    c.dialogs.eulaOk = p.readString(eu, QStringLiteral("okbtn"), c.dialogs.eulaOk);
    c.dialogs.eulaAccept = p.readString(eu, QStringLiteral("accept"), c.dialogs.eulaAccept);
    c.dialogs.eulaNotAccept =
        p.readString(eu, QStringLiteral("notaccept"), c.dialogs.eulaNotAccept);
    return c;
}

/*
 * Maps update message numbers to their English texts and fills a text's "%s" slot with one
 * argument. The table is built once, on the first lookup, and only read after that.
 * updateMessageText looks a number up, and formatUpdateMessage puts its argument into that text.
 * Numbers missing from the table, such as 18 or 908, give an empty text.
 */
#include "updatemessages.h"

#include <QHash>

namespace {

const QHash<int, QString> &table()
{
    // A function-local static, so C++ builds it exactly once, even when the first calls come from
    // several threads at the same time. 913 and 917 have the same text, so a reader can only tell
    // them apart by the number. 909 ends in ": " and has no "%s", so formatUpdateMessage leaves it
    // as it is, and the caller has to add the file name itself.
    static const QHash<int, QString> texts = {
        {909, QStringLiteral("Download update file : ")},
        {910, QStringLiteral("Download update files ?")},
        {911, QStringLiteral("Shutdown application to update executable files ?")},
        {912, QStringLiteral("Equal source and target files : %s")},
        {913, QStringLiteral("File not found : %s")},
        {914, QStringLiteral("Zero length source file : %s")},
        {915, QStringLiteral("Download : %s")},
        {916, QStringLiteral("Http status : %s")},
        {917, QStringLiteral("File not found : %s")},
        {918, QStringLiteral("Checking for Internet connection")},
        {919, QStringLiteral("Prompt to open new Internet connection")},
        {920, QStringLiteral("Opening Internet connection")},
        {921, QStringLiteral("Found open Internet connection")},
        {922, QStringLiteral("Cannot open Internet connection")},
        {923, QStringLiteral("Connect to host : %s")},
        {924, QStringLiteral("Cannot connect to FTP host : %s")},
        {925, QStringLiteral("Update control file not found")},
        {926, QStringLiteral("Update control file found")},
        {927, QStringLiteral("Invalid signature in update control file")},
        {928, QStringLiteral("Date based update found")},
        {929, QStringLiteral("New version found : %s")},
        {930, QStringLiteral("No new version found")},
        {931, QStringLiteral("Checksum based update found")},
        {932, QStringLiteral("File size based update found")},
        {933, QStringLiteral("Version based update found")},
        {934, QStringLiteral("Found message instruction")},
        {935, QStringLiteral("Found HTML dialog instruction")},
        {936, QStringLiteral("Found query instruction")},
        {937, QStringLiteral("Found whatsnew instruction")},
        {938, QStringLiteral("Whatsnew not accepted")},
        {939, QStringLiteral("Found license agreement instruction")},
        {940, QStringLiteral("License agreement not accepted")},
        {941, QStringLiteral("Found URL redirection instruction")},
        {942, QStringLiteral("Found URL show instruction")},
        {943, QStringLiteral("Found file update instruction")},
        {944, QStringLiteral("Version check : %s")},
        {945, QStringLiteral("Download update : %s")},
        {946, QStringLiteral("Cannot download update file : %s")},
        {947, QStringLiteral("Error decompressing CAB file : %s")},
        {948, QStringLiteral("Finished processing update control file")},
        {949, QStringLiteral("Closed Internet connection")},
        {950, QStringLiteral("Failed to spawn updater process : %s")},
        {951, QStringLiteral("Cannot connect to server for post")},
        {952, QStringLiteral("Cannot access resource for post")},
        {953, QStringLiteral("Dialup failed")},
        {954, QStringLiteral("Closed FTP connection")},
        {955, QStringLiteral("Disconnect dialup")},
        {956, QStringLiteral("Authentication cancelled")},
        {957, QStringLiteral("Authentication failed")},
        {958, QStringLiteral("Spawn %s")},
        {959, QStringLiteral("Restart app in directory : %s")},
        {960, QStringLiteral("Threaded update execution done")},
        {961, QStringLiteral("Restart after threaded update")},
        {962, QStringLiteral("Found application component : %s")},
        {963, QStringLiteral("Start WebUpdate process with version : %s")},
        {964, QStringLiteral("WebUpdate process cancelled")},
        {965, QStringLiteral("Extract CAB file : %s")},
        {966, QStringLiteral("OS version : %s")},
        {967, QStringLiteral("IE version : %s")},
        {968, QStringLiteral("Start update : %s ---------------------------")},
        {969, QStringLiteral("Compiler : %s")},
        {970, QStringLiteral("Installed IDEs : %s")},
        {971, QStringLiteral("Processing file : %s")},
        {972, QStringLiteral("Cannot delete file : %s")},
        {973, QStringLiteral("Cannot rename file : %s")},
        {974, QStringLiteral("Change FTP directory to : %s")},
        {975, QStringLiteral("Cannot change FTP directory to : %s")},
        {976, QStringLiteral("System error : %s")},
        {977, QStringLiteral("Downloading : %s")},
        {978, QStringLiteral("Downloading...")},
    };
    return texts;
}

} // namespace

QString updateMessageText(int number)
{
    // QHash::value returns a default-constructed, empty QString for a key it doesn't hold, so this
    // never fails on an unknown number.
    return table().value(number);
}

QString formatUpdateMessage(int number, const QString &arg)
{
    QString text = updateMessageText(number);
    // Only the first "%s" is looked for, so a text with two slots would keep its second one
    // unfilled.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, arg);
    return text;
}

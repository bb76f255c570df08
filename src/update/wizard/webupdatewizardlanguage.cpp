/*
 * Holds the update wizard's visible texts as public string fields and fills each with an English
 * default, so a new object can be used at once. A caller can change single fields or copy a whole
 * set from another object with Assign. The class is a QObject only so that it can live under an
 * owner, which deletes it along with itself.
 */
#include "webupdatewizardlanguage.h"

// The defaults are listed in the order the fields are declared. CannotConnect ends in "or" because
// it reads only as the first line of a longer message. Both popup texts share the same default.
TWebUpdateWizardLanguage::TWebUpdateWizardLanguage(QObject *owner)
    : QObject(owner), Welcome(QStringLiteral(
                          "Press start to start checking for available application updates ...")),
      StartButton(QStringLiteral("Start")), GetUpdateButton(QStringLiteral("Get update")),
      NextButton(QStringLiteral("Next")), ExitButton(QStringLiteral("Exit")),
      CancelButton(QStringLiteral("Cancel")), RestartButton(QStringLiteral("Restart")),
      NewVersionFound(QStringLiteral("New version found")),
      NewVersion(QStringLiteral("New version")), CurrentVersion(QStringLiteral("Current version")),
      NoNewVersionAvail(QStringLiteral("No new version available.")),
      NewVersionAvail(QStringLiteral("New version available.")),
      CannotConnect(QStringLiteral("Could not connect to update server or")),
      NoUpdateOnServer(QStringLiteral("No update found on server ...")),
      NoFilesFound(QStringLiteral("No files found for update")),
      FailedDownload(QStringLiteral("Failed to download updates")),
      WhatsNew(QStringLiteral("What's new")), License(QStringLiteral("License agreement")),
      AcceptLicense(QStringLiteral("I accept")),
      NotAcceptLicense(QStringLiteral("I do not accept")),
      ComponentsAvail(QStringLiteral("Available application components")),
      DownloadingFiles(QStringLiteral("Downloading files")),
      CurrentProgress(QStringLiteral("Current file progress")),
      TotalProgress(QStringLiteral("Total file progress")),
      UpdateComplete(QStringLiteral("Update completed ...")),
      RestartInfo(QStringLiteral("Press restart to start the updated application.")),
      WhatsNewPopup(QStringLiteral("View in Notepad")),
      LicensePopup(QStringLiteral("View in Notepad"))
{
}

// Copies field by field because a QObject cannot be copied as a whole; the owner and object name
// of this object stay as they were. A field added to the class must also be added here, or Assign
// keeps its old value without any sign.
void TWebUpdateWizardLanguage::Assign(const TWebUpdateWizardLanguage &source)
{
    Welcome = source.Welcome;
    StartButton = source.StartButton;
    GetUpdateButton = source.GetUpdateButton;
    NextButton = source.NextButton;
    ExitButton = source.ExitButton;
    CancelButton = source.CancelButton;
    RestartButton = source.RestartButton;
    NewVersionFound = source.NewVersionFound;
    NewVersion = source.NewVersion;
    CurrentVersion = source.CurrentVersion;
    NoNewVersionAvail = source.NoNewVersionAvail;
    NewVersionAvail = source.NewVersionAvail;
    CannotConnect = source.CannotConnect;
    NoUpdateOnServer = source.NoUpdateOnServer;
    NoFilesFound = source.NoFilesFound;
    FailedDownload = source.FailedDownload;
    WhatsNew = source.WhatsNew;
    License = source.License;
    AcceptLicense = source.AcceptLicense;
    NotAcceptLicense = source.NotAcceptLicense;
    ComponentsAvail = source.ComponentsAvail;
    DownloadingFiles = source.DownloadingFiles;
    CurrentProgress = source.CurrentProgress;
    TotalProgress = source.TotalProgress;
    UpdateComplete = source.UpdateComplete;
    RestartInfo = source.RestartInfo;
    WhatsNewPopup = source.WhatsNewPopup;
    LicensePopup = source.LicensePopup;
}

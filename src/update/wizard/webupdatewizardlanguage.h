#pragma once

#include <QObject>
#include <QString>

// The texts of the update wizard, each with its default set at creation.
class TWebUpdateWizardLanguage : public QObject {
    Q_OBJECT

public:
    explicit TWebUpdateWizardLanguage(QObject *owner = nullptr);

    // Copies all texts of another language object.
    void Assign(const TWebUpdateWizardLanguage &source);

    QString Welcome;
    QString StartButton;
    QString GetUpdateButton;
    QString NextButton;
    QString ExitButton;
    QString CancelButton;
    QString RestartButton;
    QString NewVersionFound;
    QString NewVersion;
    QString CurrentVersion;
    QString NoNewVersionAvail;
    QString NewVersionAvail;
    QString CannotConnect;
    QString NoUpdateOnServer;
    QString NoFilesFound;
    QString FailedDownload;
    QString WhatsNew;
    QString License;
    QString AcceptLicense;
    QString NotAcceptLicense;
    QString ComponentsAvail;
    QString DownloadingFiles;
    QString CurrentProgress;
    QString TotalProgress;
    QString UpdateComplete;
    QString RestartInfo;
    QString WhatsNewPopup;
    QString LicensePopup;
};

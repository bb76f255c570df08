#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

// Answers the modal dialogs that open while it lives: a file dialog gets `file` typed in (the
// folder it opened in and the name it proposed are kept), a message box is closed and its title
// and text kept.
class DialogWatcher {
public:
    explicit DialogWatcher(QString file = {}) : m_file(std::move(file))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                boxes.append(box->windowTitle() + QLatin1Char('|') + box->text());
                box->accept();
            } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                nameFilters = dialog->nameFilters();
                directories.append(dialog->directory().absolutePath());
                selectedFilter = dialog->selectedNameFilter();
                // A visible dialog whose name field has the focus leaves that field as it is.
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (name)
                    proposedNames.append(name->text());
                dialog->selectFile(m_file);
                if (name)
                    name->setText(m_file);
                static_cast<QDialog *>(dialog)->accept(); // public in QDialog
            }
        });
        m_timer.start(10);
    }
    QStringList boxes;
    QStringList nameFilters;
    QStringList directories;
    QString selectedFilter;
    QStringList proposedNames;

private:
    QString m_file;
    QTimer m_timer;
};
